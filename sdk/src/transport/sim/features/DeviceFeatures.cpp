// The simulated camera's features: Device identity, link, temperature, uptime and timestamps.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

#include <algorithm>

namespace Corvex::transport::sim
{

// Registers the nodes for device identity, link speed, temperature and clocks. Most identity
// values are fixed when the map is built, while throughput, temperature and time are worked out on
// each read from the camera's current state. Handlers that touch changing state take m_mutex, and
// the helpers ending in NoLock are called with it held. TimestampReset and DeviceReset both
// restart m_timeBase; DeviceUptime counts from m_powerUp, which neither of them moves.
void SimCamera::AddDeviceControl(RegisterMap& r)
{
    const bool color = m_model.color;
    // -- Device control --
    r.Category("DeviceControl", {"DeviceType",
                                 "DeviceScanType",
                                 "DeviceVendorName",
                                 "DeviceModelName",
                                 "DeviceFamilyName",
                                 "DeviceManufacturerInfo",
                                 "DeviceVersion",
                                 "DeviceFirmwareVersion",
                                 "DeviceSerialNumber",
                                 "DeviceID",
                                 "DeviceUserID",
                                 "SensorDescription",
                                 "DeviceSFNCVersionMajor",
                                 "DeviceSFNCVersionMinor",
                                 "DeviceSFNCVersionSubMinor",
                                 "DeviceTLType",
                                 "DeviceTLVersionMajor",
                                 "DeviceTLVersionMinor",
                                 "DeviceLinkSpeed",
                                 "DeviceLinkThroughputLimit",
                                 "DeviceLinkCurrentThroughput",
                                 "DeviceMaxThroughput",
                                 "DeviceTemperatureSelector",
                                 "DeviceTemperature",
                                 "DeviceUptime",
                                 "DeviceReset",
                                 "Timestamp",
                                 "TimestampLatch",
                                 "TimestampLatchValue",
                                 "TimestampReset"});
    const auto info = GetInfo();
    r.Enumeration("DeviceType", kReadOnly, {{"Transmitter", 0}}, ConstantInt(0));
    r.Enumeration("DeviceScanType", kReadOnly, {{"Areascan", 0}}, ConstantInt(0));
    r.String("DeviceVendorName", kReadOnly, 32, ConstantText(info.vendorName));
    r.String("DeviceModelName", kReadOnly, 32, ConstantText(info.modelName));
    r.String("DeviceFamilyName", kReadOnly, 32, ConstantText("Corvex Virtual"));
    r.String("DeviceManufacturerInfo", kReadOnly, 48, ConstantText("Simulated camera of the Corvex SDK"));
    r.String("DeviceVersion", kReadOnly, 32, ConstantText(info.version));
    // Asked for on each read, so the node follows whatever FirmwareVersion() returns at that time,
    // unlike the constant texts around it.
    r.String("DeviceFirmwareVersion", kReadOnly, 32, [this] { return FirmwareVersion(); });
    r.String("DeviceSerialNumber", kReadOnly, 16, ConstantText(m_model.serialNumber));
    r.String("DeviceID", kReadOnly, 32, ConstantText(m_model.deviceId));
    r.String(
        "DeviceUserID", kReadWrite, 64,
        [this] {
            std::lock_guard lock(m_mutex);
            // The returned string is copied before the lock is released, so a write from another
            // thread cannot alter it during the copy.
            return m_settings->userId;
        },
        [this](const std::string& v) {
            std::lock_guard lock(m_mutex);
            m_settings->userId = v;
        });
    // Built once from the model: a monochrome sensor of 1920 by 1080 reads "Monochrome 1920x1080
    // virtual sensor".
    r.String("SensorDescription", kReadOnly, 64,
             ConstantText(std::string(color ? "Colour (Bayer RG) " : "Monochrome ") +
                          std::to_string(m_model.sensorWidth) + "x" + std::to_string(m_model.sensorHeight) +
                          " virtual sensor"));
    r.Integer("DeviceSFNCVersionMajor", kReadOnly, ConstantInt(2));
    r.Integer("DeviceSFNCVersionMinor", kReadOnly, ConstantInt(7));
    r.Integer("DeviceSFNCVersionSubMinor", kReadOnly, ConstantInt(0));
    r.Enumeration("DeviceTLType", kReadOnly, {{"GigEVision", 0}}, ConstantInt(0));
    r.Integer("DeviceTLVersionMajor", kReadOnly, ConstantInt(2));
    r.Integer("DeviceTLVersionMinor", kReadOnly, ConstantInt(1));
    r.Integer("DeviceLinkSpeed", FeatureOptions{.access = Access::RO, .unit = "Bps"}, ConstantInt(kDefaultThroughput));
    // This limit also sets the frame rate assumed by DeviceLinkCurrentThroughput when
    // frameRateEnable is off, and caps the value reported there.
    AddInteger(r, "DeviceLinkThroughputLimit", FeatureOptions{.unit = "Bps"},
               {&Settings::throughputLimit, 1'000'000, kDefaultThroughput});
    // An estimate from the settings, not a measurement of bytes sent; it is zero while no
    // acquisition runs.
    r.Integer("DeviceLinkCurrentThroughput", FeatureOptions{.access = Access::RO, .unit = "Bps"}, [this] {
        std::lock_guard lock(m_mutex);
        if (!m_acquiring)
            return int64_t{0};
        // With the frame rate enabled, the exposure time in microseconds can still hold it down:
        // 20000 allows 1e6 / 20000 = 50 frames a second, even if 100 are set. Otherwise the camera
        // is taken to fill the link, so the rate is the limit divided by the payload size.
        const double rate =
            m_settings->frameRateEnable
                ? std::min(m_settings->frameRate, 1e6 / m_settings->exposureTime)
                : static_cast<double>(m_settings->throughputLimit) / static_cast<double>(PayloadSizeNoLock());
        // At 50 frames a second and 2,000,000 bytes a frame the product is 100,000,000; with a
        // limit of 80,000,000 the node reports the limit.
        return static_cast<int64_t>(std::min<double>(rate * static_cast<double>(PayloadSizeNoLock()),
                                                     static_cast<double>(m_settings->throughputLimit)));
    });
    r.Integer("DeviceMaxThroughput", FeatureOptions{.access = Access::RO, .unit = "Bps"},
              ConstantInt(kDefaultThroughput));
    // There is a single sensor to select, so the value is constant and a write has nothing to
    // store.
    r.Enumeration("DeviceTemperatureSelector", kReadWrite, {{"Sensor", 0}}, ConstantInt(0), [](int64_t) {});
    r.Float("DeviceTemperature", FeatureOptions{.access = Access::RO, .unit = "C"}, [this] {
        std::lock_guard lock(m_mutex);
        // Warms up while streaming.
        return m_acquiring ? 44.5 : 38.5;
    });
    // The cast truncates to whole seconds: 59.9 seconds reads as 59.
    r.Integer("DeviceUptime", FeatureOptions{.access = Access::RO, .unit = "s"}, [this] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_powerUp).count());
    });
    r.Command("DeviceReset", kReadWrite, [this] {
        // Acquisition is stopped first, before m_mutex is taken, so that the settings are not
        // replaced beneath a running stream and the lock is not held during the call.
        StopAcquisition(true);
        std::lock_guard lock(m_mutex);
        // This flag is camera state outside m_settings, so it is cleared explicitly along with the
        // time base and the counters below.
        m_tlParamsLocked = false;
        // Returns to the user set chosen as default, which need not be the factory one; the call
        // relies on the lock taken above.
        LoadUserSetNoLock(static_cast<int>(m_userSetDefault));
        m_timeBase = Clock::now();
        m_counterValue = {};
    });
    r.Integer("Timestamp", FeatureOptions{.access = Access::RO, .unit = "ns"}, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(NowNoLock());
    });
    // Keeps a copy of the current time, so TimestampLatchValue stays the same however late it is
    // read. The command has to run before the value is read.
    r.Command("TimestampLatch", kReadWrite, [this] {
        std::lock_guard lock(m_mutex);
        m_timestampLatch = NowNoLock();
    });
    r.Integer("TimestampLatchValue", FeatureOptions{.access = Access::RO, .unit = "ns"}, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(m_timestampLatch);
    });
    // Only the base moves. A value latched earlier stays as it was and still refers to the old
    // base.
    r.Command("TimestampReset", kReadWrite, [this] {
        std::lock_guard lock(m_mutex);
        m_timeBase = Clock::now();
    });
}

}  // namespace Corvex::transport::sim
