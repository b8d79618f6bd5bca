/*
 * Drives the simulated camera directly through its named registers, commands and data stream, and
 * checks what each setting does to the frames it produces. Tests write registers first, then size
 * a TestSink from the resulting payload, start the stream on it and execute AcquisitionStart.
 * Frames arrive in the sink's fixed buffers, and the test waits on a condition variable before
 * inspecting them. The order matters: a format or region changed after the sink is sized would no
 * longer match its buffers. Other tests cover how camera specifications are parsed, how the
 * environment selects cameras, and how the camera's XML description works through a node map.
 */
#include "Corvex/GenApi/IEnumeration.h"
#include "Corvex/GenApi/IFloat.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/IPort.h"
#include "image/PixelFormatTable.h"
#include "transport/sim/SimCamera.h"
#include "transport/sim/SimProducer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numeric>

using namespace Corvex;
using namespace Corvex::transport;
using namespace Corvex::transport::sim;

namespace
{

// The device id is derived from the serial, so two models built with the default serial start out
// with identical identities. CamerasFollowTheEnvironment relies on this to see the producer tell
// them apart.
CameraModel Model(bool color, size_t w, size_t h, std::string serial = "21084100")
{
    CameraModel m;
    m.color = color;
    m.sensorWidth = w;
    m.sensorHeight = h;
    m.serialNumber = serial;
    m.deviceId = "VCAM-" + serial;
    return m;
}

// Collects frames in a fixed pool, like the acquisition engine would.
class TestSink : public IStreamSink
{
public:
    explicit TestSink(size_t buffers, size_t size) : m_memory(buffers, std::vector<std::byte>(size))
    {
        for (size_t i = 0; i < buffers; ++i)
            m_buffers.push_back(StreamBuffer{m_memory[i].data(), size, i});
        // Pointers are taken only after m_buffers is complete, because push_back may reallocate
        // and would leave earlier pointers dangling.
        for (auto& b : m_buffers)
            m_free.push_back(&b);
    }
    // Hands out a free buffer, or null when the pool is used up or the buffers are too small.
    // Deliver does not put buffers back, so a sink records at most as many frames as it has
    // buffers, and their pixels stay untouched for later checks.
    StreamBuffer* AcquireBuffer(size_t minimumSize) override
    {
        std::lock_guard lock(m_mutex);
        if (m_free.empty() || m_free.back()->size < minimumSize)
            return nullptr;
        auto* b = m_free.back();
        m_free.pop_back();
        return b;
    }
    void Deliver(StreamBuffer& buffer, const FrameInfo& info) override
    {
        std::lock_guard lock(m_mutex);
        m_frames.push_back({&buffer, info});
        m_cv.notify_all();
    }
    // Does not take m_mutex, which is why the counter is atomic.
    void FrameLost() override { ++lost; }

    // Returns false if n frames have not arrived within 20 seconds. The predicate is tested before
    // sleeping, so frames delivered before the call count too.
    bool WaitFrames(size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_frames.size() >= n; });
    }
    // Returns a copy of the list taken under the lock, so a test can walk it while frames still
    // arrive. The pointers in it refer to the sink's buffers and are valid only as long as the
    // sink lives.
    std::vector<std::pair<StreamBuffer*, FrameInfo>> Frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    // Averages single bytes, so the result is a brightness only for 8-bit formats. A missing frame
    // index throws from at().
    double Mean(size_t index, size_t bytes)
    {
        auto frames = Frames();
        const auto* d = frames.at(index).first->data;
        double sum = 0;
        for (size_t i = 0; i < bytes; ++i)
            sum += static_cast<double>(d[i]);
        return sum / static_cast<double>(bytes);
    }
    std::atomic<int> lost{0};

private:
    // The StreamBuffer entries point into these blocks, so they must not be resized after
    // construction.
    std::vector<std::vector<std::byte>> m_memory;
    std::vector<StreamBuffer> m_buffers;
    std::vector<StreamBuffer*> m_free;
    std::vector<std::pair<StreamBuffer*, FrameInfo>> m_frames;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// Grabs n frames with the current settings and returns the sink.
std::unique_ptr<TestSink> Grab(SimCamera& cam, size_t n, size_t buffers = 8)
{
    // The payload size is read here, so all settings that affect it must be written before Grab is
    // called.
    auto sink = std::make_unique<TestSink>(buffers, cam.PayloadSize());
    // The stream gets its sink before the camera starts, so the first frame already has somewhere
    // to go.
    cam.GetStream(0).Start(*sink);
    cam.Execute("AcquisitionStart");
    // The ASSERT macros need a function returning void, so a timeout is only recorded here and the
    // sink is still returned. It may also hold more than n frames, up to its number of buffers.
    EXPECT_TRUE(sink->WaitFrames(n));
    cam.Execute("AcquisitionStop");
    cam.GetStream(0).Stop();
    return sink;
}

}  // namespace

TEST(SimProducer, ParsesCameraSpecs)
{
    struct Case
    {
        const char* spec;
        bool ok;
        bool color;
        size_t w, h;
    };
    // Case, surrounding spaces and the British spelling are accepted. Sizes are rounded down, so
    // 643x481 becomes 640x480, while a size that is too small is refused outright.
    const Case cases[] = {
        {"mono:1280x1024", true, false, 1280, 1024},
        {"color:640x480", true, true, 640, 480},
        {" Colour : 643x481 ", true, true, 640, 480},
        {"mono:10x10", false, false, 0, 0},
        {"rgb:640x480", false, false, 0, 0},
        {"mono:640", false, false, 0, 0},
        {"mono:axb", false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spec);
        auto m = ParseCameraSpec(c.spec);
        ASSERT_EQ(m.has_value(), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(m->color, c.color);
            EXPECT_EQ(m->sensorWidth, c.w);
            EXPECT_EQ(m->sensorHeight, c.h);
        }
    }
}

TEST(SimProducer, CamerasFollowTheEnvironment)
{
    const char* saved = std::getenv("CORVEX_SIM_CAMERAS");
    // Copied into a string because a later setenv or unsetenv may invalidate the pointer that
    // getenv returned.
    const std::string keep = saved ? saved : "";
    ::unsetenv("CORVEX_SIM_CAMERAS");
    auto defaults = CamerasFromEnvironment();
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_TRUE(defaults[0].color);
    EXPECT_FALSE(defaults[1].color);
    ::setenv("CORVEX_SIM_CAMERAS", "mono:1280x1024, color:640x480,", 1);
    // The trailing comma does not count as a third, empty entry.
    EXPECT_EQ(CamerasFromEnvironment().size(), 2u);
    // A variable that is set but blank means no cameras, unlike an unset one, which gives the two
    // defaults above.
    for (const char* none : {"", "none", "0", " "})
    {
        ::setenv("CORVEX_SIM_CAMERAS", none, 1);
        EXPECT_TRUE(CamerasFromEnvironment().empty()) << '"' << none << '"';
    }
    // A malformed entry is an error that names it, never a silent lack of cameras.
    for (const char* bad : {"bogus", "mono:640", "infrared:640x480", "mono:32x480", "mono:640x480x2"})
    {
        ::setenv("CORVEX_SIM_CAMERAS", (std::string("mono:1280x1024,") + bad).c_str(), 1);
        // The bad entry follows a well-formed one, so a valid first camera must not hide the
        // error.
        try
        {
            CamerasFromEnvironment();
            ADD_FAILURE() << bad << " was accepted";
        }
        catch (const Corvex::Exception& e)
        {
            EXPECT_EQ(e.GetError(), Corvex::CORVEX_ERR_INVALID_PARAMETER);
            EXPECT_NE(std::string(e.GetErrorMessage()).find(std::string("'") + bad + "'"), std::string::npos)
                << e.GetErrorMessage();
        }
    }
    // Puts the variable back for the tests that run later in this process. One that was set to an
    // empty string is restored as empty, not unset, since the two mean different things.
    if (saved)
        ::setenv("CORVEX_SIM_CAMERAS", keep.c_str(), 1);
    else
        ::unsetenv("CORVEX_SIM_CAMERAS");

    SimProducer producer({Model(true, 640, 480), Model(false, 640, 480)});
    auto devices = producer.GetInterfaces().at(0)->GetDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_NE(devices[0]->GetInfo().serialNumber, devices[1]->GetInfo().serialNumber);
    EXPECT_NE(devices[0]->GetInfo().id, devices[1]->GetInfo().id);
}

TEST(SimCamera, RegistersHaveEffects)
{
    SimCamera cam(Model(false, 1600, 1200));
    cam.Open();
    EXPECT_EQ(cam.ReadInt("Width"), 1600);
    EXPECT_EQ(cam.ReadInt("PayloadSize"), 1600 * 1200);
    cam.WriteInt("Width", 640);
    cam.WriteInt("Height", 480);
    EXPECT_EQ(cam.ReadInt("PayloadSize"), 640 * 480);
    cam.WriteInt("PixelFormat", 0x01100007);  // Mono16
    EXPECT_EQ(cam.ReadInt("PayloadSize"), 640 * 480 * 2);
    EXPECT_EQ(cam.ReadInt("PixelSize"), 16);
    cam.WriteInt("PixelFormat", 0x010C0047);  // Mono12p
    // Two 12-bit pixels share three bytes: 307200 pixels take 460800 bytes.
    EXPECT_EQ(cam.ReadInt("PayloadSize"), 640 * 480 * 3 / 2);
    EXPECT_THROW(cam.WriteInt("PixelFormat", 0x01080009), Exception);  // BayerRG8 on a mono camera

    // Range and increment checks; offsets move the limits.
    EXPECT_THROW(cam.WriteInt("Width", 641), Exception);
    // 1608 is a multiple of the width step of 8, so it is refused for exceeding the 1600-pixel
    // sensor and not for its increment.
    EXPECT_THROW(cam.WriteInt("Width", 1608), Exception);
    cam.WriteInt("OffsetX", 960);
    EXPECT_EQ(cam.ReadInt("OffsetXLimitMax"), 1600 - 640);
    // 960 + 648 = 1608 would pass the right edge of the sensor, although 648 alone is a valid
    // width.
    EXPECT_THROW(cam.WriteInt("Width", 648), Exception);

    // Binning shrinks the maximum and clamps the region.
    cam.WriteInt("BinningHorizontal", 2);
    EXPECT_EQ(cam.ReadInt("WidthMax"), 800);
    // Before binning the region ended at 960 + 640 = 1600, so offset, width or both have to
    // shrink. The test leaves open which.
    EXPECT_LE(cam.ReadInt("OffsetX") + cam.ReadInt("Width"), 800);

    // Timestamp latch and reset.
    cam.Execute("TimestampLatch");
    const auto latched = cam.ReadInt("TimestampLatchValue");
    EXPECT_GT(latched, 0);
    EXPECT_GE(cam.ReadInt("Timestamp"), latched);

    // User sets round-trip.
    cam.WriteFloat("ExposureTime", 2500.0);
    cam.WriteInt("UserSetSelector", 1);
    cam.Execute("UserSetSave");
    cam.WriteFloat("ExposureTime", 5000.0);
    cam.Execute("UserSetLoad");
    EXPECT_DOUBLE_EQ(cam.ReadFloat("ExposureTime"), 2500.0);
    // Set 0 can be selected but not overwritten.
    cam.WriteInt("UserSetSelector", 0);
    EXPECT_THROW(cam.Execute("UserSetSave"), Exception);
}

TEST(SimCamera, GeometryIsLockedWhileStreaming)
{
    SimCamera cam(Model(false, 640, 480));
    cam.Open();
    // No stream is started here, so the lock follows from the acquisition alone.
    cam.Execute("AcquisitionStart");
    EXPECT_EQ(cam.ReadInt("TLParamsLocked"), 1);
    for (const char* feature : {"Width", "Height", "OffsetX", "PixelFormat", "BinningHorizontal"})
    {
        SCOPED_TRACE(feature);
        // Writes back the value just read. It is valid in range and increment, so the exception
        // can only come from the lock.
        EXPECT_THROW(cam.WriteInt(feature, cam.ReadInt(feature)), Exception);
    }
    cam.WriteFloat("ExposureTime", 1234.0);  // not locked
    cam.Execute("AcquisitionStop");
    EXPECT_EQ(cam.ReadInt("TLParamsLocked"), 0);
    cam.WriteInt("Width", 320);
}

TEST(SimCamera, StreamsFramesWithRealIdsAndTimestamps)
{
    SimCamera cam(Model(false, 640, 480));
    cam.Open();
    cam.WriteInt("AcquisitionFrameRateEnable", 0);
    auto sink = Grab(cam, 5);
    auto frames = sink->Frames();
    ASSERT_GE(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // Ids start at 0 for the acquisition and have no gaps between delivered frames.
        EXPECT_EQ(frames[i].second.frameId, i);
        EXPECT_EQ(frames[i].second.width, 640u);
        EXPECT_EQ(frames[i].second.pixelFormat, 0x01080001u);
        EXPECT_EQ(frames[i].second.imageSize, 640u * 480u);
        if (i > 0)
            EXPECT_GE(frames[i].second.timestamp, frames[i - 1].second.timestamp);
    }
    // The scene moves: consecutive frames differ.
    EXPECT_NE(std::memcmp(frames[0].first->data, frames[1].first->data, 640 * 480), 0);
}

TEST(SimCamera, BrightnessFollowsExposureGainAndBlackLevel)
{
    SimCamera cam(Model(false, 512, 64));
    cam.Open();
    cam.WriteInt("AcquisitionFrameRateEnable", 0);
    // Each call runs a fresh acquisition and averages its first frame, so the settings written
    // between calls are the only intended difference.
    auto meanOf = [&] {
        auto sink = Grab(cam, 1);
        return sink->Mean(0, 512 * 64);
    };
    const double base = meanOf();
    EXPECT_NEAR(base, 127.5, 15.0);
    cam.WriteFloat("ExposureTime", 5000.0);
    const double halfExposure = meanOf();
    EXPECT_NEAR(halfExposure, base / 2, 8.0);
    // A gain of 20 * log10(2) = 6.0206 dB doubles the signal and so cancels the halved exposure.
    cam.WriteFloat("Gain", 6.0206);  // x2
    EXPECT_NEAR(meanOf(), base, 8.0);
    cam.WriteFloat("BlackLevel", 10.0);
    EXPECT_GT(meanOf(), base + 15.0);
}

TEST(SimCamera, PackedFormatsAndSingleFrameMode)
{
    SimCamera cam(Model(true, 640, 480));
    cam.Open();
    cam.WriteInt("PixelFormat", 0x010C0059);  // BayerRG12p
    cam.WriteInt("AcquisitionMode", 1);       // SingleFrame
    // Sized after the format is written: the packed format needs 1.5 bytes per pixel. With four
    // buffers, finding exactly one frame later shows that the mode ended the acquisition, not a
    // lack of buffers.
    auto sink = std::make_unique<TestSink>(4, cam.PayloadSize());
    cam.GetStream(0).Start(*sink);
    cam.Execute("AcquisitionStart");
    ASSERT_TRUE(sink->WaitFrames(1));
    cam.GetStream(0).Stop();
    const auto frames = sink->Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].second.imageSize, 640u * 480u * 3u / 2u);
    EXPECT_EQ(frames[0].second.pixelFormat, 0x010C0059u);
    // Unpack the first pixel pair and check it is within 12 bits and not all zero.
    const auto* d = reinterpret_cast<const uint8_t*>(frames[0].first->data);
    // The middle byte is shared: its low nibble holds the top four bits of the first pixel, its
    // high nibble the bottom four bits of the second. Bytes 34 12 AB give 0x234 and 0xAB1.
    const unsigned p0 = d[0] | ((d[1] & 0x0F) << 8);
    const unsigned p1 = (d[1] >> 4) | (d[2] << 4);
    EXPECT_LT(p0, 4096u);
    EXPECT_LT(p1, 4096u);
    EXPECT_GT(p0 + p1, 0u);
    // Writes to AcquisitionStop after the camera stopped on its own are harmless.
    cam.Execute("AcquisitionStop");
}

TEST(SimCamera, SoftwareAndLineTriggers)
{
    SimCamera cam(Model(false, 128, 64));
    cam.Open();
    // The selector comes first because mode and source apply to the trigger it names.
    cam.WriteInt("TriggerSelector", 1);  // FrameStart
    cam.WriteInt("TriggerMode", 1);
    cam.WriteInt("TriggerSource", 0);  // Software
    auto sink = std::make_unique<TestSink>(8, cam.PayloadSize());
    cam.GetStream(0).Start(*sink);
    cam.Execute("AcquisitionStart");
    // Two triggers are sent back to back without waiting, and both must produce a frame.
    cam.Execute("TriggerSoftware");
    cam.Execute("TriggerSoftware");
    ASSERT_TRUE(sink->WaitFrames(2));
    // Line0 rising edges trigger too.
    cam.WriteInt("TriggerSource", 1);
    // While a line is the source, the software trigger is refused and must not add a frame.
    EXPECT_THROW(cam.Execute("TriggerSoftware"), Exception);
    cam.WriteInt("LineSelector", 0);
    cam.Execute("LineSimulatedPulse");
    ASSERT_TRUE(sink->WaitFrames(3));
    cam.Execute("AcquisitionStop");
    cam.GetStream(0).Stop();
    // Exactly three frames after stopping: two from software and one from the line pulse. The
    // camera did not run freely in between.
    EXPECT_EQ(sink->Frames().size(), 3u);
}

TEST(SimCamera, ChunksAreAppendedToThePayload)
{
    SimCamera cam(Model(false, 64, 16));
    cam.Open();
    cam.WriteInt("AcquisitionFrameRateEnable", 0);
    cam.WriteInt("ChunkModeActive", 1);
    cam.WriteInt("ChunkSelector", 1);  // FrameID
    cam.WriteInt("ChunkEnable", 1);
    // The image takes 1024 bytes, followed by 8 bytes of its own trailer. The FrameID chunk adds
    // an 8-byte value and an 8-byte trailer, 1048 in total.
    EXPECT_EQ(cam.ReadInt("PayloadSize"), 64 * 16 + 8 + 16);
    auto sink = Grab(cam, 3);
    const auto frames = sink->Frames();
    const auto& f = frames[2];
    ASSERT_EQ(f.second.validPayloadSize, 64u * 16u + 24u);
    uint64_t frameId = 0;
    // Each trailer follows its data, so the id sits at 1024 + 8 = 1032 and its trailer at 1040.
    // The trailer's first four bytes are the chunk id, most significant byte first.
    std::memcpy(&frameId, f.first->data + 64 * 16 + 8, 8);
    EXPECT_EQ(frameId, 2u);
    const auto* trailer = reinterpret_cast<const uint8_t*>(f.first->data + 64 * 16 + 16);
    EXPECT_EQ((trailer[0] << 24) | (trailer[1] << 16) | (trailer[2] << 8) | trailer[3],
              static_cast<int>(kChunkFrameID));
}

TEST(SimCamera, DescriptionLoadsIntoANodeMap)
{
    SimCamera cam(Model(true, 640, 480));
    cam.Open();
    // Connects the node map to the camera's register port, converting the signed addresses and
    // lengths of IPort to the unsigned ones the camera takes. It is declared before the map and so
    // outlives it.
    struct Port : GenApi::IPort
    {
        SimCamera& cam;
        explicit Port(SimCamera& c) : cam(c) {}
        GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
        void Read(void* b, int64_t a, int64_t l) override
        {
            cam.ReadPort(static_cast<uint64_t>(a), b, static_cast<size_t>(l));
        }
        void Write(const void* b, int64_t a, int64_t l) override
        {
            cam.WritePort(static_cast<uint64_t>(a), b, static_cast<size_t>(l));
        }
    } port(cam);
    GenApi::NodeMap map;
    map.LoadXMLFromString(cam.GetXml().c_str());
    ASSERT_TRUE(map.Connect(&port));
    auto* width = dynamic_cast<GenApi::IInteger*>(map.GetNode("Width"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->GetValue(), 640);
    width->SetValue(320);
    // Read straight from the camera, which shows that the node's write reached the register and
    // did not just change a value held in the map.
    EXPECT_EQ(cam.ReadInt("Width"), 320);
    EXPECT_EQ(width->GetInc(), 8);
    auto* exposure = dynamic_cast<GenApi::IFloat*>(map.GetNode("ExposureTime"));
    ASSERT_NE(exposure, nullptr);
    exposure->SetValue(2000.0);
    EXPECT_DOUBLE_EQ(cam.ReadFloat("ExposureTime"), 2000.0);
    auto* format = dynamic_cast<GenApi::IEnumeration*>(map.GetNode("PixelFormat"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->ToString(), "BayerRG8");
    format->FromString("BayerRG12p");
    EXPECT_EQ(cam.ReadInt("PixelFormat"), 0x010C0059);
}
