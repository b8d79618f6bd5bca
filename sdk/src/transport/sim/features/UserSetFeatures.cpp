// The simulated camera's features: Saving and loading user sets.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

namespace Corvex::transport::sim
{

// Lets a host save the current settings into a slot, load them back and choose the slot used at
// power-up. Slot 0 is the built-in Default and cannot be overwritten; slots 1 and 2 are empty
// until they are first saved. Load and save both act on m_userSetSelector, so the selector has to
// be set first.
void SimCamera::AddUserSetControl(RegisterMap& r)
{
    // -- User sets --
    r.Category("UserSetControl", {"UserSetSelector", "UserSetLoad", "UserSetSave", "UserSetDefault"});
    r.Enumeration(
        "UserSetSelector", FeatureOptions{.selected = {"UserSetLoad", "UserSetSave"}},
        {{"Default", 0}, {"UserSet0", 1}, {"UserSet1", 2}},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_userSetSelector;
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_userSetSelector = v;
        });
    r.Command("UserSetLoad", kLockable, [this] {
        std::lock_guard lock(m_mutex);
        LoadUserSetNoLock(static_cast<int>(m_userSetSelector));
    });
    r.Command("UserSetSave", kReadWrite, [this] {
        std::lock_guard lock(m_mutex);
        if (m_userSetSelector == 0)
            Fail(GENICAM_ERR_ACCESS, "The Default user set cannot be overwritten.");
        // Stores a copy, so later changes to the live settings do not reach the saved set. Saving
        // again replaces the earlier copy.
        m_userSets[m_userSetSelector] = std::make_unique<Settings>(*m_settings);
    });
    r.Enumeration(
        "UserSetDefault", kReadWrite, {{"Default", 0}, {"UserSet0", 1}, {"UserSet1", 2}},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_userSetDefault;
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            // Slot 0 needs no saved copy and is accepted without one. Refusing an empty slot here
            // means that a power-up finds its settings.
            if (v != 0 && !m_userSets[v])
                Fail(GENICAM_ERR_ACCESS, "That user set has not been saved yet.");
            m_userSetDefault = v;
        });
}

}  // namespace Corvex::transport::sim
