// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCamera.h"

#include "Internal.h"
#include "image/PixelFormatTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvex::transport::sim
{

using Clock = std::chrono::steady_clock;
using internal::Fail;

namespace
{

constexpr int64_t kWidthInc = 8;
constexpr int64_t kHeightInc = 2;
constexpr int64_t kMinWidth = 16;
constexpr int64_t kMinHeight = 8;
constexpr int kPhases = 256;                            // distinct row contents of the moving scene
constexpr double kReferenceExposure = 10000.0;          // us at which the scene fills half the range at 0 dB
constexpr int64_t kDefaultThroughput = 10'000'000'000;  // bytes/s of the simulated link

enum TriggerSel
{
    kTrigAcquisitionStart = 0,
    kTrigFrameStart = 1,
    kTrigFrameBurstStart = 2
};
enum TriggerSrc
{
    kSrcSoftware = 0,
    kSrcLine0 = 1,  // .. kSrcLine3 = 4
    kSrcAction0 = 5
};
enum Activation
{
    kRisingEdge = 0,
    kFallingEdge = 1,
    kAnyEdge = 2,
    kLevelHigh = 3,
    kLevelLow = 4
};

// Chunk selector entries in register order, with their IDs.
struct ChunkDef
{
    const char* name;
    uint32_t id;
};
constexpr ChunkDef kChunks[] = {
    {"Image", kChunkImage},
    {"FrameID", kChunkFrameID},
    {"Timestamp", kChunkTimestamp},
    {"ExposureTime", kChunkExposureTime},
    {"Gain", kChunkGain},
    {"Width", kChunkWidth},
    {"Height", kChunkHeight},
    {"OffsetX", kChunkOffsetX},
    {"OffsetY", kChunkOffsetY},
    {"PixelFormat", kChunkPixelFormat},
    {"BlackLevel", kChunkBlackLevel},
};
constexpr size_t kNumChunks = std::size(kChunks);

void PutBE32(std::byte* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::byte>(value >> (24 - 8 * i));
}

// Packs component values (already scaled to the format's bits) into a row.
void PackRow(const internal::PixelFormatInfo& fmt, const uint16_t* values, size_t count, std::byte* out)
{
    switch (fmt.bitsPerPixel)
    {
    case 8:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::byte>(values[i]);
        return;
    case 16:
        for (size_t i = 0; i < count; ++i)
        {
            out[2 * i] = static_cast<std::byte>(values[i] & 0xFF);
            out[2 * i + 1] = static_cast<std::byte>(values[i] >> 8);
        }
        return;
    default: {
        // PFNC "p" formats: components packed LSB first into a little-endian bit stream.
        const unsigned bits = fmt.bitsPerPixel;
        std::memset(out, 0, (count * bits + 7) / 8);
        uint64_t bitPos = 0;
        for (size_t i = 0; i < count; ++i, bitPos += bits)
        {
            const uint32_t v = values[i];
            for (unsigned b = 0; b < bits; ++b)
                if (v & (1u << b))
                    out[(bitPos + b) / 8] |= static_cast<std::byte>(1u << ((bitPos + b) % 8));
        }
    }
    }
}

}  // namespace

// ---- Settings: everything a user set stores ----

struct SimCamera::Settings
{
    int64_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    int64_t pixelFormat = 0;  // PFNC
    int64_t binH = 1, binV = 1, decH = 1, decV = 1;
    bool reverseX = false, reverseY = false;
    int64_t testPattern = 0;
    int64_t acquisitionMode = 0, frameCount = 10;
    bool frameRateEnable = true;
    double frameRate = 60.0;
    int64_t exposureMode = 0;
    double exposureTime = kReferenceExposure;
    int64_t exposureAuto = 0;
    int64_t triggerSelector = kTrigFrameStart;
    struct Trigger
    {
        int64_t mode = 0, source = kSrcSoftware, activation = kRisingEdge;
        double delay = 0;
    };
    std::array<Trigger, 3> trigger{};
    double gain = 0;
    int64_t gainAuto = 0;
    double blackLevel = 0;
    double gamma = 1.0;
    bool gammaEnable = false;
    int64_t balanceRatioSelector = 0;
    std::array<double, 2> balanceRatio{1.0, 1.0};  // Red, Blue
    int64_t balanceWhiteAuto = 0;
    bool lutEnable = false;
    int64_t lutIndex = 0;
    std::array<int64_t, 256> lut{};
    bool chunkModeActive = false;
    int64_t chunkSelector = 0;
    std::array<bool, kNumChunks> chunkEnable{};
    int64_t eventSelector = 1;                // 0 Error, 1 ExposureEnd
    std::array<bool, 2> eventNotification{};  // On when true
    int64_t counterSelector = 0;
    std::array<int64_t, 2> counterEventSource{};  // 0 Off, 1 Line0, 2 ExposureStart, 3 ExposureEnd
    std::array<int64_t, 2> counterDuration{};
    int64_t lineSelector = 0;
    std::array<bool, 4> lineInverter{};
    int64_t userOutputSelector = 0;
    std::array<bool, 4> userOutput{};
    int64_t packetSize = 1500, packetDelay = 0;
    int64_t throughputLimit = kDefaultThroughput;
    int64_t actionDeviceKey = 0, actionGroupKey = 0, actionGroupMask = 0;
    std::string userId;
};

// Precomputed rendering for one set of settings.
struct SimCamera::Plan
{
    const internal::PixelFormatInfo* fmt = nullptr;
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0, rowBytes = 0;
    size_t imageSize = 0, payloadSize = 0;
    bool reverseY = false;
    int64_t testPattern = 0;
    int shiftPerFrame = 2;
    std::vector<std::byte> rows;  // kPhases rows of rowBytes
    bool chunks = false;
    std::array<bool, kNumChunks> chunkEnable{};
    double exposure = 0, gain = 0, blackLevel = 0;
    uint64_t chunkLayoutId = 0;
};

// ---- The data stream ----

class SimCamera::Stream final : public IDataStream
{
public:
    Stream(SimCamera& camera, std::string id) : m_camera(camera), m_id(std::move(id)) {}

    std::string GetId() const override { return m_id; }
    StreamTypeEnum GetType() const override { return StreamType_GigEVision; }
    size_t GetPayloadSize() const override { return m_camera.PayloadSize(); }

    void Start(IStreamSink& sink) override
    {
        std::lock_guard lock(m_mutex);
        m_sink = &sink;
    }

    void Stop() override
    {
        std::unique_lock lock(m_mutex);
        m_sink = nullptr;
        // A call on this very thread is the one Stop is called from: it cannot be waited for.
        const auto self = std::this_thread::get_id();
        m_idle.wait(lock,
                    [&] { return std::ranges::all_of(m_callers, [&](std::thread::id id) { return id == self; }); });
    }

    // The attached sink, in use by this thread until Leave; null (and nothing to leave) when none is.
    IStreamSink* Enter()
    {
        std::lock_guard lock(m_mutex);
        if (m_sink != nullptr)
            m_callers.push_back(std::this_thread::get_id());
        return m_sink;
    }

    void Leave()
    {
        std::lock_guard lock(m_mutex);
        m_callers.erase(std::ranges::find(m_callers, std::this_thread::get_id()));
        m_idle.notify_all();
    }

private:
    SimCamera& m_camera;
    std::string m_id;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    IStreamSink* m_sink = nullptr;
    std::vector<std::thread::id> m_callers;  // one entry per call in progress
};

// ---- Construction and the register space ----

SimCamera::SimCamera(CameraModel model)
    : m_model(std::move(model)), m_settings(std::make_unique<Settings>()), m_timeBase(Clock::now()),
      m_powerUp(m_timeBase)
{
    auto& s = *m_settings;
    s.width = static_cast<int64_t>(m_model.sensorWidth);
    s.height = static_cast<int64_t>(m_model.sensorHeight);
    s.pixelFormat = m_model.color ? 0x01080009 /* BayerRG8 */ : 0x01080001 /* Mono8 */;
    for (size_t i = 0; i < s.lut.size(); ++i)
        s.lut[i] = static_cast<int64_t>(i);
    s.chunkEnable[0] = true;  // the image is always part of a chunk payload
    m_userSets[0] = std::make_unique<Settings>(s);
    // 169.254.x.y from the serial number: unique per camera, link-local like a fresh GigE device.
    const auto serial = std::stoull(m_model.serialNumber.empty() ? "0" : m_model.serialNumber);
    m_ipAddress = 0xA9FE0000u | static_cast<uint32_t>(serial % 0xFFFE + 1);
    m_stream = std::make_unique<Stream>(*this, m_model.deviceId + "-Stream0");
    BuildRegisters();
}

SimCamera::~SimCamera()
{
    std::vector<Generator> generators;
    {
        std::lock_guard lock(m_mutex);
        ++m_epoch;
        m_acquiring = false;
        m_cv.notify_all();
        generators = std::move(m_generators);
    }
    for (auto& generator : generators)
    {
        // Dropped from inside its own callback: the thread ends by itself.
        if (generator.thread.get_id() == std::this_thread::get_id())
            generator.thread.detach();
        else
            generator.thread.join();
    }
}

void SimCamera::BuildRegisters()
{
    m_registers = std::make_unique<RegisterMap>("Device", 0x10000, [this] {
        std::lock_guard lock(m_mutex);
        return IsLockedNoLock();
    });
    RegisterMap& r = *m_registers;
    const bool color = m_model.color;

    // Getter/setter makers over the settings, under the camera's lock.
    auto getI = [this](int64_t Settings::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return (*m_settings).*field;
        };
    };
    auto setI = [this](int64_t Settings::*field, int64_t min, int64_t max) {
        return [this, field, min, max](int64_t v) {
            if (v < min || v > max)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            (*m_settings).*field = v;
            ++m_generation;
        };
    };
    auto getF = [this](double Settings::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return (*m_settings).*field;
        };
    };
    auto setF = [this](double Settings::*field, double min, double max) {
        return [this, field, min, max](double v) {
            if (!(v >= min && v <= max))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            (*m_settings).*field = v;
            ++m_generation;
        };
    };
    auto getB = [this](bool Settings::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return (*m_settings).*field;
        };
    };
    auto setB = [this](bool Settings::*field) {
        return [this, field](bool v) {
            std::lock_guard lock(m_mutex);
            (*m_settings).*field = v;
            ++m_generation;
        };
    };
    auto constI = [](int64_t v) { return [v] { return v; }; };
    auto constS = [](std::string v) { return [v] { return v; }; };
    FeatureOptions ro{.access = Access::RO};
    FeatureOptions rw{};
    FeatureOptions locked{.lockable = true};
    FeatureOptions expert{.visibility = "Expert"};
    FeatureOptions roExpert{.access = Access::RO, .visibility = "Expert"};

    // -- Device control --
    r.Category("Root", {"DeviceControl", "ImageFormatControl", "AcquisitionControl", "AnalogControl", "LUTControl",
                        "DigitalIOControl", "CounterAndTimerControl", "ActionControl", "EventControl",
                        "ChunkDataControl", "UserSetControl", "TransportLayerControl"});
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
    r.Enumeration("DeviceType", ro, {{"Transmitter", 0}}, constI(0));
    r.Enumeration("DeviceScanType", ro, {{"Areascan", 0}}, constI(0));
    r.String("DeviceVendorName", ro, 32, constS(info.vendorName));
    r.String("DeviceModelName", ro, 32, constS(info.modelName));
    r.String("DeviceFamilyName", ro, 32, constS("Corvex Virtual"));
    r.String("DeviceManufacturerInfo", ro, 48, constS("Simulated camera of the Corvex SDK"));
    r.String("DeviceVersion", ro, 32, constS(info.version));
    r.String("DeviceFirmwareVersion", ro, 32, constS(info.firmwareVersion));
    r.String("DeviceSerialNumber", ro, 16, constS(m_model.serialNumber));
    r.String("DeviceID", ro, 32, constS(m_model.deviceId));
    r.String(
        "DeviceUserID", rw, 64,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->userId;
        },
        [this](const std::string& v) {
            std::lock_guard lock(m_mutex);
            m_settings->userId = v;
        });
    r.String("SensorDescription", ro, 64,
             constS(std::string(color ? "Colour (Bayer RG) " : "Monochrome ") + std::to_string(m_model.sensorWidth) +
                    "x" + std::to_string(m_model.sensorHeight) + " virtual sensor"));
    r.Integer("DeviceSFNCVersionMajor", ro, constI(2));
    r.Integer("DeviceSFNCVersionMinor", ro, constI(7));
    r.Integer("DeviceSFNCVersionSubMinor", ro, constI(0));
    r.Enumeration("DeviceTLType", ro, {{"GigEVision", 0}}, constI(0));
    r.Integer("DeviceTLVersionMajor", ro, constI(2));
    r.Integer("DeviceTLVersionMinor", ro, constI(1));
    r.Integer("DeviceLinkSpeed", FeatureOptions{.access = Access::RO, .unit = "Bps"}, constI(kDefaultThroughput));
    r.Integer("DeviceLinkThroughputLimit", FeatureOptions{.unit = "Bps"}, getI(&Settings::throughputLimit),
              setI(&Settings::throughputLimit, 1'000'000, kDefaultThroughput),
              IntLimits{.min = constI(1'000'000), .max = constI(kDefaultThroughput)});
    r.Integer("DeviceLinkCurrentThroughput", FeatureOptions{.access = Access::RO, .unit = "Bps"}, [this] {
        std::lock_guard lock(m_mutex);
        if (!m_acquiring)
            return int64_t{0};
        const double rate =
            m_settings->frameRateEnable
                ? std::min(m_settings->frameRate, 1e6 / m_settings->exposureTime)
                : static_cast<double>(m_settings->throughputLimit) / static_cast<double>(PayloadSizeNoLock());
        return static_cast<int64_t>(std::min<double>(rate * static_cast<double>(PayloadSizeNoLock()),
                                                     static_cast<double>(m_settings->throughputLimit)));
    });
    r.Integer("DeviceMaxThroughput", FeatureOptions{.access = Access::RO, .unit = "Bps"}, constI(kDefaultThroughput));
    r.Enumeration("DeviceTemperatureSelector", rw, {{"Sensor", 0}}, constI(0), [](int64_t) {});
    r.Float("DeviceTemperature", FeatureOptions{.access = Access::RO, .unit = "C"}, [this] {
        std::lock_guard lock(m_mutex);
        // Warms up while streaming.
        return m_acquiring ? 44.5 : 38.5;
    });
    r.Integer("DeviceUptime", FeatureOptions{.access = Access::RO, .unit = "s"}, [this] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - m_powerUp).count());
    });
    r.Command("DeviceReset", rw, [this] {
        StopAcquisition(true);
        std::lock_guard lock(m_mutex);
        m_tlParamsLocked = false;
        LoadUserSetNoLock(static_cast<int>(m_userSetDefault));
        m_timeBase = Clock::now();
        m_counterValue = {};
    });
    r.Integer("Timestamp", FeatureOptions{.access = Access::RO, .unit = "ns"}, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(NowNoLock());
    });
    r.Command("TimestampLatch", rw, [this] {
        std::lock_guard lock(m_mutex);
        m_timestampLatch = NowNoLock();
    });
    r.Integer("TimestampLatchValue", FeatureOptions{.access = Access::RO, .unit = "ns"}, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(m_timestampLatch);
    });
    r.Command("TimestampReset", rw, [this] {
        std::lock_guard lock(m_mutex);
        m_timeBase = Clock::now();
    });

    // -- Image format --
    r.Category("ImageFormatControl", {"SensorWidth",
                                      "SensorHeight",
                                      "WidthMax",
                                      "HeightMax",
                                      "Width",
                                      "Height",
                                      "OffsetX",
                                      "OffsetY",
                                      "PixelFormat",
                                      "PixelSize",
                                      "PixelColorFilter",
                                      "PixelDynamicRangeMin",
                                      "PixelDynamicRangeMax",
                                      "BinningSelector",
                                      "BinningHorizontal",
                                      "BinningVertical",
                                      "DecimationHorizontal",
                                      "DecimationVertical",
                                      "ReverseX",
                                      "ReverseY",
                                      "TestPattern"});
    r.Integer("SensorWidth", ro, constI(static_cast<int64_t>(m_model.sensorWidth)));
    r.Integer("SensorHeight", ro, constI(static_cast<int64_t>(m_model.sensorHeight)));
    r.Integer("WidthMax", ro, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(WidthMaxNoLock());
    });
    r.Integer("HeightMax", ro, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(HeightMaxNoLock());
    });
    auto geometrySetter = [this](int64_t Settings::*field, int64_t inc, bool horizontal, bool isOffset) {
        return [this, field, inc, horizontal, isOffset](int64_t v) {
            std::lock_guard lock(m_mutex);
            auto& s = *m_settings;
            const int64_t max =
                horizontal ? static_cast<int64_t>(WidthMaxNoLock()) : static_cast<int64_t>(HeightMaxNoLock());
            const int64_t other = isOffset ? (horizontal ? s.width : s.height) : (horizontal ? s.offsetX : s.offsetY);
            const int64_t min = isOffset ? 0 : (horizontal ? kMinWidth : kMinHeight);
            if (v < min || v + other > max)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(v) + " is out of range.");
            if (v % inc != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE,
                     "Value " + std::to_string(v) + " is not a multiple of " + std::to_string(inc) + ".");
            s.*field = v;
            ++m_generation;
        };
    };
    r.Integer("Width", FeatureOptions{.unit = "px", .lockable = true}, getI(&Settings::width),
              geometrySetter(&Settings::width, kWidthInc, true, false),
              IntLimits{.min = constI(kMinWidth),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(WidthMaxNoLock()) - m_settings->offsetX;
                            },
                        .inc = kWidthInc});
    r.Integer("Height", FeatureOptions{.unit = "px", .lockable = true}, getI(&Settings::height),
              geometrySetter(&Settings::height, kHeightInc, false, false),
              IntLimits{.min = constI(kMinHeight),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(HeightMaxNoLock()) - m_settings->offsetY;
                            },
                        .inc = kHeightInc});
    r.Integer("OffsetX", FeatureOptions{.unit = "px", .lockable = true}, getI(&Settings::offsetX),
              geometrySetter(&Settings::offsetX, kWidthInc, true, true),
              IntLimits{.min = constI(0),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(WidthMaxNoLock()) - m_settings->width;
                            },
                        .inc = kWidthInc});
    r.Integer("OffsetY", FeatureOptions{.unit = "px", .lockable = true}, getI(&Settings::offsetY),
              geometrySetter(&Settings::offsetY, kHeightInc, false, true),
              IntLimits{.min = constI(0),
                        .max =
                            [this] {
                                std::lock_guard lock(m_mutex);
                                return static_cast<int64_t>(HeightMaxNoLock()) - m_settings->height;
                            },
                        .inc = kHeightInc});

    std::vector<EnumEntry> formats;
    for (const char* bits : {"8", "10", "10p", "12", "12p", "16"})
    {
        const auto* fmt = internal::FindPixelFormatByName((color ? "BayerRG" : "Mono") + std::string(bits));
        formats.push_back({std::string(fmt->name), fmt->pfnc});
    }
    r.Enumeration("PixelFormat", locked, formats, getI(&Settings::pixelFormat), [this](int64_t v) {
        std::lock_guard lock(m_mutex);
        m_settings->pixelFormat = v;
        ++m_generation;
    });
    r.Enumeration("PixelSize", ro, {{"Bpp8", 8}, {"Bpp10", 10}, {"Bpp12", 12}, {"Bpp16", 16}}, [this] {
        std::lock_guard lock(m_mutex);
        const auto* fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(m_settings->pixelFormat));
        return static_cast<int64_t>(fmt->bitsPerPixel);
    });
    r.Enumeration("PixelColorFilter", ro, {{"None", 0}, {"BayerRG", 1}}, constI(color ? 1 : 0));
    r.Integer("PixelDynamicRangeMin", ro, constI(0));
    r.Integer("PixelDynamicRangeMax", ro, [this] {
        std::lock_guard lock(m_mutex);
        const auto* fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(m_settings->pixelFormat));
        return (int64_t{1} << fmt->bitsPerComponent) - 1;
    });
    r.Enumeration("BinningSelector", rw, {{"All", 0}}, constI(0), [](int64_t) {});
    auto scaleSetter = [this](int64_t Settings::*field) {
        return [this, field](int64_t v) {
            if (v != 1 && v != 2 && v != 4)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Binning and decimation take 1, 2 or 4.");
            std::lock_guard lock(m_mutex);
            (*m_settings).*field = v;
            ClampGeometryNoLock();
            ++m_generation;
        };
    };
    const IntLimits scale{.min = constI(1), .max = constI(4)};
    r.Integer("BinningHorizontal", locked, getI(&Settings::binH), scaleSetter(&Settings::binH), scale);
    r.Integer("BinningVertical", locked, getI(&Settings::binV), scaleSetter(&Settings::binV), scale);
    r.Integer("DecimationHorizontal", locked, getI(&Settings::decH), scaleSetter(&Settings::decH), scale);
    r.Integer("DecimationVertical", locked, getI(&Settings::decV), scaleSetter(&Settings::decV), scale);
    r.Boolean("ReverseX", rw, getB(&Settings::reverseX), setB(&Settings::reverseX));
    r.Boolean("ReverseY", rw, getB(&Settings::reverseY), setB(&Settings::reverseY));
    r.Enumeration("TestPattern", rw, {{"Off", 0}, {"Increment", 1}, {"SensorTestPattern", 2}},
                  getI(&Settings::testPattern), setI(&Settings::testPattern, 0, 2));

    // -- Acquisition --
    r.Category("AcquisitionControl",
               {"AcquisitionMode", "AcquisitionStart", "AcquisitionStop", "AcquisitionAbort", "AcquisitionFrameCount",
                "AcquisitionFrameRateEnable", "AcquisitionFrameRate", "AcquisitionResultingFrameRate", "ExposureMode",
                "ExposureTime", "ExposureAuto", "TriggerSelector", "TriggerMode", "TriggerSource", "TriggerActivation",
                "TriggerDelay", "TriggerSoftware"});
    r.Enumeration("AcquisitionMode", locked, {{"Continuous", 0}, {"SingleFrame", 1}, {"MultiFrame", 2}},
                  getI(&Settings::acquisitionMode), setI(&Settings::acquisitionMode, 0, 2));
    r.Command("AcquisitionStart", rw, [this] { StartAcquisition(); });
    r.Command("AcquisitionStop", rw, [this] { StopAcquisition(false); });
    r.Command("AcquisitionAbort", rw, [this] { StopAcquisition(true); });
    r.Integer("AcquisitionFrameCount", locked, getI(&Settings::frameCount), setI(&Settings::frameCount, 1, 1 << 20),
              IntLimits{.min = constI(1), .max = constI(1 << 20)});
    r.Boolean("AcquisitionFrameRateEnable", rw, getB(&Settings::frameRateEnable), setB(&Settings::frameRateEnable));
    r.Float("AcquisitionFrameRate", FeatureOptions{.unit = "Hz"}, getF(&Settings::frameRate),
            setF(&Settings::frameRate, 1.0, 100000.0),
            FloatLimits{.min = [] { return 1.0; }, .max = [] { return 100000.0; }});
    r.Float("AcquisitionResultingFrameRate", FeatureOptions{.access = Access::RO, .unit = "Hz"}, [this] {
        std::lock_guard lock(m_mutex);
        const auto& s = *m_settings;
        if (s.frameRateEnable)
            return std::min(s.frameRate, 1e6 / s.exposureTime);
        return static_cast<double>(s.throughputLimit) / static_cast<double>(PayloadSizeNoLock());
    });
    r.Enumeration("ExposureMode", rw, {{"Timed", 0}, {"TriggerWidth", 1}}, getI(&Settings::exposureMode),
                  setI(&Settings::exposureMode, 0, 1));
    r.Float(
        "ExposureTime", FeatureOptions{.unit = "us"}, getF(&Settings::exposureTime),
        [this](double v) {
            if (!(v >= 10.0 && v <= 30'000'000.0))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "ExposureTime " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            if (m_settings->exposureAuto == 2)
                Fail(GENICAM_ERR_ACCESS, "ExposureTime is controlled by ExposureAuto.");
            m_settings->exposureTime = v;
            ++m_generation;
        },
        FloatLimits{.min = [] { return 10.0; }, .max = [] { return 30'000'000.0; }});
    r.Enumeration("ExposureAuto", rw, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}}, getI(&Settings::exposureAuto),
                  [this](int64_t v) {
                      std::lock_guard lock(m_mutex);
                      m_settings->exposureAuto = v;
                      ApplyAutoNoLock();
                      ++m_generation;
                  });
    r.Enumeration("TriggerSelector",
                  FeatureOptions{.selected = {"TriggerMode", "TriggerSource", "TriggerActivation", "TriggerDelay",
                                              "TriggerSoftware"}},
                  {{"AcquisitionStart", 0}, {"FrameStart", 1}, {"FrameBurstStart", 2}},
                  getI(&Settings::triggerSelector), setI(&Settings::triggerSelector, 0, 2));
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
            m_cv.notify_all();
            ++m_generation;
        };
    };
    r.Enumeration("TriggerMode", rw, {{"Off", 0}, {"On", 1}}, trigGet(&Settings::Trigger::mode),
                  trigSet(&Settings::Trigger::mode));
    r.Enumeration(
        "TriggerSource", rw,
        {{"Software", kSrcSoftware}, {"Line0", 1}, {"Line1", 2}, {"Line2", 3}, {"Line3", 4}, {"Action0", kSrcAction0}},
        trigGet(&Settings::Trigger::source), trigSet(&Settings::Trigger::source));
    r.Enumeration("TriggerActivation", rw,
                  {{"RisingEdge", kRisingEdge},
                   {"FallingEdge", kFallingEdge},
                   {"AnyEdge", kAnyEdge},
                   {"LevelHigh", kLevelHigh},
                   {"LevelLow", kLevelLow}},
                  trigGet(&Settings::Trigger::activation), trigSet(&Settings::Trigger::activation));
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
    r.Command("TriggerSoftware", rw, [this] {
        int selector;
        {
            std::lock_guard lock(m_mutex);
            selector = static_cast<int>(m_settings->triggerSelector);
            const auto& t = m_settings->trigger[selector];
            if (t.mode != 1 || t.source != kSrcSoftware)
                Fail(GENICAM_ERR_ACCESS, "TriggerSoftware needs TriggerMode On and TriggerSource Software.");
        }
        Trigger(selector, "software");
    });

    // -- Analog --
    r.Category("AnalogControl",
               color ? std::vector<std::string>{"GainSelector", "Gain", "GainAuto", "BlackLevelSelector", "BlackLevel",
                                                "Gamma", "GammaEnable", "BalanceRatioSelector", "BalanceRatio",
                                                "BalanceWhiteAuto"}
                     : std::vector<std::string>{"GainSelector", "Gain", "GainAuto", "BlackLevelSelector", "BlackLevel",
                                                "Gamma", "GammaEnable"});
    r.Enumeration("GainSelector", rw, {{"All", 0}}, constI(0), [](int64_t) {});
    r.Float(
        "Gain", FeatureOptions{.unit = "dB"}, getF(&Settings::gain),
        [this](double v) {
            if (!(v >= 0.0 && v <= 24.0))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Gain " + std::to_string(v) + " is out of range.");
            std::lock_guard lock(m_mutex);
            if (m_settings->gainAuto == 2)
                Fail(GENICAM_ERR_ACCESS, "Gain is controlled by GainAuto.");
            m_settings->gain = v;
            ++m_generation;
        },
        FloatLimits{.min = [] { return 0.0; }, .max = [] { return 24.0; }});
    r.Enumeration("GainAuto", rw, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}}, getI(&Settings::gainAuto),
                  [this](int64_t v) {
                      std::lock_guard lock(m_mutex);
                      m_settings->gainAuto = v;
                      ApplyAutoNoLock();
                      ++m_generation;
                  });
    r.Enumeration("BlackLevelSelector", rw, {{"All", 0}}, constI(0), [](int64_t) {});
    r.Float("BlackLevel", FeatureOptions{.unit = "%"}, getF(&Settings::blackLevel),
            setF(&Settings::blackLevel, 0.0, 10.0), FloatLimits{.min = [] { return 0.0; }, .max = [] { return 10.0; }});
    r.Float("Gamma", rw, getF(&Settings::gamma), setF(&Settings::gamma, 0.25, 4.0),
            FloatLimits{.min = [] { return 0.25; }, .max = [] { return 4.0; }});
    r.Boolean("GammaEnable", rw, getB(&Settings::gammaEnable), setB(&Settings::gammaEnable));
    if (color)
    {
        r.Enumeration("BalanceRatioSelector", FeatureOptions{.selected = {"BalanceRatio"}}, {{"Red", 0}, {"Blue", 1}},
                      getI(&Settings::balanceRatioSelector), setI(&Settings::balanceRatioSelector, 0, 1));
        r.Float(
            "BalanceRatio", rw,
            [this] {
                std::lock_guard lock(m_mutex);
                return m_settings->balanceRatio[m_settings->balanceRatioSelector];
            },
            [this](double v) {
                if (!(v >= 0.25 && v <= 8.0))
                    Fail(GENICAM_ERR_OUT_OF_RANGE, "BalanceRatio is out of range.");
                std::lock_guard lock(m_mutex);
                if (m_settings->balanceWhiteAuto == 2)
                    Fail(GENICAM_ERR_ACCESS, "BalanceRatio is controlled by BalanceWhiteAuto.");
                m_settings->balanceRatio[m_settings->balanceRatioSelector] = v;
                ++m_generation;
            },
            FloatLimits{.min = [] { return 0.25; }, .max = [] { return 8.0; }});
        r.Enumeration("BalanceWhiteAuto", rw, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}},
                      getI(&Settings::balanceWhiteAuto), [this](int64_t v) {
                          std::lock_guard lock(m_mutex);
                          m_settings->balanceWhiteAuto = v;
                          ApplyAutoNoLock();
                          ++m_generation;
                      });
    }

    // -- LUT --
    r.Category("LUTControl", {"LUTSelector", "LUTEnable", "LUTIndex", "LUTValue", "LUTValueAll"});
    r.Enumeration("LUTSelector", FeatureOptions{.selected = {"LUTEnable", "LUTIndex", "LUTValue", "LUTValueAll"}},
                  {{"LUT1", 0}}, constI(0), [](int64_t) {});
    r.Boolean("LUTEnable", expert, getB(&Settings::lutEnable), setB(&Settings::lutEnable));
    r.Integer("LUTIndex", FeatureOptions{.visibility = "Expert", .selected = {"LUTValue"}}, getI(&Settings::lutIndex),
              setI(&Settings::lutIndex, 0, 255), IntLimits{.min = constI(0), .max = constI(255)});
    r.Integer(
        "LUTValue", expert,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->lut[m_settings->lutIndex];
        },
        [this](int64_t v) {
            if (v < 0 || v > 255)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "LUTValue is out of range.");
            std::lock_guard lock(m_mutex);
            m_settings->lut[m_settings->lutIndex] = v;
            ++m_generation;
        },
        IntLimits{.min = constI(0), .max = constI(255)});
    r.Register(
        "LUTValueAll", expert, 256 * 4,
        [this](std::byte* out, size_t) {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < 256; ++i)
            {
                const auto v = static_cast<uint32_t>(m_settings->lut[i]);
                std::memcpy(out + 4 * i, &v, 4);
            }
        },
        [this](const std::byte* in, size_t) {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < 256; ++i)
            {
                uint32_t v;
                std::memcpy(&v, in + 4 * i, 4);
                m_settings->lut[i] = std::min<uint32_t>(v, 255);
            }
            ++m_generation;
        });

    // -- Digital I/O with emulated input lines --
    r.Category("DigitalIOControl",
               {"LineSelector", "LineMode", "LineInverter", "LineStatus", "LineStatusAll", "UserOutputSelector",
                "UserOutputValue", "LineSimulatedLevel", "LineSimulatedPulse"});
    r.Enumeration("LineSelector",
                  FeatureOptions{.selected = {"LineMode", "LineInverter", "LineStatus", "LineSimulatedLevel",
                                              "LineSimulatedPulse"}},
                  {{"Line0", 0}, {"Line1", 1}, {"Line2", 2}, {"Line3", 3}}, getI(&Settings::lineSelector),
                  setI(&Settings::lineSelector, 0, 3));
    r.Enumeration("LineMode", ro, {{"Input", 0}, {"Output", 1}}, [this] {
        std::lock_guard lock(m_mutex);
        return int64_t{m_settings->lineSelector >= 2 ? 1 : 0};
    });
    r.Boolean(
        "LineInverter", rw,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->lineInverter[m_settings->lineSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            m_settings->lineInverter[m_settings->lineSelector] = v;
        });
    auto lineStatus = [this](int line) {
        const auto& s = *m_settings;
        const bool raw = line >= 2 ? s.userOutput[line - 2] : m_lineLevel[line];
        return raw != s.lineInverter[line];
    };
    r.Boolean("LineStatus", ro, [this, lineStatus] {
        std::lock_guard lock(m_mutex);
        return lineStatus(static_cast<int>(m_settings->lineSelector));
    });
    r.Integer("LineStatusAll", ro, [this, lineStatus] {
        std::lock_guard lock(m_mutex);
        int64_t all = 0;
        for (int line = 0; line < 4; ++line)
            all |= int64_t{lineStatus(line)} << line;
        return all;
    });
    r.Enumeration("UserOutputSelector", FeatureOptions{.selected = {"UserOutputValue"}},
                  {{"UserOutput0", 0}, {"UserOutput1", 1}}, getI(&Settings::userOutputSelector),
                  setI(&Settings::userOutputSelector, 0, 1));
    r.Boolean(
        "UserOutputValue", rw,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->userOutput[m_settings->userOutputSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            m_settings->userOutput[m_settings->userOutputSelector] = v;
        });
    // The electrical level at an input line of the simulated camera; changing it
    // makes the edges that triggers and counters see.
    r.Boolean(
        "LineSimulatedLevel",
        FeatureOptions{.description = "Level driven onto the selected input line (simulation).", .vendor = true},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_lineLevel[m_settings->lineSelector];
        },
        [this](bool v) {
            int line;
            bool changed;
            {
                std::lock_guard lock(m_mutex);
                line = static_cast<int>(m_settings->lineSelector);
                if (line >= 2)
                    Fail(GENICAM_ERR_ACCESS, "Only input lines (Line0, Line1) can be driven.");
                changed = m_lineLevel[line] != v;
                m_lineLevel[line] = v;
            }
            if (changed)
                LineEdge(line, v);
        });
    r.Command(
        "LineSimulatedPulse",
        FeatureOptions{.description = "A short high pulse on the selected input line (simulation).", .vendor = true},
        [this] {
            int line;
            {
                std::lock_guard lock(m_mutex);
                line = static_cast<int>(m_settings->lineSelector);
                if (line >= 2)
                    Fail(GENICAM_ERR_ACCESS, "Only input lines (Line0, Line1) can be driven.");
                if (m_lineLevel[line])
                    return;
                m_lineLevel[line] = true;
            }
            LineEdge(line, true);
            {
                std::lock_guard lock(m_mutex);
                m_lineLevel[line] = false;
            }
            LineEdge(line, false);
        });

    // -- Counters --
    r.Category("CounterAndTimerControl",
               {"CounterSelector", "CounterEventSource", "CounterDuration", "CounterValue", "CounterReset"});
    r.Enumeration("CounterSelector",
                  FeatureOptions{.selected = {"CounterEventSource", "CounterDuration", "CounterValue", "CounterReset"}},
                  {{"Counter0", 0}, {"Counter1", 1}}, getI(&Settings::counterSelector),
                  setI(&Settings::counterSelector, 0, 1));
    r.Enumeration(
        "CounterEventSource", rw, {{"Off", 0}, {"Line0", 1}, {"ExposureStart", 2}, {"ExposureEnd", 3}},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->counterEventSource[m_settings->counterSelector];
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_settings->counterEventSource[m_settings->counterSelector] = v;
        });
    r.Integer(
        "CounterDuration", rw,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->counterDuration[m_settings->counterSelector];
        },
        [this](int64_t v) {
            if (v < 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "CounterDuration is out of range.");
            std::lock_guard lock(m_mutex);
            m_settings->counterDuration[m_settings->counterSelector] = v;
        },
        IntLimits{.min = constI(0), .max = constI(int64_t{1} << 32)});
    r.Integer(
        "CounterValue", rw,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_counterValue[m_settings->counterSelector];
        },
        [this](int64_t v) {
            if (v < 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "CounterValue is out of range.");
            std::lock_guard lock(m_mutex);
            m_counterValue[m_settings->counterSelector] = v;
        },
        IntLimits{.min = constI(0), .max = constI(int64_t{1} << 32)});
    r.Command("CounterReset", rw, [this] {
        std::lock_guard lock(m_mutex);
        m_counterValue[m_settings->counterSelector] = 0;
    });

    // -- Action commands --
    r.Category("ActionControl", {"ActionDeviceKey", "ActionSelector", "ActionGroupKey", "ActionGroupMask"});
    r.Integer("ActionDeviceKey", FeatureOptions{.representation = "HexNumber"}, getI(&Settings::actionDeviceKey),
              setI(&Settings::actionDeviceKey, 0, 0xFFFFFFFF), IntLimits{.min = constI(0), .max = constI(0xFFFFFFFF)});
    r.Integer(
        "ActionSelector", FeatureOptions{.selected = {"ActionGroupKey", "ActionGroupMask"}}, constI(0),
        [](int64_t v) {
            if (v != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "The camera has one action (0).");
        },
        IntLimits{.min = constI(0), .max = constI(0)});
    r.Integer("ActionGroupKey", FeatureOptions{.representation = "HexNumber"}, getI(&Settings::actionGroupKey),
              setI(&Settings::actionGroupKey, 0, 0xFFFFFFFF), IntLimits{.min = constI(0), .max = constI(0xFFFFFFFF)});
    r.Integer("ActionGroupMask", FeatureOptions{.representation = "HexNumber"}, getI(&Settings::actionGroupMask),
              setI(&Settings::actionGroupMask, 0, 0xFFFFFFFF), IntLimits{.min = constI(0), .max = constI(0xFFFFFFFF)});

    // -- Events --
    r.Category("EventControl",
               {"EventSelector", "EventNotification", "EventExposureEnd", "EventExposureEndTimestamp",
                "EventExposureEndFrameID", "EventError", "EventErrorTimestamp", "EventErrorFrameID", "EventErrorCode"});
    r.Enumeration("EventSelector", FeatureOptions{.selected = {"EventNotification"}},
                  {{"Error", 0}, {"ExposureEnd", 1}}, getI(&Settings::eventSelector),
                  setI(&Settings::eventSelector, 0, 1));
    r.Enumeration(
        "EventNotification", rw, {{"On", 0}, {"Off", 1}},
        [this] {
            std::lock_guard lock(m_mutex);
            return int64_t{m_settings->eventNotification[m_settings->eventSelector] ? 0 : 1};
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            m_settings->eventNotification[m_settings->eventSelector] = v == 0;
        });
    auto latched = [this](uint64_t SimCamera::*field) {
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return static_cast<int64_t>(this->*field);
        };
    };
    r.Integer("EventExposureEnd", ro, constI(kEventExposureEndId));
    r.Integer("EventExposureEndTimestamp", ro, latched(&SimCamera::m_exposureEndTimestamp));
    r.Integer("EventExposureEndFrameID", ro, latched(&SimCamera::m_exposureEndFrameId));
    r.Integer("EventError", ro, constI(kEventErrorId));
    r.Integer("EventErrorTimestamp", ro, latched(&SimCamera::m_errorTimestamp));
    r.Integer("EventErrorFrameID", ro, latched(&SimCamera::m_errorFrameId));
    r.Integer("EventErrorCode", ro, latched(&SimCamera::m_errorCode));

    // -- Chunk data --
    std::vector<EnumEntry> chunkEntries;
    for (size_t i = 0; i < kNumChunks; ++i)
        chunkEntries.push_back({kChunks[i].name, static_cast<int64_t>(i)});
    r.Category("ChunkDataControl", {"ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkFrameID", "ChunkTimestamp",
                                    "ChunkExposureTime", "ChunkGain", "ChunkWidth", "ChunkHeight", "ChunkOffsetX",
                                    "ChunkOffsetY", "ChunkPixelFormat", "ChunkBlackLevel"});
    r.Boolean("ChunkModeActive", locked, getB(&Settings::chunkModeActive), setB(&Settings::chunkModeActive));
    r.Enumeration("ChunkSelector", FeatureOptions{.selected = {"ChunkEnable"}}, chunkEntries,
                  getI(&Settings::chunkSelector),
                  setI(&Settings::chunkSelector, 0, static_cast<int64_t>(kNumChunks) - 1));
    r.Boolean(
        "ChunkEnable", locked,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->chunkEnable[m_settings->chunkSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            if (m_settings->chunkSelector == 0 && !v)
                Fail(GENICAM_ERR_ACCESS, "The image chunk is always enabled.");
            m_settings->chunkEnable[m_settings->chunkSelector] = v;
            ++m_generation;
        });
    // Chunk values live in the payload: one port per chunk ID, each an 8-byte register at 0.
    {
        std::string xml;
        auto chunkPort = [&](const ChunkDef& c) {
            char id[16];
            std::snprintf(id, sizeof id, "%08X", c.id);
            xml += std::string("  <Port Name=\"Chunk") + c.name + "Port\">\n    <ChunkID>" + id +
                   "</ChunkID>\n  </Port>\n";
        };
        for (size_t i = 1; i < kNumChunks; ++i)
        {
            const auto& c = kChunks[i];
            chunkPort(c);
            const bool isFloat = c.id == kChunkExposureTime || c.id == kChunkGain || c.id == kChunkBlackLevel;
            const std::string name = std::string("Chunk") + c.name;
            const std::string reg = std::string(isFloat ? "FloatReg" : "IntReg");
            xml += "  <" + reg + " Name=\"" + name +
                   "\" NameSpace=\"Standard\">\n    <Visibility>Expert</Visibility>\n"
                   "    <Address>0x0</Address>\n    <Length>8</Length>\n    <AccessMode>RO</AccessMode>\n    "
                   "<pPort>Chunk" +
                   c.name + "Port</pPort>\n    <Cachable>NoCache</Cachable>\n" +
                   (isFloat ? std::string() : std::string("    <Sign>Unsigned</Sign>\n")) +
                   "    <Endianess>LittleEndian</Endianess>\n  </" + reg + ">\n";
        }
        r.RawXml(xml);
    }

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
    r.Command("UserSetLoad", locked, [this] {
        std::lock_guard lock(m_mutex);
        LoadUserSetNoLock(static_cast<int>(m_userSetSelector));
    });
    r.Command("UserSetSave", rw, [this] {
        std::lock_guard lock(m_mutex);
        if (m_userSetSelector == 0)
            Fail(GENICAM_ERR_ACCESS, "The Default user set cannot be overwritten.");
        m_userSets[m_userSetSelector] = std::make_unique<Settings>(*m_settings);
    });
    r.Enumeration(
        "UserSetDefault", rw, {{"Default", 0}, {"UserSet0", 1}, {"UserSet1", 2}},
        [this] {
            std::lock_guard lock(m_mutex);
            return m_userSetDefault;
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            if (v != 0 && !m_userSets[v])
                Fail(GENICAM_ERR_ACCESS, "That user set has not been saved yet.");
            m_userSetDefault = v;
        });

    // -- Transport layer (GigE Vision style) --
    r.Category("TransportLayerControl",
               {"PayloadSize", "TLParamsLocked", "GevSCPSPacketSize", "GevSCPD", "GevCurrentIPAddress",
                "GevCurrentSubnetMask", "GevCurrentDefaultGateway", "GevMACAddress", "GevTimestampTickFrequency",
                "GevHeartbeatTimeout", "GevCCP"});
    r.Integer("PayloadSize", ro, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(PayloadSizeNoLock());
    });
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
        IntLimits{.min = constI(0), .max = constI(1)});
    r.Integer(
        "GevSCPSPacketSize", FeatureOptions{.visibility = "Expert", .unit = "B"}, getI(&Settings::packetSize),
        [this](int64_t v) {
            if (v < 576 || v > 9000 || v % 4 != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "GevSCPSPacketSize takes multiples of 4 from 576 to 9000.");
            std::lock_guard lock(m_mutex);
            m_settings->packetSize = v;
        },
        IntLimits{.min = constI(576), .max = constI(9000), .inc = 4});
    r.Integer("GevSCPD", expert, getI(&Settings::packetDelay), setI(&Settings::packetDelay, 0, 1'000'000),
              IntLimits{.min = constI(0), .max = constI(1'000'000)});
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
    r.Integer("GevMACAddress", FeatureOptions{.access = Access::RO, .representation = "MACAddress"},
              constI(static_cast<int64_t>(GetInfo().macAddress)));
    r.Integer("GevTimestampTickFrequency", roExpert, constI(1'000'000'000));
    r.Integer("GevHeartbeatTimeout", FeatureOptions{.visibility = "Guru", .unit = "ms"}, constI(3000), [](int64_t v) {
        if (v < 500 || v > 60000)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "GevHeartbeatTimeout is out of range.");
    });
    r.Enumeration("GevCCP", roExpert, {{"OpenAccess", 0}, {"ExclusiveAccess", 1}, {"ControlAccess", 2}}, [this] {
        std::lock_guard lock(m_mutex);
        return int64_t{m_open ? 1 : 0};
    });

    m_xml = r.Xml(info.modelName, info.vendorName, "Simulated camera " + m_model.serialNumber);
}

// ---- IDevice ----

DeviceInfo SimCamera::GetInfo() const
{
    DeviceInfo info;
    info.id = m_model.deviceId;
    info.serialNumber = m_model.serialNumber;
    info.vendorName = "Corvex";
    info.modelName = std::string("Corvex Virtual ") + (m_model.color ? "C" : "M") +
                     std::to_string(m_model.sensorWidth) + "x" + std::to_string(m_model.sensorHeight);
    info.version = "1.0";
    info.firmwareVersion = "2.7.0.128";
    info.driverVersion = "2.7.0.128";
    {
        std::lock_guard lock(m_mutex);
        info.userId = m_settings->userId;
        info.ipAddress = m_ipAddress;
        info.subnetMask = m_subnetMask;
        info.gateway = m_gateway;
    }
    info.displayName = info.vendorName + " " + info.modelName + " (" + info.serialNumber + ")";
    info.type = DeviceType_GigEVision;
    info.speed = DeviceCurrentSpeed_SuperSpeed;
    info.linkSpeed = kDefaultThroughput;
    const auto serial = std::stoull(m_model.serialNumber.empty() ? "0" : m_model.serialNumber);
    info.macAddress = 0x0A0B0C000000ull | (serial & 0xFFFFFF);
    return info;
}

void SimCamera::CheckConnected() const
{
    if (!m_connected.load())
        Fail(CORVEX_ERR_NOT_AVAILABLE, "The device " + m_model.serialNumber + " has been removed.");
}

void SimCamera::Open()
{
    CheckConnected();
    std::lock_guard lock(m_mutex);
    if (m_open)
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "The device is already open.");
    m_open = true;
    // Power-on state: the user set chosen as default.
    LoadUserSetNoLock(static_cast<int>(m_userSetDefault));
}

void SimCamera::Close()
{
    StopAcquisition(true);
    std::lock_guard lock(m_mutex);
    m_open = false;
    m_tlParamsLocked = false;
}

bool SimCamera::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool SimCamera::IsConnected() const
{
    return m_connected.load();
}

void SimCamera::ReadPort(uint64_t address, void* buffer, size_t length)
{
    CheckConnected();
    m_registers->Read(address, buffer, length);
}

void SimCamera::WritePort(uint64_t address, const void* buffer, size_t length)
{
    CheckConnected();
    m_registers->Write(address, buffer, length);
}

std::string SimCamera::GetXml() const
{
    return m_xml;
}

uint32_t SimCamera::GetNumStreams() const
{
    return 1;
}

IDataStream& SimCamera::GetStream(uint32_t index)
{
    if (index != 0)
        Fail(CORVEX_ERR_INVALID_INDEX, "The camera has one stream (index 0).");
    return *m_stream;
}

void SimCamera::SetEventSink(IDeviceEventSink* sink)
{
    std::unique_lock lock(m_eventMutex);
    m_eventSink = sink;
    if (sink != nullptr)
        return;
    // As for streams: a call on this thread is the one this is called from.
    const auto self = std::this_thread::get_id();
    m_eventCv.wait(lock,
                   [&] { return std::ranges::all_of(m_eventCallers, [&](std::thread::id id) { return id == self; }); });
}

bool SimCamera::Action(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t)
{
    if (!m_connected.load())
        return false;
    bool fire = false;
    {
        std::lock_guard lock(m_mutex);
        const auto& s = *m_settings;
        if (static_cast<uint32_t>(s.actionDeviceKey) != deviceKey ||
            static_cast<uint32_t>(s.actionGroupKey) != groupKey ||
            (static_cast<uint32_t>(s.actionGroupMask) & groupMask) == 0)
            return false;
        fire = true;
    }
    // Action 0 acts as a trigger source; every selector waiting for it fires.
    for (int selector = 0; selector < 3 && fire; ++selector)
    {
        bool matches;
        {
            std::lock_guard lock(m_mutex);
            const auto& t = m_settings->trigger[selector];
            matches = t.mode == 1 && t.source == kSrcAction0;
        }
        if (matches)
            Trigger(selector, "action");
    }
    return true;
}

uint32_t SimCamera::DiscoverMaxPacketSize()
{
    CheckConnected();
    return 9000;
}

void SimCamera::ForceIP(uint32_t ipAddress, uint32_t subnetMask, uint32_t gateway)
{
    CheckConnected();
    std::lock_guard lock(m_mutex);
    m_ipAddress = ipAddress;
    m_subnetMask = subnetMask;
    m_gateway = gateway;
}

void SimCamera::Disconnect()
{
    m_connected.store(false);
    StopAcquisition(true);
}

// ---- Helpers for direct register access ----

int64_t SimCamera::ReadInt(const std::string& feature)
{
    int64_t value = 0;
    ReadPort(m_registers->AddressOf(feature + "Reg"), &value, 8);
    return value;
}

void SimCamera::WriteInt(const std::string& feature, int64_t value)
{
    WritePort(m_registers->AddressOf(feature + "Reg"), &value, 8);
}

double SimCamera::ReadFloat(const std::string& feature)
{
    double value = 0;
    ReadPort(m_registers->AddressOf(feature + "Reg"), &value, 8);
    return value;
}

void SimCamera::WriteFloat(const std::string& feature, double value)
{
    WritePort(m_registers->AddressOf(feature + "Reg"), &value, 8);
}

void SimCamera::Execute(const std::string& command)
{
    WriteInt(command, 1);
}

size_t SimCamera::PayloadSize() const
{
    std::lock_guard lock(m_mutex);
    return PayloadSizeNoLock();
}

// ---- State rules ----

bool SimCamera::IsLockedNoLock() const
{
    return m_tlParamsLocked || m_acquiring;
}

size_t SimCamera::WidthMaxNoLock() const
{
    const auto& s = *m_settings;
    const auto max = static_cast<int64_t>(m_model.sensorWidth) / (s.binH * s.decH);
    return static_cast<size_t>(max - max % kWidthInc);
}

size_t SimCamera::HeightMaxNoLock() const
{
    const auto& s = *m_settings;
    const auto max = static_cast<int64_t>(m_model.sensorHeight) / (s.binV * s.decV);
    return static_cast<size_t>(max - max % kHeightInc);
}

void SimCamera::ClampGeometryNoLock()
{
    auto& s = *m_settings;
    const auto wmax = static_cast<int64_t>(WidthMaxNoLock());
    const auto hmax = static_cast<int64_t>(HeightMaxNoLock());
    s.width = std::min(s.width, wmax);
    s.height = std::min(s.height, hmax);
    s.offsetX = std::min(s.offsetX, wmax - s.width);
    s.offsetY = std::min(s.offsetY, hmax - s.height);
}

size_t SimCamera::PayloadSizeNoLock() const
{
    const auto& s = *m_settings;
    const auto& fmt = *internal::FindPixelFormatByPfnc(static_cast<uint64_t>(s.pixelFormat));
    size_t size = internal::RowBytes(fmt, static_cast<size_t>(s.width)) * static_cast<size_t>(s.height);
    if (s.chunkModeActive)
    {
        size += 8;  // image trailer
        for (size_t i = 1; i < kNumChunks; ++i)
            if (s.chunkEnable[i])
                size += 16;
    }
    return size;
}

uint64_t SimCamera::NowNoLock() const
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - m_timeBase).count());
}

void SimCamera::ApplyAutoNoLock()
{
    auto& s = *m_settings;
    // The scene averages half of full scale at the reference exposure and 0 dB,
    // so "auto" aims for exactly that brightness.
    if (s.exposureAuto != 0)
    {
        s.exposureTime = std::clamp(kReferenceExposure / std::pow(10.0, s.gain / 20.0), 10.0, 30'000'000.0);
        if (s.exposureAuto == 1)
            s.exposureAuto = 0;
    }
    if (s.gainAuto != 0)
    {
        s.gain = std::clamp(20.0 * std::log10(kReferenceExposure / s.exposureTime), 0.0, 24.0);
        if (s.gainAuto == 1)
            s.gainAuto = 0;
    }
    if (s.balanceWhiteAuto != 0)
    {
        // The scene's red and blue responses relative to green (see the renderer).
        s.balanceRatio = {1.0 / 0.8, 1.0 / 0.6};
        if (s.balanceWhiteAuto == 1)
            s.balanceWhiteAuto = 0;
    }
}

void SimCamera::LoadUserSetNoLock(int set)
{
    if (set < 0 || set > 2 || !m_userSets[set])
        Fail(GENICAM_ERR_ACCESS, "That user set has not been saved yet.");
    if (IsLockedNoLock())
        Fail(GENICAM_ERR_ACCESS, "User sets cannot be loaded while the camera streams.");
    const std::string userId = m_settings->userId;
    *m_settings = *m_userSets[set];
    m_settings->userId = userId;  // the user ID is not part of a user set
    ++m_generation;
}

// ---- Acquisition ----

void SimCamera::StartAcquisition()
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            Fail(CORVEX_ERR_NOT_INITIALIZED, "The device is not open.");
        if (m_acquiring)
            return;
        // Generators that have ended are joined (below, they only have to return);
        // one still finishing a frame is left alone, the new one waits for it.
        for (auto it = m_generators.begin(); it != m_generators.end();)
        {
            if (!it->finished)
            {
                ++it;
                continue;
            }
            ended.push_back(std::move(it->thread));
            it = m_generators.erase(it);
        }
        m_generators.reserve(m_generators.size() + 1);  // a thread once made must not be dropped
        ++m_epoch;
        m_acquiring = true;
        m_pendingTriggers = 0;
        m_acquisitionArmed = false;
        m_nextFrameId = 0;
        m_framesThisAcquisition = 0;
        m_generators.push_back(Generator{std::thread([this, epoch = m_epoch] { GeneratorLoop(epoch); }), m_epoch});
    }
    for (auto& thread : ended)
        thread.join();
}

void SimCamera::StopAcquisition(bool)
{
    // Stop and abort differ only in whether a frame being exposed is finished;
    // frames here are produced atomically, so both end at once. The generator
    // is told to end but not waited for: this runs as a node command, under the
    // node map's lock, which the frame it may be delivering needs. Waiting for
    // frames in delivery is the stream's Stop.
    std::lock_guard lock(m_mutex);
    ++m_epoch;
    m_acquiring = false;
    m_cv.notify_all();
}

void SimCamera::Trigger(int selector, const char*)
{
    uint64_t errorFrame = 0;
    bool report = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_acquiring)
        {
            // A trigger nobody waits for: the camera reports it as an error event.
            report = m_settings->eventNotification[0];
            errorFrame = m_nextFrameId;
        }
        else if (selector == kTrigAcquisitionStart)
            m_acquisitionArmed = true;
        else
            ++m_pendingTriggers;
        m_cv.notify_all();
    }
    if (report)
    {
        uint64_t now;
        {
            std::lock_guard lock(m_mutex);
            now = NowNoLock();
            m_errorCode = 1;
            m_errorFrameId = errorFrame;
            m_errorTimestamp = now;
        }
        SendEvent(kEventErrorId, "EventError", errorFrame, 1, now);
    }
}

void SimCamera::LineEdge(int line, bool rising)
{
    std::vector<int> fired;
    {
        std::lock_guard lock(m_mutex);
        for (int c = 0; c < 2; ++c)
            if (line == 0 && rising && m_settings->counterEventSource[c] == 1)
                ++m_counterValue[c];
        for (int selector = 0; selector < 3; ++selector)
        {
            const auto& t = m_settings->trigger[selector];
            if (t.mode != 1 || t.source != kSrcLine0 + line)
                continue;
            const bool matches = t.activation == kAnyEdge || (t.activation == kRisingEdge && rising) ||
                                 (t.activation == kFallingEdge && !rising) || (t.activation == kLevelHigh && rising) ||
                                 (t.activation == kLevelLow && !rising);
            if (matches)
                fired.push_back(selector);
        }
    }
    for (int selector : fired)
        Trigger(selector, "line");
}

std::unique_ptr<SimCamera::Plan> SimCamera::MakePlanNoLock() const
{
    const auto& s = *m_settings;
    auto plan = std::make_unique<Plan>();
    plan->fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(s.pixelFormat));
    plan->width = static_cast<size_t>(s.width);
    plan->height = static_cast<size_t>(s.height);
    plan->offsetX = static_cast<size_t>(s.offsetX);
    plan->offsetY = static_cast<size_t>(s.offsetY);
    plan->rowBytes = internal::RowBytes(*plan->fmt, plan->width);
    plan->imageSize = plan->rowBytes * plan->height;
    plan->payloadSize = PayloadSizeNoLock();
    plan->reverseY = s.reverseY;
    plan->testPattern = s.testPattern;
    plan->shiftPerFrame = s.testPattern == 1 ? 1 : (s.testPattern == 2 ? 0 : 2);
    plan->chunks = s.chunkModeActive;
    plan->chunkEnable = s.chunkEnable;
    plan->exposure = s.exposureTime;
    plan->gain = s.gain;
    plan->blackLevel = s.blackLevel;
    for (size_t i = 0; i < kNumChunks; ++i)
        plan->chunkLayoutId |= uint64_t{s.chunkModeActive && s.chunkEnable[i]} << i;

    const unsigned bits = plan->fmt->bitsPerComponent;
    const double maxCode = static_cast<double>((1u << bits) - 1);
    const double k = s.exposureTime / kReferenceExposure * std::pow(10.0, s.gain / 20.0);
    const bool bayer = plan->fmt->layout == internal::PixelLayout::Bayer;
    std::vector<uint16_t> values(plan->width);
    plan->rows.resize(kPhases * plan->rowBytes);
    for (int p = 0; p < kPhases; ++p)
    {
        const bool oddRow = (p & 1) != 0;
        for (size_t x = 0; x < plan->width; ++x)
        {
            const size_t sx = plan->offsetX + (s.reverseX ? plan->width - 1 - x : x);
            double v;
            if (s.testPattern == 1)
                v = static_cast<double>((sx + static_cast<size_t>(p)) & 255) / 255.0;
            else if (s.testPattern == 2)
                v = static_cast<double>(x) / static_cast<double>(std::max<size_t>(plan->width - 1, 1));
            else
            {
                // A ramp over 0.1 .. 0.9 of reflectance; red and blue reflect less than green.
                const double reflectance =
                    0.1 + 0.8 * static_cast<double>((sx / 2 + static_cast<size_t>(p)) & 255) / 255.0;
                double channel = 1.0;
                if (bayer)
                {
                    const bool oddCol = (x & 1) != 0;
                    if (!oddRow && !oddCol)
                        channel = 0.8 * s.balanceRatio[0];  // R
                    else if (oddRow && oddCol)
                        channel = 0.6 * s.balanceRatio[1];  // B
                }
                v = s.blackLevel / 100.0 + reflectance * k * channel;
                v = std::clamp(v, 0.0, 1.0);
                if (s.gammaEnable)
                    v = std::pow(v, s.gamma);
                if (s.lutEnable)
                    v = static_cast<double>(s.lut[static_cast<size_t>(std::lround(v * 255.0))]) / 255.0;
            }
            values[x] = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * maxCode));
        }
        PackRow(*plan->fmt, values.data(), values.size(), plan->rows.data() + static_cast<size_t>(p) * plan->rowBytes);
    }
    return plan;
}

void SimCamera::RenderFrame(const Plan& plan, uint64_t frameId, uint64_t timestamp, StreamBuffer& buffer,
                            FrameInfo& info)
{
    std::byte* out = buffer.data;
    for (size_t y = 0; y < plan.height; ++y)
    {
        const size_t phase = (y + plan.offsetY + static_cast<size_t>(plan.shiftPerFrame) * frameId) % kPhases;
        const size_t row = plan.reverseY ? plan.height - 1 - y : y;
        std::memcpy(out + row * plan.rowBytes, plan.rows.data() + phase * plan.rowBytes, plan.rowBytes);
    }
    size_t size = plan.imageSize;
    if (plan.chunks)
    {
        PutBE32(out + size, kChunkImage);
        PutBE32(out + size + 4, static_cast<uint32_t>(plan.imageSize));
        size += 8;
        for (size_t i = 1; i < kNumChunks; ++i)
        {
            if (!plan.chunkEnable[i])
                continue;
            uint64_t word = 0;
            double real = 0;
            bool isReal = false;
            switch (kChunks[i].id)
            {
            case kChunkFrameID: word = frameId; break;
            case kChunkTimestamp: word = timestamp; break;
            case kChunkWidth: word = plan.width; break;
            case kChunkHeight: word = plan.height; break;
            case kChunkOffsetX: word = plan.offsetX; break;
            case kChunkOffsetY: word = plan.offsetY; break;
            case kChunkPixelFormat: word = plan.fmt->pfnc; break;
            case kChunkExposureTime: real = plan.exposure, isReal = true; break;
            case kChunkGain: real = plan.gain, isReal = true; break;
            case kChunkBlackLevel: real = plan.blackLevel, isReal = true; break;
            default: break;
            }
            if (isReal)
                std::memcpy(out + size, &real, 8);
            else
                std::memcpy(out + size, &word, 8);
            PutBE32(out + size + 8, kChunks[i].id);
            PutBE32(out + size + 12, 8);
            size += 16;
        }
    }
    info.frameId = frameId;
    info.timestamp = timestamp;
    info.width = plan.width;
    info.height = plan.height;
    info.offsetX = plan.offsetX;
    info.offsetY = plan.offsetY;
    info.paddingX = 0;
    info.pixelFormat = plan.fmt->pfnc;
    info.pixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    info.payloadType = plan.chunks ? PAYLOAD_TYPE_EXTENDED_CHUNK : PAYLOAD_TYPE_IMAGE;
    info.imageSize = plan.imageSize;
    info.validPayloadSize = size;
    info.status = IMAGE_NO_ERROR;
    info.chunkLayoutId = plan.chunkLayoutId;
}

void SimCamera::SendEvent(uint64_t id, const char* name, uint64_t frameId, uint64_t extra, uint64_t timestamp)
{
    IDeviceEventSink* sink;
    {
        std::lock_guard lock(m_eventMutex);
        if (m_eventSink == nullptr)
            return;
        sink = m_eventSink;
        m_eventCallers.push_back(std::this_thread::get_id());
    }
    DeviceEvent event;
    event.id = id;
    event.name = name;
    event.timestamp = timestamp;
    // Payload: frame ID first (so it reads as DeviceEventExposureEndData), then
    // the timestamp, then an event-specific word (the error code).
    event.payload.resize(id == kEventErrorId ? 24 : 16);
    std::memcpy(event.payload.data(), &frameId, 8);
    std::memcpy(event.payload.data() + 8, &timestamp, 8);
    if (id == kEventErrorId)
        std::memcpy(event.payload.data() + 16, &extra, 8);
    try
    {
        sink->OnDeviceEvent(event);
    }
    catch (...)
    {
        // A failing consumer must not stop the camera.
    }
    std::lock_guard lock(m_eventMutex);
    m_eventCallers.erase(std::ranges::find(m_eventCallers, std::this_thread::get_id()));
    m_eventCv.notify_all();
}

void SimCamera::GeneratorLoop(uint64_t epoch)
{
    auto stopping = [&] { return m_epoch != epoch; };
    // Declared first so it runs last: once finished is set, the thread only returns.
    struct Finish
    {
        SimCamera& camera;
        uint64_t epoch;
        ~Finish()
        {
            std::lock_guard lock(camera.m_mutex);
            const auto self = std::ranges::find(camera.m_generators, epoch, &Generator::epoch);
            if (self != camera.m_generators.end())
                self->finished = true;
            camera.m_cv.notify_all();
        }
    } finish{*this, epoch};
    {
        // Frames of one acquisition never overlap those of the one before: a
        // generator still delivering its last frame goes first.
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] {
            return stopping() || std::ranges::none_of(m_generators, [&](const Generator& other) {
                       return other.epoch < epoch && !other.finished;
                   });
        });
    }
    std::unique_ptr<Plan> plan;
    uint64_t planGeneration = 0;
    auto nextFrame = Clock::now();
    for (;;)
    {
        uint64_t frameId;
        uint64_t timestamp;
        double delayUs = 0;
        bool exposureEndEvent;
        bool lastFrame = false;
        {
            std::unique_lock lock(m_mutex);
            auto& s = *m_settings;
            // AcquisitionStart trigger: wait once for it.
            if (s.trigger[kTrigAcquisitionStart].mode == 1 && !m_acquisitionArmed)
            {
                m_cv.wait(lock, [&] {
                    return stopping() || m_acquisitionArmed || s.trigger[kTrigAcquisitionStart].mode != 1;
                });
            }
            const bool triggered = s.trigger[kTrigFrameStart].mode == 1 || s.trigger[kTrigFrameBurstStart].mode == 1;
            if (triggered)
            {
                m_cv.wait(lock, [&] {
                    return stopping() || m_pendingTriggers > 0 ||
                           (s.trigger[kTrigFrameStart].mode != 1 && s.trigger[kTrigFrameBurstStart].mode != 1);
                });
                // A trigger seen after a stop may belong to the next acquisition.
                if (stopping())
                    break;
                if (m_pendingTriggers > 0)
                {
                    --m_pendingTriggers;
                    const int sel = s.trigger[kTrigFrameStart].mode == 1 ? kTrigFrameStart : kTrigFrameBurstStart;
                    delayUs = s.trigger[sel].delay;
                }
                nextFrame = Clock::now();
            }
            else if (s.frameRateEnable)
            {
                const double rate = std::min(s.frameRate, 1e6 / s.exposureTime);
                const auto period =
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
                m_cv.wait_until(lock, nextFrame, stopping);
                const auto now = Clock::now();
                nextFrame = std::max(nextFrame + period, now - period);
            }
            if (stopping())
                break;
            if (s.exposureAuto == 2 || s.gainAuto == 2 || s.balanceWhiteAuto == 2)
                ApplyAutoNoLock();
            if (!plan || planGeneration != m_generation)
            {
                plan = MakePlanNoLock();
                planGeneration = m_generation;
            }
            frameId = m_nextFrameId++;
            ++m_framesThisAcquisition;
            for (int c = 0; c < 2; ++c)
                if (s.counterEventSource[c] == 2 || s.counterEventSource[c] == 3)
                    ++m_counterValue[c];
            exposureEndEvent = s.eventNotification[1];
            if ((s.acquisitionMode == 1 && m_framesThisAcquisition >= 1) ||
                (s.acquisitionMode == 2 && m_framesThisAcquisition >= static_cast<uint64_t>(s.frameCount)))
                lastFrame = true;
        }
        if (delayUs > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(delayUs));
        {
            std::lock_guard lock(m_mutex);
            if (stopping())
                break;
            timestamp = NowNoLock();
            if (exposureEndEvent)
            {
                m_exposureEndFrameId = frameId;
                m_exposureEndTimestamp = timestamp;
            }
        }
        if (exposureEndEvent)
            SendEvent(kEventExposureEndId, "EventExposureEnd", frameId, 0, timestamp);

        IStreamSink* sink;
        {
            // Checked together with taking the sink: once a stop has returned,
            // only a frame already in delivery may still arrive.
            std::lock_guard lock(m_mutex);
            if (stopping())
                break;
            sink = m_stream->Enter();
        }
        const bool attached = sink != nullptr;
        bool delivered = false;
        if (attached)
        {
            struct Leave
            {
                Stream& stream;
                ~Leave() { stream.Leave(); }
            } leave{*m_stream};
            if (StreamBuffer* buffer = sink->AcquireBuffer(plan->payloadSize))
            {
                FrameInfo info;
                RenderFrame(*plan, frameId, timestamp, *buffer, info);
                sink->Deliver(*buffer, info);
                delivered = true;
            }
            else
                sink->FrameLost();
        }
        if (!delivered)
        {
            // Nowhere to put the frame: do not spin while the host catches up.
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::microseconds(attached ? 100 : 1000), stopping);
        }
        if (lastFrame)
        {
            std::lock_guard lock(m_mutex);
            if (!stopping())
                m_acquiring = false;
            break;
        }
    }
}

}  // namespace Corvex::transport::sim
