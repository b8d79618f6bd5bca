// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"
#include "transport/sim/features/FileAccess.h"

#include "Internal.h"
#include "image/PixelFormatTable.h"
#include "image/convert/LosslessCodec.h"
#include "transport/sim/SceneRenderer.h"

#include <cxxabi.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Corvex::transport::sim
{

namespace
{

// Chunk trailers are big-endian whatever the host is, so the bytes are made by shifts and not by a
// memcpy: 0x12345678 is written as 12 34 56 78.
void PutBE32(std::byte* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::byte>(value >> (24 - 8 * i));
}

// Packs component values (already scaled to the format's bits) into a row.
void PackRow(const internal::PixelFormatInfo& fmt, const uint16_t* values, size_t count, std::byte* out)
{
    // Unpacked formats by their container size (RGB8 has three 8-bit components); packed ones by the bit stream.
    switch (fmt.packing == internal::Packing::None ? fmt.bitsPerPixel / fmt.channels : fmt.bitsPerPixel)
    {
    case 8:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<std::byte>(values[i]);
        return;
    case 16:
        for (size_t i = 0; i < count; ++i)
        {
            // Low byte first by explicit shifts, so the row has the same bytes on a host of either
            // byte order. The value 0x0ABC becomes BC 0A.
            out[2 * i] = static_cast<std::byte>(values[i] & 0xFF);
            out[2 * i + 1] = static_cast<std::byte>(values[i] >> 8);
        }
        return;
    default: {
        // PFNC "p" formats: components packed LSB first into a little-endian bit stream.
        const unsigned bits = fmt.bitsPerPixel;
        // The loop below only sets bits with |=, so stale bits in the row have to be cleared
        // first. The size is rounded up to whole bytes: 3 values of 12 bits are 36 bits, so 5
        // bytes are cleared.
        std::memset(out, 0, (count * bits + 7) / 8);
        // bitPos is the first bit of the current value. With 12-bit values, the second one starts
        // at bit 12, which is bit 4 of byte 1: its low 4 bits fill the upper half of that byte and
        // the other 8 fill byte 2.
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

// How the camera codes a frame in ImageCompressionMode Lossless: 16-bit
// containers as 16-bit samples, everything else as bytes; each sample is
// predicted from the nearest one of the same colour (the previous pixel's for
// RGB; packed formats: the bytes of the next whole pixel pair or quad); up to
// 16 strips.
internal::LosslessLayout CompressionLayout(const internal::PixelFormatInfo& fmt, size_t width, size_t height)
{
    // PayloadSizeNoLock takes the buffer bound from this layout and MakePlanNoLock hands the same
    // layout to the encoder. Both must keep using this one function, or a coded frame could
    // outgrow the buffer sized for it.
    internal::LosslessLayout layout;
    layout.rowBytes = internal::RowBytes(fmt, width);
    layout.rows = height;
    const bool bayer = fmt.layout == internal::PixelLayout::Bayer;
    if (fmt.packing == internal::Packing::None)
    {
        layout.sampleBytes = fmt.bitsPerPixel / fmt.channels == 16 ? 2 : 1;
        // Counted in samples: on a Bayer row the nearest site of the same colour is two away,
        // while an RGB pixel repeats its colours after as many samples as it has channels.
        layout.distance = bayer ? 2 : fmt.channels;
    }
    else
        layout.distance = fmt.bitsPerPixel == 12 ? 3 : 5;
    // One strip per 32 rows within the limits: 1080 rows give 33, cut to 16; 200 rows give 6;
    // fewer than 32 rows give 0, raised to 1 so that there is always a strip to code.
    layout.strips = static_cast<unsigned>(std::clamp<size_t>(height / 32, 1, 16));
    return layout;
}

}  // namespace

// Precomputed rendering for one set of settings.
struct SimCamera::Plan
{
    const internal::PixelFormatInfo* fmt = nullptr;
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0, rowBytes = 0;
    // imageSize is the size of the uncoded pixels. payloadSize is what the generator asks the sink
    // for: it includes the chunk trailers and, for a compressed frame, the worst-case bound
    // instead of the actual coded size.
    size_t imageSize = 0, payloadSize = 0;
    bool reverseY = false;
    int64_t testPattern = 0;
    // How many rows the test pattern moves from one frame to the next; 0 keeps it still.
    // RenderFrame multiplies it by the frame ID.
    int shiftPerFrame = 2;
    std::unique_ptr<SceneRenderer> scene;  // TestPattern Off
    std::vector<std::byte> rows;           // the test patterns: kPhases rows of rowBytes
    bool compressed = false;               // ImageCompressionMode Lossless
    internal::LosslessLayout codec;
    mutable std::vector<std::byte> raw;  // the frame before coding; used by the generator thread only
    bool chunks = false;
    std::array<bool, kNumChunks> chunkEnable{};
    // Copied with the rest of the settings, so the chunk values describe the settings the pixels
    // were rendered with, even if a feature is written while the frame is being made.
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
    // Takes the camera's mutex without holding the stream's. GeneratorLoop locks the two in the
    // order camera, then stream, so no method here may call into the camera while it holds its own
    // m_mutex.
    size_t GetPayloadSize() const override { return m_camera.PayloadSize(); }

    void Start(IStreamSink& sink) override
    {
        std::lock_guard lock(m_mutex);
        m_sink = &sink;
    }

    void Stop() override
    {
        std::unique_lock lock(m_mutex);
        // Cleared before the wait, so Enter hands out no sink from here on and m_callers can only
        // shrink. When Stop returns, no other thread is using the sink; a delivery on the calling
        // thread may still be under way.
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
        // Registered under the same lock that reads m_sink, so Stop either sees this caller or has
        // already cleared the sink. Every non-null result must be matched by one Leave on the same
        // thread, or Stop waits for ever.
        if (m_sink != nullptr)
            m_callers.push_back(std::this_thread::get_id());
        return m_sink;
    }

    void Leave()
    {
        std::lock_guard lock(m_mutex);
        // Removes a single entry, since a thread may be listed once per nested call. The entry
        // must exist: erasing the end iterator is undefined, so Leave must not follow an Enter
        // that returned null.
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
    // The order matters here: the defaults that depend on the model are filled in first, then the
    // whole record is copied as user set 0. A default added after that copy would be lost as soon
    // as set 0 is loaded.
    auto& s = *m_settings;
    s.width = static_cast<int64_t>(m_model.sensorWidth);
    s.height = static_cast<int64_t>(m_model.sensorHeight);
    s.pixelFormat = m_model.color ? 0x01080009 /* BayerRG8 */ : 0x01080001 /* Mono8 */;
    // An identity table, so switching the LUT on before anything is written to it leaves the image
    // as it was.
    for (size_t i = 0; i < s.lut.size(); ++i)
        s.lut[i] = static_cast<int64_t>(i);
    s.chunkEnable[0] = true;  // the image is always part of a chunk payload
    m_userSets[0] = std::make_unique<Settings>(s);
    // 169.254.x.y from the serial number: unique per camera, link-local like a fresh GigE device.
    const auto serial = std::stoull(m_model.serialNumber.empty() ? "0" : m_model.serialNumber);
    // The remainder plus one lies in 1 to 0xFFFE, so the host part is never all zeros or all ones.
    // Serial 1000 gives 0x03E9, and serial 65534 wraps round to 1. The serial number has to start
    // with digits, because std::stoull throws on other text.
    m_ipAddress = 0xA9FE0000u | static_cast<uint32_t>(serial % 0xFFFE + 1);
    m_stream = std::make_unique<Stream>(*this, m_model.deviceId + "-Stream0");
    BuildRegisters();
}

SimCamera::~SimCamera()
{
    std::vector<Generator> generators;
    {
        std::lock_guard lock(m_mutex);
        // Changing the epoch is what tells every running generator to end. The threads are moved
        // out and joined after the lock is released, because each one needs m_mutex to notice the
        // change and to run its Finish; joining them under the lock would deadlock.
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

void SimCamera::AddInteger(RegisterMap& r, const std::string& name, const FeatureOptions& options,
                           const Setting<int64_t>& setting)
{
    r.Integer(name, options, Getter(setting.field), Setter(setting),
              IntLimits{.min = ConstantInt(setting.min), .max = ConstantInt(setting.max)});
}

void SimCamera::AddFloat(RegisterMap& r, const std::string& name, const FeatureOptions& options,
                         const Setting<double>& setting)
{
    // Copied into locals because the limit functions are kept by the register map, while setting
    // only refers to the caller's argument.
    const double min = setting.min;
    const double max = setting.max;
    r.Float(name, options, Getter(setting.field), Setter(setting),
            FloatLimits{.min = [min] { return min; }, .max = [max] { return max; }});
}

void SimCamera::AddBoolean(RegisterMap& r, const std::string& name, const FeatureOptions& options,
                           bool Settings::*field)
{
    r.Boolean(name, options, Getter(field), Setter(Setting<bool>{field}));
}

void SimCamera::BuildRegisters()
{
    // The predicate takes m_mutex itself and then asks the NoLock form, so the register map must
    // be free to call it from a thread that does not hold the mutex.
    m_registers = std::make_unique<RegisterMap>("Device", 0x10000, [this] {
        std::lock_guard lock(m_mutex);
        return IsLockedNoLock();
    });
    RegisterMap& r = *m_registers;
    // One category per feature group, each group built by its own Add...Control (features/).
    r.Category("Root", {"DeviceControl", "ImageFormatControl", "AcquisitionControl", "AnalogControl", "LUTControl",
                        "DigitalIOControl", "CounterAndTimerControl", "ActionControl", "EventControl",
                        "ChunkDataControl", "UserSetControl", "TransportLayerControl", "FileAccessControl"});
    AddDeviceControl(r);
    AddImageFormatControl(r);
    AddAcquisitionControl(r);
    AddAnalogControl(r);
    AddDigitalIOControl(r);
    AddEventControl(r);
    AddChunkDataControl(r);
    AddUserSetControl(r);
    AddTransportLayerControl(r);
    AddFileAccessControl(r);

    const auto info = GetInfo();
    // Built last, once every group has added its registers, and then kept as a string: GetXml
    // returns this text, so a feature added later would not show up in it.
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
    info.driverVersion = "2.7.0.128";
    {
        // Only the fields that can change while the camera is in use are read under the lock.
        // Callers must not hold m_mutex, which also goes for BuildRegisters when it calls this
        // during construction.
        std::lock_guard lock(m_mutex);
        info.userId = m_settings->userId;
        info.ipAddress = m_ipAddress;
        info.subnetMask = m_subnetMask;
        info.gateway = m_gateway;
        info.firmwareVersion = m_firmwareVersion;
    }
    info.displayName = info.vendorName + " " + info.modelName + " (" + info.serialNumber + ")";
    info.type = DeviceType_GigEVision;
    info.speed = DeviceCurrentSpeed_SuperSpeed;
    info.linkSpeed = kDefaultThroughput;
    const auto serial = std::stoull(m_model.serialNumber.empty() ? "0" : m_model.serialNumber);
    // The low 24 bits of the serial number fill the last three bytes: serial 1000 gives 0x0003E8
    // there. Larger serials wrap, so 16777217 ends in 1.
    info.macAddress = 0x0A0B0C000000ull | (serial & 0xFFFFFF);
    return info;
}

void SimCamera::CheckConnected() const
{
    // Fail does not return, so callers can treat the code after this check as running on a
    // connected device.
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
    // Called before the lock is taken because StopAcquisition locks m_mutex itself. It does not
    // wait for a frame in delivery; that is the job of the stream's Stop.
    StopAcquisition(true);
    std::lock_guard lock(m_mutex);
    m_open = false;
    // This flag alone makes IsLockedNoLock true. Left set, it would make the next Open fail when
    // it loads the default user set.
    m_tlParamsLocked = false;
    m_files->CloseAll();  // a transfer left open is abandoned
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
    // Setting a new sink returns at once, so a call into the old one may still be running. Before
    // a sink is destroyed, pass null: only then does this wait until the other threads have left
    // it.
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
        // Both keys must be equal, but the masks need only one bit in common: a camera mask of 6
        // accepts a request mask of 3 (6 & 3 = 2), and a camera mask of 4 refuses it.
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
            // The lock is held just for the comparison, because Trigger locks m_mutex itself. The
            // result is true for matching keys even when no selector is set to this source.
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
    CancelFirmwareReset();  // an unplugged camera does not come back by itself
    // Set before the stop, so port access from other threads is refused from here on. m_open is
    // left alone: Close does not check the connection and can still be called afterwards.
    m_connected.store(false);
    StopAcquisition(true);
}

// ---- Helpers for direct register access ----

int64_t SimCamera::ReadInt(const std::string& feature)
{
    int64_t value = 0;
    // Values are registered under the feature's name with "Reg" appended and are 8 bytes wide.
    // Going through ReadPort keeps the connection check in force.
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
    // A command is an integer register, and writing 1 to it runs the command.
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
    // Binning and decimation both shrink the image, so their product divides the sensor size;
    // neither may be zero. The result is rounded down to the increment: 1000 sensor pixels at
    // factor 3 give 333, which an increment of 4 would turn into 332.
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
    // The size is limited before the offsets, whose limits depend on it. With a maximum of 640,
    // width 1000 at offset 100 becomes 640 at 0, and width 600 at offset 100 keeps its width and
    // moves to offset 40.
    s.width = std::min(s.width, wmax);
    s.height = std::min(s.height, hmax);
    s.offsetX = std::min(s.offsetX, wmax - s.width);
    s.offsetY = std::min(s.offsetY, hmax - s.height);
}

size_t SimCamera::PayloadSizeNoLock() const
{
    const auto& s = *m_settings;
    // The pointer is used without a check, so pixelFormat may only ever hold a code that the
    // format table knows.
    const auto& fmt = *internal::FindPixelFormatByPfnc(static_cast<uint64_t>(s.pixelFormat));
    const auto width = static_cast<size_t>(s.width);
    const auto height = static_cast<size_t>(s.height);
    // A compressed frame is never larger than the bound: the host's buffers take the worst case.
    size_t size = s.compressionMode == 1 ? internal::LosslessBound(CompressionLayout(fmt, width, height))
                                         : internal::RowBytes(fmt, width) * height;
    if (s.chunkModeActive)
    {
        // Has to agree with what RenderFrame writes, since the generator asks for a buffer of this
        // size. The image adds an 8-byte trailer, every other enabled chunk its value and a
        // trailer. For example, 307200 image bytes and two 8-byte chunks need 307200 + 8 + 2 * 16
        // = 307240 bytes.
        size += 8;  // image trailer
        for (size_t i = 1; i < kNumChunks; ++i)
            if (s.chunkEnable[i])
                size += ChunkValueCapacity(kChunks[i].id) + 8;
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
        // The exposure makes up for the gain: 20 dB is a factor of 10, so a tenth of the reference
        // exposure gives the same brightness. The limits are in microseconds. Mode 1 adjusts once
        // and then switches itself off; any other non-zero mode stays on.
        s.exposureTime = std::clamp(kReferenceExposure / std::pow(10.0, s.gain / 20.0), 10.0, 30'000'000.0);
        if (s.exposureAuto == 1)
            s.exposureAuto = 0;
    }
    if (s.gainAuto != 0)
    {
        // The inverse of the formula above. When both are automatic, exposure has just been
        // matched to the current gain, so this gives the same gain back unless a limit was hit,
        // and the two do not chase each other.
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
    // Saved first because the assignment below replaces the whole record, user ID included.
    const std::string userId = m_settings->userId;
    *m_settings = *m_userSets[set];
    m_settings->userId = userId;  // the user ID is not part of a user set
    // The generator compares this number with the one its plan was built from, and rebuilds the
    // plan when they differ. Settings replaced without the increment would not reach the images of
    // a running acquisition.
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
            // A generator may still be inside a host callback. Joining it here would block the
            // start for as long as that callback takes, so it stays in the list.
            if (!it->finished)
            {
                ++it;
                continue;
            }
            ended.push_back(std::move(it->thread));
            it = m_generators.erase(it);
        }
        m_generators.reserve(m_generators.size() + 1);  // a thread once made must not be dropped
        // The new epoch also outdates any older generator. The resets below belong to the same
        // locked step: triggers left from the last acquisition are dropped, and frame IDs begin at
        // 0 again.
        ++m_epoch;
        m_acquiring = true;
        m_pendingTriggers = 0;
        m_acquisitionArmed = false;
        m_nextFrameId = 0;
        m_framesThisAcquisition = 0;
        // The thread captures its own epoch by value and first has to take m_mutex, which is held
        // here. It therefore cannot look through m_generators before its entry is in the list.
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
    // The epoch ends the generator, and m_acquiring unlocks the settings and allows a new start.
    // The notification wakes a generator that is waiting for a trigger or for its next frame time,
    // so it ends without waiting that out.
    ++m_epoch;
    m_acquiring = false;
    m_cv.notify_all();
}

void SimCamera::Trigger(int selector, const char*)
{
    uint64_t errorFrame = 0;
    bool report = false;
    {
        // While acquiring, AcquisitionStart only sets a flag, so repeated triggers have no further
        // effect. The other selectors share one counter, so triggers that arrive faster than
        // frames are queued and each yields a frame.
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
            // Stored before the event goes out, so a handler that reads the error features finds
            // the values of this event. SendEvent itself runs without m_mutex, because the handler
            // may call back into the camera.
            m_errorCode = 1;
            m_errorFrameId = errorFrame;
            m_errorTimestamp = now;
        }
        SendEvent(kEventErrorId, "EventError", errorFrame, 1, now);
    }
}

void SimCamera::LineEdge(int line, bool rising)
{
    // Matches are collected under the lock and fired after it is released, since Trigger locks
    // m_mutex itself.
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
            // The level modes act on the edge that leads into the level: LevelHigh fires once on a
            // rising edge and does not repeat while the line stays high.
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

std::unique_ptr<SimCamera::Plan> SimCamera::MakePlanNoLock(const Plan* previous) const
{
    // Copies whatever a frame needs out of the settings, so that RenderFrame can work without the
    // lock. A setting changed afterwards takes effect with the next plan.
    const auto& s = *m_settings;
    auto plan = std::make_unique<Plan>();
    plan->fmt = internal::FindPixelFormatByPfnc(static_cast<uint64_t>(s.pixelFormat));
    plan->width = static_cast<size_t>(s.width);
    plan->height = static_cast<size_t>(s.height);
    plan->offsetX = static_cast<size_t>(s.offsetX);
    plan->offsetY = static_cast<size_t>(s.offsetY);
    plan->rowBytes = internal::RowBytes(*plan->fmt, plan->width);
    plan->imageSize = plan->rowBytes * plan->height;
    plan->compressed = s.compressionMode == 1;
    if (plan->compressed)
    {
        plan->codec = CompressionLayout(*plan->fmt, plan->width, plan->height);
        plan->raw.resize(plan->imageSize);
    }
    plan->payloadSize = PayloadSizeNoLock();
    plan->reverseY = s.reverseY;
    plan->testPattern = s.testPattern;
    // Pattern 1 moves one row per frame, pattern 2 stands still and any other pattern moves two
    // rows.
    plan->shiftPerFrame = s.testPattern == 1 ? 1 : (s.testPattern == 2 ? 0 : 2);
    plan->chunks = s.chunkModeActive;
    plan->chunkEnable = s.chunkEnable;
    plan->exposure = s.exposureTime;
    plan->gain = s.gain;
    plan->blackLevel = s.blackLevel;
    // Bit i stands for chunk i, so images 0 and 2 enabled give 1 + 4 = 5. The ID is 0 when chunk
    // mode is off, and two frames have the same ID only if they carry the same chunks.
    for (size_t i = 0; i < kNumChunks; ++i)
        plan->chunkLayoutId |= uint64_t{s.chunkModeActive && s.chunkEnable[i]} << i;

    if (s.testPattern == 0)
    {
        SceneSettings scene;
        scene.format = plan->fmt;
        scene.sensorWidth = m_model.sensorWidth;
        scene.sensorHeight = m_model.sensorHeight;
        scene.width = plan->width;
        scene.height = plan->height;
        scene.offsetX = plan->offsetX;
        scene.offsetY = plan->offsetY;
        scene.scaleX = static_cast<size_t>(s.binH * s.decH);
        scene.scaleY = static_cast<size_t>(s.binV * s.decV);
        scene.reverseX = s.reverseX;
        scene.reverseY = s.reverseY;
        scene.relativeExposure = s.exposureTime / kReferenceExposure;
        scene.gainDb = s.gain;
        scene.blackLevelPercent = s.blackLevel;
        scene.balanceRatio = s.balanceRatio;
        scene.gamma = s.gamma;
        scene.gammaEnable = s.gammaEnable;
        // Points into the live settings. That is allowed because the renderer reads the table only
        // in its constructor, which runs under the caller's lock, and then clears its own pointer.
        scene.lut = s.lutEnable ? &s.lut : nullptr;
        scene.seed = std::stoull(m_model.serialNumber.empty() ? "0" : m_model.serialNumber);
        // The previous plan's renderer is passed on so that its scene layout can be reused when
        // the geometry is unchanged; a change of gain or exposure then only recomputes signal and
        // noise. It is null after a test pattern, and the scene is then built anew.
        plan->scene = std::make_unique<SceneRenderer>(scene, previous != nullptr ? previous->scene.get() : nullptr);
        return plan;
    }

    // The test patterns: a ramp moving one pixel per frame, or a fixed one.
    const double maxCode = static_cast<double>((1u << plan->fmt->bitsPerComponent) - 1);
    // Grey: every component of an RGB pixel takes the pixel's value.
    const size_t channels = plan->fmt->channels;
    std::vector<uint16_t> values(plan->width * channels);
    // All phases are rendered in advance, so a frame of a test pattern is only a series of row
    // copies in RenderFrame.
    plan->rows.resize(kPhases * plan->rowBytes);
    for (int p = 0; p < kPhases; ++p)
    {
        for (size_t x = 0; x < plan->width; ++x)
        {
            const size_t sx = plan->offsetX + (s.reverseX ? plan->width - 1 - x : x);
            // Pattern 1 repeats every 256 sensor pixels, shifted by the phase: position 250 in
            // phase 10 gives 260 & 255 = 4, so 4/255 of full scale. The others rise once from 0 to
            // 1 across the image, the same in every phase; the max avoids a division by zero for
            // an image one pixel wide.
            const double v = s.testPattern == 1
                                 ? static_cast<double>((sx + static_cast<size_t>(p)) & 255) / 255.0
                                 : static_cast<double>(x) / static_cast<double>(std::max<size_t>(plan->width - 1, 1));
            std::fill_n(values.begin() + static_cast<ptrdiff_t>(x * channels), channels,
                        static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * maxCode)));
        }
        PackRow(*plan->fmt, values.data(), values.size(), plan->rows.data() + static_cast<size_t>(p) * plan->rowBytes);
    }
    return plan;
}

void SimCamera::RenderFrame(const Plan& plan, uint64_t frameId, uint64_t timestamp, StreamBuffer& buffer,
                            FrameInfo& info)
{
    std::byte* out = buffer.data;
    // A compressed frame is first rendered into the plan's own memory and then coded into the
    // buffer. An uncompressed one is written straight to the buffer, which must hold at least
    // plan.payloadSize bytes.
    std::byte* pixels = plan.compressed ? plan.raw.data() : out;
    if (plan.scene)
        plan.scene->Render(frameId, pixels);
    for (size_t y = 0; y < plan.height && !plan.scene; ++y)
    {
        // Adding offsetY ties the pattern to the sensor, so a region of interest shows a crop of
        // it. At shift 1, row 10 with offset 4 uses phase 17 in frame 3, as does row 9 in frame 4:
        // the pattern moves up one row per frame.
        const size_t phase = (y + plan.offsetY + static_cast<size_t>(plan.shiftPerFrame) * frameId) % kPhases;
        const size_t row = plan.reverseY ? plan.height - 1 - y : y;
        std::memcpy(pixels + row * plan.rowBytes, plan.rows.data() + phase * plan.rowBytes, plan.rowBytes);
    }
    const size_t imageSize = plan.compressed ? internal::EncodeLossless(plan.codec, pixels, out) : plan.imageSize;
    size_t size = imageSize;
    if (plan.chunks)
    {
        // Each chunk is its data followed by an ID and a length, so a reader starts at the end of
        // the valid payload and walks back. With an image of 1000 bytes, its trailer fills bytes
        // 1000 to 1007 and the next chunk's value starts at 1008.
        PutBE32(out + size, kChunkImage);
        PutBE32(out + size + 4, static_cast<uint32_t>(imageSize));
        size += 8;
        // Computed at most once per frame and only when an inference chunk is enabled, so all of
        // these chunks describe the same result. The test below relies on inference IDs being no
        // smaller than kChunkInferenceFrameId; a smaller one would find this empty when its value
        // is read.
        std::optional<SimInference> inference;
        for (size_t i = 1; i < kNumChunks; ++i)
        {
            if (!plan.chunkEnable[i])
                continue;
            const uint32_t id = kChunks[i].id;
            if (id >= kChunkInferenceFrameId && !inference)
                inference = InferFrame(frameId, plan.width, plan.height);
            if (id == kChunkInferenceBoundingBoxResult)
            {
                // The one chunk of variable length. Its size must stay within the
                // ChunkValueCapacity that PayloadSizeNoLock counted for it, or the write would run
                // past the buffer.
                std::memcpy(out + size, inference->boxes.data(), inference->boxes.size());
                size += inference->boxes.size();
                PutBE32(out + size, id);
                PutBE32(out + size + 4, static_cast<uint32_t>(inference->boxes.size()));
                size += 8;
                continue;
            }
            // Every other value takes 8 bytes in the host's byte order, as an integer or a double,
            // while its trailer is big-endian. A chunk without a case of its own is sent as zero,
            // which keeps the trailers in step.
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
            case kChunkInferenceFrameId: word = frameId; break;
            case kChunkInferenceResult: word = static_cast<uint64_t>(inference->result); break;
            case kChunkInferenceConfidence: real = inference->confidence, isReal = true; break;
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
    if (plan.compressed)
        info.payloadType = plan.chunks ? PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED : PAYLOAD_TYPE_LOSSLESS_COMPRESSED;
    else
        info.payloadType = plan.chunks ? PAYLOAD_TYPE_EXTENDED_CHUNK : PAYLOAD_TYPE_IMAGE;
    // For a compressed frame this is the coded length, not the size of the pixels.
    // validPayloadSize also covers the chunks and marks the end from which they are parsed.
    info.imageSize = imageSize;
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
        // The sink is called without the mutex, so a handler may itself call SetEventSink. The
        // entry in m_eventCallers takes the place of the lock: it keeps SetEventSink(nullptr) on
        // another thread waiting until the call is over.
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
    catch (abi::__forced_unwind&)
    {
        // The thread is being ended (a host interpreter exiting inside a
        // handler): whoever waits for this caller must not wait for ever.
        std::lock_guard lock(m_eventMutex);
        m_eventCallers.erase(std::ranges::find(m_eventCallers, std::this_thread::get_id()));
        m_eventCv.notify_all();
        // A forced unwind has to go on; the C++ runtime ends the process if a handler swallows it.
        // That is why it is caught ahead of the catch-all below.
        throw;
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
    // Reads m_epoch, so it may be called only with m_mutex held. The wait predicates fulfil this,
    // because a condition variable evaluates them under the lock.
    auto stopping = [&] { return m_epoch != epoch; };
    // Declared first so it runs last: once finished is set, the thread only returns.
    struct Finish
    {
        SimCamera& camera;
        uint64_t epoch;
        ~Finish()
        {
            std::lock_guard lock(camera.m_mutex);
            // Looked up by epoch because entries move when others are erased. There is none left
            // once the destructor has taken the list over, hence the test.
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
        // Only older epochs count, so two generators never wait for each other. After a stop the
        // wait ends early, and the loop below leaves before it makes a frame.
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
                // The flag stays set until the next StartAcquisition, so the wait happens once per
                // acquisition. Switching the trigger off also ends it. A stop is not handled here
                // but by the checks further down.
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
                    // One trigger is used up per frame. FrameStart takes precedence when both
                    // modes are on, so its delay applies. If the wait ended because the triggers
                    // were switched off, nothing is pending and the frame is made without a delay.
                    --m_pendingTriggers;
                    const int sel = s.trigger[kTrigFrameStart].mode == 1 ? kTrigFrameStart : kTrigFrameBurstStart;
                    delayUs = s.trigger[sel].delay;
                }
                // Restarts the schedule, so that a later change to free running does not try to
                // make up for the time spent waiting for triggers.
                nextFrame = Clock::now();
            }
            else if (s.frameRateEnable)
            {
                // A frame cannot be shorter than its exposure, which is in microseconds: 20000
                // limits a requested rate of 100 to 1e6 / 20000 = 50 frames per second, a period
                // of 20 ms.
                const double rate = std::min(s.frameRate, 1e6 / s.exposureTime);
                const auto period =
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
                m_cv.wait_until(lock, nextFrame, stopping);
                const auto now = Clock::now();
                // Counting from the planned time and not from now keeps a late wake-up from adding
                // up: planned for 100 ms and woken at 105, the next frame is due at 120. After a
                // long stall, say until 500 ms, it is due at 480, so the backlog is never more
                // than one period.
                nextFrame = std::max(nextFrame + period, now - period);
            }
            if (stopping())
                break;
            // Done before the plan is checked, so a plan rebuilt for this frame already has the
            // adjusted values.
            if (s.exposureAuto == 2 || s.gainAuto == 2 || s.balanceWhiteAuto == 2)
                ApplyAutoNoLock();
            if (!plan || planGeneration != m_generation)
            {
                plan = MakePlanNoLock(plan.get());
                planGeneration = m_generation;
            }
            // The ID is taken before it is known whether the frame can be delivered, so a lost
            // frame shows as a gap in the IDs. It also counts towards the limits of the
            // single-frame and multi-frame modes below.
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
        // Sleeps without the lock, so triggers and feature access go on meanwhile. A stop does not
        // cut the sleep short, which is why stopping() is tested again right after it.
        if (delayUs > 0)
            std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(delayUs));
        {
            std::lock_guard lock(m_mutex);
            if (stopping())
                break;
            timestamp = NowNoLock();
            if (exposureEndEvent)
            {
                // Stored before the event is sent, so the features already match it when the
                // handler runs.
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
            // The stream's mutex is taken inside the camera's; the opposite order anywhere would
            // risk a deadlock.
            sink = m_stream->Enter();
        }
        const bool attached = sink != nullptr;
        bool delivered = false;
        if (attached)
        {
            // A guard object, so the stream is left even if the delivery throws or the thread is
            // unwound; otherwise the stream's Stop would wait for ever.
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
            // Waits 100 microseconds when the sink has no free buffer and 1 millisecond when no
            // sink is attached. A stop ends the wait early.
            m_cv.wait_for(lock, std::chrono::microseconds(attached ? 100 : 1000), stopping);
        }
        if (lastFrame)
        {
            // If a stop came in the meantime, m_acquiring may already belong to a newer
            // acquisition and must be left alone. Otherwise clearing it unlocks the settings and
            // lets StartAcquisition run again without a stop in between.
            std::lock_guard lock(m_mutex);
            if (!stopping())
                m_acquiring = false;
            break;
        }
    }
}

}  // namespace Corvex::transport::sim
