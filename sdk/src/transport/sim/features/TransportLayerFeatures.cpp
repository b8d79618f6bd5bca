// The simulated camera's features: Payload size, parameter lock and the GigE Vision style transport features.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

namespace Corvex::transport::sim
{

// Registers the payload size, the parameter lock and the network-style features of the simulated
// camera. Most reads take m_mutex and look at the live state, so they follow changes made through
// other features; values that do not change are registered as constants. Setters that have a range
// check it before they take the lock.
void SimCamera::AddTransportLayerControl(RegisterMap& r)
{
    // -- Transport layer (GigE Vision style) --
    r.Category("TransportLayerControl",
               {"PayloadSize", "TLParamsLocked", "GevSCPSPacketSize", "GevSCPD", "GevCurrentIPAddress",
                "GevCurrentSubnetMask", "GevCurrentDefaultGateway", "GevMACAddress", "GevTimestampTickFrequency",
                "GevHeartbeatTimeout", "GevCCP"});
    // Computed on each read, so a host that changes the settings has to read it again before it
    // sizes its buffers.
    r.Integer("PayloadSize", kReadOnly, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(PayloadSizeNoLock());
    });
    // Reading asks IsLockedNoLock and does not simply return the flag that a write stores.
    r.Integer(
        "TLParamsLocked", FeatureOptions{.visibility = "Invisible"},
        [this] {
            std::lock_guard lock(m_mutex);
            return int64_t{IsLockedNoLock() ? 1 : 0};
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_tlParamsLocked = v != 0;
        },
        IntLimits{.min = ConstantInt(0), .max = ConstantInt(1)});
    r.Integer(
        "GevSCPSPacketSize", FeatureOptions{.visibility = "Expert", .unit = "B"}, Getter(&Settings::packetSize),
        [this](int64_t v) {
            // 1500 passes, being 375 times 4, while 1502 is refused. The same numbers stand in the
            // limits below and have to be changed together with these.
            if (v < 576 || v > 9000 || v % 4 != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "GevSCPSPacketSize takes multiples of 4 from 576 to 9000.");
            std::lock_guard lock(m_mutex);
            m_settings->packetSize = v;
        },
        IntLimits{.min = ConstantInt(576), .max = ConstantInt(9000), .inc = 4});
    AddInteger(r, "GevSCPD", kExpert, {&Settings::packetDelay, 0, 1'000'000});
    r.Integer("GevCurrentIPAddress", FeatureOptions{.access = Access::RO, .representation = "IPV4Address"}, [this] {
        std::lock_guard lock(m_mutex);
        return int64_t{m_ipAddress};
    });
    r.Integer("GevCurrentSubnetMask", FeatureOptions{.access = Access::RO, .representation = "IPV4Address"}, [this] {
        std::lock_guard lock(m_mutex);
        return int64_t{m_subnetMask};
    });
    r.Integer("GevCurrentDefaultGateway", FeatureOptions{.access = Access::RO, .representation = "IPV4Address"},
              [this] {
                  std::lock_guard lock(m_mutex);
                  return int64_t{m_gateway};
              });
    // Read once, while the features are being registered; the address features above are read
    // afresh each time.
    r.Integer("GevMACAddress", FeatureOptions{.access = Access::RO, .representation = "MACAddress"},
              ConstantInt(static_cast<int64_t>(GetInfo().macAddress)));
    // One tick is one nanosecond.
    r.Integer("GevTimestampTickFrequency", kReadOnlyExpert, ConstantInt(1'000'000'000));
    r.Integer("GevHeartbeatTimeout", FeatureOptions{.visibility = "Guru", .unit = "ms"}, ConstantInt(3000),
              [](int64_t v) {
                  if (v < 500 || v > 60000)
                      Fail(GENICAM_ERR_OUT_OF_RANGE, "GevHeartbeatTimeout is out of range.");
              });
    // Derived from m_open: an open camera reports ExclusiveAccess, a closed one OpenAccess.
    // ControlAccess is listed but not reported.
    r.Enumeration("GevCCP", kReadOnlyExpert, {{"OpenAccess", 0}, {"ExclusiveAccess", 1}, {"ControlAccess", 2}}, [this] {
        std::lock_guard lock(m_mutex);
        return int64_t{m_open ? 1 : 0};
    });
}

}  // namespace Corvex::transport::sim
