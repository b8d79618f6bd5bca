// The simulated camera's features: Acquisition mode, frame rate, exposure and triggers.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

namespace Corvex::transport::sim
{

// Registers each feature with handlers that run later, on access. Plain values use Getter and
// Setter or the Add helpers; handlers are written out where a value depends on others, such as the
// selected trigger or the automatic exposure. The written-out settings handlers lock m_mutex
// themselves, so they must not be called with it held.
void SimCamera::AddAcquisitionControl(RegisterMap& r)
{
    // -- Acquisition --
    r.Category("AcquisitionControl",
               {"AcquisitionMode", "AcquisitionStart", "AcquisitionStop", "AcquisitionAbort", "AcquisitionFrameCount",
                "AcquisitionFrameRateEnable", "AcquisitionFrameRate", "AcquisitionResultingFrameRate", "ExposureMode",
                "ExposureTime", "ExposureAuto", "TriggerSelector", "TriggerMode", "TriggerSource", "TriggerActivation",
                "TriggerDelay", "TriggerSoftware"});
    r.Enumeration("AcquisitionMode", kLockable, {{"Continuous", 0}, {"SingleFrame", 1}, {"MultiFrame", 2}},
                  Getter(&Settings::acquisitionMode), Setter(Setting<int64_t>{&Settings::acquisitionMode, 0, 2}));
    r.Command("AcquisitionStart", kReadWrite, [this] { StartAcquisition(); });
    r.Command("AcquisitionStop", kReadWrite, [this] { StopAcquisition(false); });
    r.Command("AcquisitionAbort", kReadWrite, [this] { StopAcquisition(true); });
    AddInteger(r, "AcquisitionFrameCount", kLockable, {&Settings::frameCount, 1, 1 << 20});
    AddBoolean(r, "AcquisitionFrameRateEnable", kReadWrite, &Settings::frameRateEnable);
    AddFloat(r, "AcquisitionFrameRate", FeatureOptions{.unit = "Hz"}, {&Settings::frameRate, 1.0, 100000.0});
    // With the rate enabled, the exposure caps it: 60 Hz at 10000 us stays 60, as 1e6 / 10000
    // allows 100, but at 50000 us the result is 20.
    r.Float("AcquisitionResultingFrameRate", FeatureOptions{.access = Access::RO, .unit = "Hz"}, [this] {
        std::lock_guard lock(m_mutex);
        const auto& s = *m_settings;
        if (s.frameRateEnable)
            return std::min(s.frameRate, 1e6 / s.exposureTime);
        // Otherwise the link sets the rate, in bytes per second over bytes per frame: the default
        // limit with a payload of 2,000,000 bytes gives 5000 Hz. The lock is already held, hence
        // the NoLock call.
        return static_cast<double>(s.throughputLimit) / static_cast<double>(PayloadSizeNoLock());
    });
    r.Enumeration("ExposureMode", kReadWrite, {{"Timed", 0}, {"TriggerWidth", 1}}, Getter(&Settings::exposureMode),
                  Setter(Setting<int64_t>{&Settings::exposureMode, 0, 1}));
    r.Float(
        "ExposureTime", FeatureOptions{.unit = "us"}, Getter(&Settings::exposureTime),
        [this](double v) {
            // Written as a negated range test so that NaN, which fails every comparison, is
            // rejected too.
            if (!(v >= 10.0 && v <= 30'000'000.0))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "ExposureTime " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            // Tested under the same lock as the store, so ExposureAuto cannot change in between.
            // Value 2 is Continuous; with Off or Once the write is accepted.
            if (m_settings->exposureAuto == 2)
                Fail(GENICAM_ERR_ACCESS, "ExposureTime is controlled by ExposureAuto.");
            m_settings->exposureTime = v;
            ++m_generation;
        },
        FloatLimits{.min = [] { return 10.0; }, .max = [] { return 30'000'000.0; }});
    // ApplyAutoNoLock runs inside Setter, after the new mode is stored and with the lock still
    // held.
    r.Enumeration("ExposureAuto", kReadWrite, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}},
                  Getter(&Settings::exposureAuto),
                  Setter(Setting<int64_t>{.field = &Settings::exposureAuto, .onChange = &SimCamera::ApplyAutoNoLock}));
    // The range 0 to 2 matters beyond the feature itself: the value indexes the three-element
    // trigger array without a further check.
    r.Enumeration("TriggerSelector",
                  FeatureOptions{.selected = {"TriggerMode", "TriggerSource", "TriggerActivation", "TriggerDelay",
                                              "TriggerSoftware"}},
                  {{"AcquisitionStart", 0}, {"FrameStart", 1}, {"FrameBurstStart", 2}},
                  Getter(&Settings::triggerSelector), Setter(Setting<int64_t>{&Settings::triggerSelector, 0, 2}));
    // Makes a getter for one integer member of the selected trigger. The selector is read at each
    // access and not at registration: with FrameStart selected, TriggerMode reads trigger[1].mode.
    // The returned handler copies this and field, so it does not depend on these locals.
    auto trigGet = [this](int64_t Settings::Trigger::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return m_settings->trigger[m_settings->triggerSelector].*field;
        };
    };
    auto trigSet = [this](int64_t Settings::Trigger::*field) {
        return [this, field](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_settings->trigger[m_settings->triggerSelector].*field = v;
            // Wakes threads waiting on m_cv, since a new mode, source or activation can change
            // what they wait for. The lock is still held, so a waiter using m_mutex resumes after
            // the generation has been counted.
            m_cv.notify_all();
            ++m_generation;
        };
    };
    r.Enumeration("TriggerMode", kReadWrite, {{"Off", 0}, {"On", 1}}, trigGet(&Settings::Trigger::mode),
                  trigSet(&Settings::Trigger::mode));
    r.Enumeration(
        "TriggerSource", kReadWrite,
        {{"Software", kSrcSoftware}, {"Line0", 1}, {"Line1", 2}, {"Line2", 3}, {"Line3", 4}, {"Action0", kSrcAction0}},
        trigGet(&Settings::Trigger::source), trigSet(&Settings::Trigger::source));
    r.Enumeration("TriggerActivation", kReadWrite,
                  {{"RisingEdge", kRisingEdge},
                   {"FallingEdge", kFallingEdge},
                   {"AnyEdge", kAnyEdge},
                   {"LevelHigh", kLevelHigh},
                   {"LevelLow", kLevelLow}},
                  trigGet(&Settings::Trigger::activation), trigSet(&Settings::Trigger::activation));
    // Has its own handlers because delay is a double, while trigGet and trigSet take pointers to
    // int64_t members.
    r.Float(
        "TriggerDelay", FeatureOptions{.unit = "us"},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->trigger[m_settings->triggerSelector].delay;
        },
        [this](double v) {
            if (!(v >= 0.0 && v <= 10'000'000.0))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "TriggerDelay is out of range.");
            std::lock_guard lock(m_mutex);
            m_settings->trigger[m_settings->triggerSelector].delay = v;
        },
        FloatLimits{.min = [] { return 0.0; }, .max = [] { return 10'000'000.0; }});
    // Applies to the selected trigger. By default that is FrameStart with source Software but mode
    // Off, so the command fails until TriggerMode is set to On.
    r.Command("TriggerSoftware", kReadWrite, [this] {
        int selector;
        {
            std::lock_guard lock(m_mutex);
            selector = static_cast<int>(m_settings->triggerSelector);
            const auto& t = m_settings->trigger[selector];
            if (t.mode != 1 || t.source != kSrcSoftware)
                Fail(GENICAM_ERR_ACCESS, "TriggerSoftware needs TriggerMode On and TriggerSource Software.");
        }
        // Uses the selector copied under the lock, and runs with m_mutex released.
        Trigger(selector, "software");
    });
}

}  // namespace Corvex::transport::sim
