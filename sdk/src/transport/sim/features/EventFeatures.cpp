// The simulated camera's features: Event notification and the latched event data.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

namespace Corvex::transport::sim
{

// Registers the switches for event notification and the nodes that expose the data of the last
// exposure-end and error events. EventSelector picks which flag EventNotification works on. The
// event IDs are constants, while timestamps, frame IDs and the error code are read from camera
// members under m_mutex.
void SimCamera::AddEventControl(RegisterMap& r)
{
    // -- Events --
    r.Category("EventControl",
               {"EventSelector", "EventNotification", "EventExposureEnd", "EventExposureEndTimestamp",
                "EventExposureEndFrameID", "EventError", "EventErrorTimestamp", "EventErrorFrameID", "EventErrorCode"});
    r.Enumeration("EventSelector", FeatureOptions{.selected = {"EventNotification"}},
                  {{"Error", 0}, {"ExposureEnd", 1}}, Getter(&Settings::eventSelector),
                  Setter(Setting<int64_t>{&Settings::eventSelector, 0, 1}));
    r.Enumeration(
        "EventNotification", kReadWrite, {{"On", 0}, {"Off", 1}},
        [this] {
            std::lock_guard lock(m_mutex);
            // The enum runs opposite to the stored flag: On is 0 and Off is 1, so true reads as 0
            // and the setter stores v == 0.
            return int64_t{m_settings->eventNotification[m_settings->eventSelector] ? 0 : 1};
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_settings->eventNotification[m_settings->eventSelector] = v == 0;
        });
    // Builds a getter for one member. The member pointer is captured by value because the
    // parameter is gone once the getter is returned. Each getter locks separately, so a timestamp
    // and a frame ID read in turn may belong to different events.
    auto latched = [this](uint64_t SimCamera::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return static_cast<int64_t>(this->*field);
        };
    };
    r.Integer("EventExposureEnd", kReadOnly, ConstantInt(kEventExposureEndId));
    r.Integer("EventExposureEndTimestamp", kReadOnly, latched(&SimCamera::m_exposureEndTimestamp));
    r.Integer("EventExposureEndFrameID", kReadOnly, latched(&SimCamera::m_exposureEndFrameId));
    r.Integer("EventError", kReadOnly, ConstantInt(kEventErrorId));
    r.Integer("EventErrorTimestamp", kReadOnly, latched(&SimCamera::m_errorTimestamp));
    r.Integer("EventErrorFrameID", kReadOnly, latched(&SimCamera::m_errorFrameId));
    r.Integer("EventErrorCode", kReadOnly, latched(&SimCamera::m_errorCode));
}

}  // namespace Corvex::transport::sim
