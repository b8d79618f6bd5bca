/*
 * The GigE Vision producer against Aravis's camera emulator on loopback, as a
 * user would drive a real camera. main() moves the whole test process into a
 * private network namespace first; without one every test skips.
 */

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/Exception.h"
#include "Corvex/GenApi/GenApi.h"
#include "Corvex/EventHandler.h"
#include "Corvex/Image.h"
#include "Corvex/Interface.h"
#include "Corvex/System.h"
#include "NetworkNamespace.h"

#include <algorithm>
#include <arv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace GenApi = Corvex::GenApi;

namespace
{

// Empty once the process is in its private network; any other text is the reason the tests skip
// with. It starts non-empty so that no test runs before main has tried.
std::string g_noNamespace = "not set up";
constexpr const char* kSerial = "21090001";

// Aravis's GigE Vision camera emulator, answering on loopback while it lives.
class Emulator
{
public:
    // An empty file name becomes nullptr, with which Aravis uses its built-in camera description.
    explicit Emulator(const char* serial, const std::string& genicamFile = "")
        : m_camera(arv_gv_fake_camera_new_full("lo", serial, genicamFile.empty() ? nullptr : genicamFile.c_str()))
    {
    }
    ~Emulator() { Stop(); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
    bool IsRunning() const { return m_camera != nullptr && arv_gv_fake_camera_is_running(m_camera); }
    // Like pulling the cable: the camera stops answering at once.
    void Stop()
    {
        // The exchange leaves null behind, so the destructor does not drop the reference again
        // after a test has called Stop.
        if (m_camera != nullptr)
            g_object_unref(std::exchange(m_camera, nullptr));
    }

private:
    ArvGvFakeCamera* m_camera;
};

// The emulator program beside this test program, in a process of its own:
// for what would bring Aravis's emulator down with the process it runs in.
class EmulatorProcess
{
public:
    // Starts the program with its standard output on a pipe and waits there for a line that begins
    // with "ready". A failed pipe, spawn or read leaves IsReady false for the test to check.
    explicit EmulatorProcess(const char* serial)
    {
        const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "corvex_fake_gige";
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        const std::string path = program.string();
        std::string interfaceOption = "-i", interfaceName = "lo", serialOption = "-s", serialText = serial;
        char* argv[] = {const_cast<char*>(path.c_str()),
                        interfaceOption.data(),
                        interfaceName.data(),
                        serialOption.data(),
                        serialText.data(),
                        nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end has to go before the read. Otherwise an emulator that
        // dies early would never cause an end of file, and the read would block for ever.
        close(ready[1]);
        char line[16] = {};
        const ssize_t got = m_pid > 0 ? read(ready[0], line, sizeof line - 1) : -1;
        close(ready[0]);
        m_ready = got > 0 && std::string(line).starts_with("ready");
    }
    ~EmulatorProcess()
    {
        // Without a child the pid is -1, and kill would then signal every process it is allowed to
        // reach.
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        // Waits until the emulator is really gone and leaves no zombie behind.
        waitpid(m_pid, &status, 0);
    }
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;
    bool IsReady() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

template <class Node>
Node& Feature(GenApi::INodeMap& map, const char* name)
{
    // A missing node and a node of another type both give null, so asking with the wrong interface
    // also ends in "no feature".
    auto* node = dynamic_cast<Node*>(map.GetNode(name));
    if (node == nullptr)
        throw std::runtime_error(std::string("no feature ") + name);
    return *node;
}

// The emulator draws a diagonal ramp that moves by one grey level per frame.
::testing::AssertionResult IsEmulatorFrame(const Corvex::ImagePtr& image)
{
    const auto* pixels = static_cast<const uint8_t*>(image->GetData());
    const size_t width = image->GetWidth(), height = image->GetHeight();
    // The first pixel gives the offset of the ramp, so the frame number is not needed. With 250 at
    // (0,0), the pixel at (10,0) must be 260 % 255 = 5. The indexing below needs one byte per
    // pixel and rows without padding.
    const unsigned start = pixels[0];
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            if (pixels[y * width + x] != (start + x + y) % 255)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << int(pixels[y * width + x]) << ", expected "
                       << (start + x + y) % 255;
    return ::testing::AssertionSuccess();
}

class EmulatedCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!g_noNamespace.empty())
            GTEST_SKIP() << g_noNamespace;
        // The emulator has to answer before GetCameras looks for devices.
        emulator = std::make_unique<Emulator>(kSerial, genicamFile);
        ASSERT_TRUE(emulator->IsRunning());
        system = Corvex::System::GetInstance();
        cameras = system->GetCameras();
        cam = cameras.GetBySerial(kSerial);
        ASSERT_TRUE(cam.IsValid()) << "the emulated camera was not discovered";
    }

    void TearDown() override
    {
        // gtest comes here even after a skip or a failed assertion in SetUp, so each member may
        // still be null. The emulator is stopped last, so that the camera can answer while it is
        // being closed.
        try
        {
            if (cam && cam->IsStreaming())
                cam->EndAcquisition();
            if (cam && cam->IsInitialized())
                cam->DeInit();
        }
        catch (const Corvex::Exception&)
        {
            // A camera the test unplugged.
        }
        // The camera and the list are let go before the system is released, so the fixture holds
        // no camera beyond its system.
        cam = nullptr;
        cameras.Clear();
        if (system)
            system->ReleaseInstance();
        system = nullptr;
        emulator.reset();
    }

    // Mono8 at w x h, as fast as the emulator goes.
    void Configure(int64_t width, int64_t height)
    {
        // The tests call this between Init and BeginAcquisition. Mono8 is what IsEmulatorFrame
        // relies on.
        auto& map = cam->GetNodeMap();
        Feature<GenApi::IInteger>(map, "Width").SetValue(width);
        Feature<GenApi::IInteger>(map, "Height").SetValue(height);
        Feature<GenApi::IEnumeration>(map, "PixelFormat").FromString("Mono8");
        auto& rate = Feature<GenApi::IFloat>(map, "AcquisitionFrameRate");
        rate.SetValue(rate.GetMax());
    }

    std::string genicamFile;
    std::unique_ptr<Emulator> emulator;
    Corvex::SystemPtr system;
    Corvex::CameraList cameras;
    Corvex::CameraPtr cam;
};

TEST_F(EmulatedCamera, IsListedBesideTheSimulatedCamerasWithItsTransportLayerData)
{
    EXPECT_GE(cameras.GetSize(), 2u);  // the simulated one too
    auto& tl = cam->GetTLDeviceNodeMap();
    EXPECT_STREQ(Feature<GenApi::IString>(tl, "DeviceSerialNumber").GetValue().c_str(), kSerial);
    EXPECT_STREQ(Feature<GenApi::IString>(tl, "DeviceVendorName").GetValue().c_str(), "Aravis");
    EXPECT_EQ(Feature<GenApi::IInteger>(tl, "GevDeviceIPAddress").GetValue(), 0x7F000001);
    EXPECT_STREQ(Feature<GenApi::IEnumeration>(tl, "DeviceType").ToString().c_str(), "GigEVision");

    auto interfaces = system->GetInterfaces();
    // Other interfaces are skipped in the loop, so without this flag a missing GEV-lo would leave
    // its checks unmade and the test would pass.
    bool found = false;
    for (unsigned i = 0; i < interfaces.GetSize(); ++i)
    {
        auto& map = interfaces.GetByIndex(i)->GetTLNodeMap();
        if (std::string(Feature<GenApi::IString>(map, "InterfaceID").GetValue().c_str()) != "GEV-lo")
            continue;
        found = true;
        EXPECT_STREQ(Feature<GenApi::IEnumeration>(map, "InterfaceType").ToString().c_str(), "GigEVision");
        EXPECT_STREQ(Feature<GenApi::IString>(map, "HostAdapterName").GetValue().c_str(), "lo");
        EXPECT_EQ(Feature<GenApi::IInteger>(map, "GevInterfaceSubnetIPAddress").GetValue(), 0x7F000001);
        EXPECT_EQ(Feature<GenApi::IInteger>(map, "GevInterfaceSubnetMask").GetValue(), 0xFF000000);
        EXPECT_EQ(interfaces.GetByIndex(i)->GetCameras(false).GetSize(), 1u);
    }
    EXPECT_TRUE(found);
}

TEST_F(EmulatedCamera, FeaturesReadAndWriteThroughTheDevicePort)
{
    cam->Init();
    auto& map = cam->GetNodeMap();
    EXPECT_STREQ(Feature<GenApi::IString>(map, "DeviceVendorName").GetValue().c_str(), "Aravis");
    auto& width = Feature<GenApi::IInteger>(map, "Width");
    width.SetValue(320);
    EXPECT_EQ(width.GetValue(), 320);
    // The emulator's own register says the same.
    uint32_t raw = 0;
    cam->ReadPort(0x100, &raw, sizeof raw);
    // The register arrives big-endian: 320 is the bytes 00 00 01 40, which a little-endian host
    // reads as 0x40010000 until they are swapped.
    EXPECT_EQ(GUINT32_FROM_BE(raw), 320u);
    Feature<GenApi::IEnumeration>(map, "PixelFormat").FromString("Mono8");
    EXPECT_STREQ(Feature<GenApi::IEnumeration>(map, "PixelFormat").ToString().c_str(), "Mono8");
}

TEST_F(EmulatedCamera, AcquiresHundredsOfFramesWithTheEmulatorsContent)
{
    cam->Init();
    Configure(640, 480);
    cam->BeginAcquisition();
    uint64_t lastFrame = 0;
    int incomplete = 0;
    for (int i = 0; i < 300; ++i)
    {
        auto image = cam->GetNextImage(5000);
        if (image->IsIncomplete())
        {
            // A frame that lost packets on a busy host says so and is not compared.
            EXPECT_NE(image->GetImageStatus(), Corvex::IMAGE_NO_ERROR);
            ++incomplete;
            continue;
        }
        ASSERT_EQ(image->GetWidth(), 640u);
        ASSERT_EQ(image->GetHeight(), 480u);
        ASSERT_TRUE(IsEmulatorFrame(image)) << "frame " << i;
        if (i > 0)
            EXPECT_NE(image->GetFrameID(), lastFrame);  // GigE Vision block IDs wrap at 16 bits
        lastFrame = image->GetFrameID();
        image->Release();
    }
    cam->EndAcquisition();
    auto& stream = cam->GetTLStreamNodeMap();
    // These are lower bounds because the camera streams on until EndAcquisition and may send more
    // frames than the loop fetched.
    EXPECT_GE(Feature<GenApi::IInteger>(stream, "StreamReceivedFrameCount").GetValue(), 300);
    EXPECT_GE(Feature<GenApi::IInteger>(stream, "StreamIncompleteFrameCount").GetValue(), incomplete);
    // At least half of the frames must have been complete, or the comparison of their content
    // would prove little.
    EXPECT_LT(incomplete, 150);
    EXPECT_STREQ(Feature<GenApi::IEnumeration>(stream, "StreamType").ToString().c_str(), "GigEVision");
}

TEST_F(EmulatedCamera, StopAndStartCyclesAndImageEvents)
{
    cam->Init();
    Configure(320, 240);
    // Each round has to deliver frames again after the stop before it, so state left over from one
    // run would show in the next.
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        cam->BeginAcquisition();
        for (int i = 0; i < 10; ++i)
        {
            auto image = cam->GetNextImage(5000);
            ASSERT_TRUE(image->IsIncomplete() || IsEmulatorFrame(image));
        }
        cam->EndAcquisition();
    }
    struct Counter : Corvex::ImageEventHandler
    {
        // Atomic because the loop below polls the count while the handler may be running on
        // another thread.
        std::atomic<int> complete{0}, wrong{0};
        void OnImageEvent(Corvex::ImagePtr image) override
        {
            if (!image->IsIncomplete())  // lost packets on a busy host: not compared
                (IsEmulatorFrame(image) ? complete : wrong)++;
        }
    } counter;
    cam->RegisterEventHandler(counter);
    cam->BeginAcquisition();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends at 50 good frames or after 20 seconds, and the check on the count then tells which it
    // was.
    while (counter.complete < 50 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cam->EndAcquisition();
    // The handler lives on this function's stack, so it has to be unregistered before the test
    // returns.
    cam->UnregisterEventHandler(counter);
    EXPECT_GE(counter.complete.load(), 50);
    EXPECT_EQ(counter.wrong.load(), 0);
}

TEST_F(EmulatedCamera, UnpluggedMidStreamEndsTheStreamWithAnErrorAndReportsTheRemoval)
{
    struct Removal : Corvex::DeviceRemovalEventHandler
    {
        std::atomic<uint64_t> count{0};
        void OnDeviceRemoval(uint64_t) override { ++count; }
    } removal;
    system->RegisterInterfaceEventHandler(removal, false);
    cam->Init();
    Configure(320, 240);
    cam->BeginAcquisition();
    // One delivered image shows that the stream was running before the camera goes away.
    cam->GetNextImage(5000)->Release();
    emulator->Stop();
    // Frames already on their way still come; then the wait fails with the device named.
    std::string message;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (message.empty() && std::chrono::steady_clock::now() < end)
    {
        try
        {
            cam->GetNextImage(1000)->Release();
        }
        catch (const Corvex::Exception& e)
        {
            // A timeout only says that no frame came within the second, so the loop asks again. If
            // no other error comes in 30 seconds the message stays empty and the search for the
            // serial number fails.
            if (e.GetError() != Corvex::CORVEX_ERR_TIMEOUT)
                message = e.GetErrorMessage();
        }
    }
    EXPECT_NE(message.find(kSerial), std::string::npos) << message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The removal may be reported later than the stream's error, so it gets ten seconds of its
    // own.
    while (removal.count == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(removal.count.load(), 1u);
    // Called here and not left to TearDown, which swallows Corvex exceptions; one thrown here
    // fails the test.
    cam->EndAcquisition();  // ends without hanging
    cam->DeInit();
    system->UnregisterInterfaceEventHandler(removal);
}

TEST_F(EmulatedCamera, ACameraThatStopsAnsweringCannotBeInitialised)
{
    // SetUp found the camera while the emulator was still running, so cam is valid and the error
    // has to come from Init.
    emulator->Stop();
    try
    {
        cam->Init();
        FAIL() << "Init succeeded on a camera that does not answer";
    }
    catch (const Corvex::Exception& e)
    {
        EXPECT_NE(std::string(e.GetErrorMessage()).find(kSerial), std::string::npos) << e.GetErrorMessage();
    }
}

TEST_F(EmulatedCamera, PacketCountersOfTheStreamNodeMapFollowTheStream)
{
    cam->Init();
    Configure(640, 480);
    // The packet size the device streams with: the low half of its bootstrap register SCPS0.
    uint32_t scps = 0;
    cam->ReadPort(0x0D04, &scps, sizeof scps);
    // The bytes are swapped before the mask is applied; on a little-endian host the low half of
    // the raw value would be the wrong two bytes.
    const int64_t packetSize = GUINT32_FROM_BE(scps) & 0xFFFF;
    ASSERT_GT(packetSize, 0);
    auto& stream = cam->GetTLStreamNodeMap();
    auto& received = Feature<GenApi::IInteger>(stream, "StreamReceivedPacketCount");
    cam->BeginAcquisition();
    int complete = 0;
    int64_t whileRunning = 0;
    for (int i = 0; i < 60; ++i)
    {
        auto image = cam->GetNextImage(5000);
        complete += image->IsIncomplete() ? 0 : 1;
        image->Release();
        // Read halfway, with the stream running, so that a counter filled in only at the end would
        // be noticed.
        if (i == 29)
            whileRunning = received.GetValue();
    }
    const int64_t later = received.GetValue();
    cam->EndAcquisition();
    // A packet carries less than its size of pixels: a complete frame took at least this many.
    const int64_t perFrame = (640 * 480 + packetSize - 1) / packetSize;
    EXPECT_GE(whileRunning, perFrame) << "the counter is kept current while the stream runs";
    EXPECT_GE(later, whileRunning);
    const int64_t total = received.GetValue();  // kept after the stream stopped
    EXPECT_GE(total, later);
    // Only complete frames enter the bound, since a damaged one may have brought fewer packets.
    EXPECT_GE(total, complete * perFrame);
    EXPECT_EQ(Feature<GenApi::IInteger>(stream, "GevTotalPacketCount").GetValue(), total);
    const int64_t missing = Feature<GenApi::IInteger>(stream, "StreamMissedPacketCount").GetValue();
    EXPECT_GE(Feature<GenApi::IInteger>(stream, "GevFailedPacketCount").GetValue(), missing);
    // What was asked for again and what came again agree between the two names of each count.
    EXPECT_EQ(Feature<GenApi::IInteger>(stream, "GevResendRequestCount").GetValue(),
              Feature<GenApi::IInteger>(stream, "StreamPacketResendRequestCount").GetValue());
    EXPECT_EQ(Feature<GenApi::IInteger>(stream, "GevResendPacketCount").GetValue(),
              Feature<GenApi::IInteger>(stream, "StreamPacketResendReceivedPacketCount").GetValue());
    // Frames with missing packets are failed buffers.
    EXPECT_GE(Feature<GenApi::IInteger>(stream, "StreamFailedBufferCount").GetValue(), 60 - complete);
}

// Block IDs as a GigE Vision device numbers its frames: 16 bits, wrapping to 1.
uint64_t FramesBetween(uint64_t previous, uint64_t current)
{
    // Counts the IDs strictly between the two: 5 and 8 give 2 (6 and 7), and 0xFFFE and 2 also
    // give 2 (0xFFFF and 1). Neighbours give 0.
    uint64_t next = previous, count = 0;
    // The limit ends the loop for an ID the sequence never reaches, such as 0. Two equal IDs count
    // as a full round of 65534.
    while ((next = next == 0xFFFF ? 1 : next + 1) != current && count < 0x10000)
        ++count;
    return count;
}

TEST_F(EmulatedCamera, FramesWithoutABufferAreCountedAsLostFrames)
{
    cam->Init();
    Configure(320, 240);
    // A rate the receiver keeps up with even in a sanitizer build: at the
    // highest rate every frame there could arrive damaged, and no complete
    // frame would show the gap.
    auto& rate = Feature<GenApi::IFloat>(cam->GetNodeMap(), "AcquisitionFrameRate");
    rate.SetValue(std::min(rate.GetMax(), 50.0));
    auto& stream = cam->GetTLStreamNodeMap();
    Feature<GenApi::IEnumeration>(stream, "StreamBufferCountMode").FromString("Manual");
    Feature<GenApi::IInteger>(stream, "StreamBufferCountManual").SetValue(1);
    cam->BeginAcquisition();
    // The one buffer is held while the camera goes on: the frames meanwhile have nowhere to go.
    // Counted between complete frames: a damaged one took a buffer but may lack its ID.
    uint64_t skipped = 0, damaged = 0;
    std::optional<uint64_t> last;
    Corvex::ImagePtr image;
    // Each hold lasts ten frame periods; on a busy machine the emulator may
    // still fall behind for a while, so the loop goes on until a loss shows.
    for (int i = 0; i < 40 && (i < 5 || skipped == 0); ++i)
    {
        if (image)
            image->Release();
        image = cam->GetNextImage(5000);
        if (image->IsIncomplete())
            ++damaged;
        else
        {
            if (last)
            {
                const uint64_t between = FramesBetween(*last, image->GetFrameID());
                skipped += between > damaged ? between - damaged : 0;
            }
            last = image->GetFrameID();
            damaged = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    cam->EndAcquisition();  // the last frame still held: no frame came after it
    image->Release();
    EXPECT_GT(skipped, 0u);
    EXPECT_EQ(Feature<GenApi::IInteger>(stream, "StreamLostFrameCount").GetValue(), static_cast<int64_t>(skipped));
}

TEST_F(EmulatedCamera, ImagesOfTheEmulatorCarryNoChunks)
{
    // The emulator sends plain images; chunk payloads would be marked as such.
    cam->Init();
    Configure(320, 240);
    cam->BeginAcquisition();
    auto image = cam->GetNextImage(5000);
    EXPECT_EQ(image->GetTLPayloadType(), Corvex::PAYLOAD_TYPE_IMAGE);
    image->Release();
    cam->EndAcquisition();
}

// Only the camera named by CORVEX_CAMERA_SERIAL is listed, among simulated and real ones.
class OneCameraBySerial : public EmulatedCamera
{
protected:
    // The variable has to be in place before the base SetUp, which gets the system and lists the
    // cameras.
    void SetUp() override
    {
        ::setenv("CORVEX_CAMERA_SERIAL", kSerial, 1);
        EmulatedCamera::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, so the filter holds until the system is released. It is then
        // removed for the other tests in this process, which may expect the simulated camera in
        // the list.
        EmulatedCamera::TearDown();
        ::unsetenv("CORVEX_CAMERA_SERIAL");
    }
};

TEST_F(OneCameraBySerial, ListsOnlyThatCamera)
{
    ASSERT_EQ(cameras.GetSize(), 1u);
    // The list and the search by serial number have to lead to the same object, not to two cameras
    // for one device.
    EXPECT_EQ(cameras.GetByIndex(0).get(), cam.get());
    size_t listed = 0;
    auto interfaces = system->GetInterfaces();
    // Summed over all interfaces, so a camera still offered by a simulated one would raise the
    // count to 2.
    for (unsigned i = 0; i < interfaces.GetSize(); ++i)
        listed += interfaces.GetByIndex(i)->GetCameras(false).GetSize();
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(system->GetCameras().GetSize(), 1u) << "a new discovery lists no other camera either";
}

// Aravis's emulator answers a read beyond its memory by falling over, as a
// camera that stops answering: it runs in its own process here.
TEST(UnansweredRegisterRead, IsAnExceptionNamingTheCameraAndTheAddress)
{
    if (!g_noNamespace.empty())
        GTEST_SKIP() << g_noNamespace;
    // Differs from kSerial, so this camera cannot be mistaken for the one of the fixture.
    constexpr const char* serial = "21090009";
    EmulatorProcess emulator(serial);
    ASSERT_TRUE(emulator.IsReady());
    auto system = Corvex::System::GetInstance();
    {
        auto cameras = system->GetCameras();
        auto cam = cameras.GetBySerial(serial);
        ASSERT_TRUE(cam.IsValid());
        cam->Init();
        uint32_t value = 0;
        try
        {
            cam->ReadPort(0xFFFFFF00, &value, sizeof value);
            // ADD_FAILURE lets the test go on to DeInit and ReleaseInstance, where FAIL would
            // return at this point.
            ADD_FAILURE() << "a read at an unmapped address succeeded";
        }
        catch (const Corvex::Exception& e)
        {
            const std::string message = e.GetErrorMessage();
            EXPECT_NE(message.find(serial), std::string::npos) << message;
            EXPECT_NE(message.find("0xffffff00"), std::string::npos) << message;
            // Both errors are accepted, one for a device that falls silent and one for an address
            // that is refused.
            EXPECT_TRUE(e.GetError() == Corvex::CORVEX_ERR_TIMEOUT ||
                        e.GetError() == Corvex::CORVEX_ERR_INVALID_ADDRESS)
                << e.GetError() << " " << message;
        }
        // A camera that no longer answers still lets go.
        try
        {
            cam->DeInit();
        }
        catch (const Corvex::Exception&)
        {
        }
        // Let go before ReleaseInstance below, in the same order as in the fixture's TearDown.
        cam = nullptr;
        cameras.Clear();
    }
    system->ReleaseInstance();
}

class MalformedDescription : public EmulatedCamera
{
protected:
    void SetUp() override
    {
        genicamFile = ::testing::TempDir() + "corvex_broken_camera.xml";
        // Category and RegisterDescription are left open, so this is not well-formed XML. The
        // temporary stream closes the file at the end of the statement, before the emulator is
        // given its name.
        std::ofstream(genicamFile) << "<?xml version=\"1.0\"?>\n<RegisterDescription ModelName=\"Broken\">\n"
                                      "  <Category Name=\"Root\"><pFeature>Width</pFeature>\n";
        EmulatedCamera::SetUp();
    }
    void TearDown() override
    {
        EmulatedCamera::TearDown();
        // The file is removed only after the base has stopped the emulator that was given it.
        std::remove(genicamFile.c_str());
    }
};

TEST_F(MalformedDescription, InitFailsNamingTheCamera)
{
    // SetUp has already required that the camera is found, so the broken description may stop Init
    // but not the listing.
    try
    {
        cam->Init();
        FAIL() << "Init accepted a broken description";
    }
    catch (const Corvex::Exception& e)
    {
        EXPECT_NE(std::string(e.GetErrorMessage()).find(kSerial), std::string::npos) << e.GetErrorMessage();
    }
    // A failed Init must not leave the camera marked as open, or TearDown would call DeInit on it.
    EXPECT_FALSE(cam->IsInitialized());
}

}  // namespace

// The variables are set before the first test asks for the system, and the last argument 1 lets
// them replace values that are already in the environment. If the namespace cannot be made, each
// test skips before it looks for a camera.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Before any thread: the namespace is per thread until then per process.
    g_noNamespace = aravis_test::EnterPrivateNetwork();
    ::setenv("CORVEX_GEV_INTERFACES", "lo", 1);
    ::setenv("CORVEX_U3V", "0", 1);
    ::setenv("CORVEX_SIM_CAMERAS", "mono:640x480", 1);
    return RUN_ALL_TESTS();
}
