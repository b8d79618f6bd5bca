/*
 * Exercises the camera SDK from its public interface against simulated cameras: lists, feature
 * binding, streaming, events, user memory, hot plug and logging. The fixture writes the camera
 * specification into the environment, obtains the system and its two cameras, and undoes that in
 * reverse order after the test. Tests that stream first initialise a camera, then configure it,
 * begin acquisition, take images or wait for callbacks, and end acquisition. Event handlers are
 * local structs that record what they receive under a mutex, and the test body polls those records
 * with WaitFor. Leftover references matter across the whole suite, since the system refuses to be
 * released while cameras are still referenced.
 */
#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/ImageList.h"
#include "Corvex/Interface.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/NodeCallback.h"
#include "Corvex/GenApi/IString.h"
#include "Corvex/GenApi/Pointer.h"
#include "Corvex/System.h"

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvex;
using camera_test::WaitFor;

namespace
{

// Every test gets a fresh system with a small mono and a small colour camera.
class CameraSystem : public ::testing::Test
{
protected:
    // The variable has to be in place before the system is obtained, because the cameras are
    // listed straight afterwards. If the size assertion fails, GoogleTest skips the test body but
    // still runs TearDown, with mono and color still null.
    void SetUp() override
    {
        ::setenv("CORVEX_SIM_CAMERAS", "mono:640x480,color:320x240", 1);
        system = System::GetInstance();
        cameras = system->GetCameras();
        ASSERT_EQ(cameras.GetSize(), 2u);
        mono = cameras.GetByIndex(0);
        color = cameras.GetByIndex(1);
    }
    // Works from any state a test can leave behind, including an early return from a failed ASSERT
    // while a camera is still streaming. The order is stop, de-initialise, drop the pointer, clear
    // the list, release the system.
    void TearDown() override
    {
        for (CameraPtr* cam : {&mono, &color})
        {
            // The null check covers both a SetUp that stopped early and tests that drop the
            // cameras themselves.
            if (*cam && (*cam)->IsStreaming())
                (*cam)->EndAcquisition();
            if (*cam && (*cam)->IsInitialized())
                (*cam)->DeInit();
            *cam = nullptr;
        }
        // The list holds references of its own, so clearing just mono and color would leave the
        // system in use and ReleaseInstance would throw.
        cameras.Clear();
        system->ReleaseInstance();
        system = nullptr;
        ::unsetenv("CORVEX_SIM_CAMERAS");
    }

    // Unlimited frame rate, 640x480 Mono8.
    void InitFast(CameraPtr& cam)
    {
        // Init comes first because AcquisitionFrameRateEnable is a feature member, and such
        // members are unbound until then.
        cam->Init();
        cam->AcquisitionFrameRateEnable.SetValue(false);
    }

    SystemPtr system;
    CameraList cameras;
    CameraPtr mono;
    CameraPtr color;
};

}  // namespace

TEST_F(CameraSystem, SystemBasics)
{
    const auto version = system->GetLibraryVersion();
    EXPECT_EQ(version.major, 2u);
    EXPECT_EQ(version.minor, 7u);
    EXPECT_EQ(version.type, 0u);
    EXPECT_EQ(version.build, 128u);
    // A second GetInstance hands back the same system rather than making another.
    EXPECT_EQ(System::GetInstance(), system);
    EXPECT_EQ(system->GetInterfaces().GetSize(), 1u);
    EXPECT_EQ(system->TLSystem.TLVendorName.GetValue(), "Corvex");
    EXPECT_EQ(system->TLSystem.TLType.GetValue(), TLType_Custom);
    EXPECT_EQ(system->TLSystem.GenTLVersionMajor.GetValue(), 1);
    system->SetLoggingEventPriorityLevel(LOG_LEVEL_DEBUG);
    EXPECT_EQ(system->GetLoggingEventPriorityLevel(), LOG_LEVEL_DEBUG);

    // Lists: unique serials and IDs, lookups and removal.
    const std::string serial = mono->TLDevice.DeviceSerialNumber.GetValue().c_str();
    const std::string id = mono->GetUniqueID().c_str();
    EXPECT_NE(serial, color->TLDevice.DeviceSerialNumber.GetValue().c_str());
    EXPECT_EQ(cameras.GetBySerial(serial), mono);
    EXPECT_EQ(cameras.GetByDeviceID(id), mono);
    // An unknown serial gives an invalid pointer here, while removing an unknown device ID further
    // down throws.
    EXPECT_FALSE(cameras.GetBySerial("nope").IsValid());
    // The copy is a list of its own: removing from it leaves the fixture's cameras untouched.
    CameraList copy = cameras;
    copy.RemoveBySerial(serial);
    EXPECT_EQ(copy.GetSize(), 1u);
    // Append skips cameras already present: the copy holds one, the appended list two, and the
    // result is 2 rather than 3.
    copy.Append(cameras);
    EXPECT_EQ(copy.GetSize(), 2u);
    EXPECT_THROW(copy.RemoveByDeviceID("nope"), Exception);
    copy.RemoveByIndex(0);
    EXPECT_THROW(copy.GetByIndex(5), Exception);
    // The same device gives the same camera object on every enumeration.
    EXPECT_EQ(system->GetCameras().GetBySerial(serial), mono);
}

// A list's failures read as thrown by the list member itself, in the list's own source file.
TEST_F(CameraSystem, ListFailuresNameTheListMember)
{
    // The lists must outlive the cases, whose lambdas capture them by reference. The copy has two
    // cameras, so index 5 is out of range, and images is empty, so even index 0 fails.
    CameraList copy = cameras;
    InterfaceList interfaces = system->GetInterfaces();
    ImageList images;
    struct Case
    {
        std::function<void()> call;
        Error code;
        const char* function;
        const char* message;
        const char* file;
    };
    const std::vector<Case> cases = {
        {[&] { copy.GetByIndex(5); }, CORVEX_ERR_INVALID_INDEX, "GetByIndex", "Camera list index out of range.",
         "system/Camera.cpp"},
        {[&] { copy.RemoveByIndex(5); }, CORVEX_ERR_INVALID_INDEX, "RemoveByIndex", "Camera list index out of range.",
         "system/Camera.cpp"},
        {[&] { interfaces.GetByIndex(99); }, CORVEX_ERR_INVALID_INDEX, "GetByIndex",
         "Interface list index out of range.", "system/System.cpp"},
        {[&] { images.GetByIndex(0); }, CORVEX_ERR_INVALID_INDEX, "GetByIndex", "Image list index out of range.",
         "image/ImageList.cpp"},
        {[&] { images.RemoveByIndex(0); }, CORVEX_ERR_INVALID_INDEX, "RemoveByIndex", "Image list index out of range.",
         "image/ImageList.cpp"},
        {[&] { images.GetByPixelFormat(PixelFormat_Mono8); }, CORVEX_ERR_NOT_AVAILABLE, "GetByPixelFormat",
         "No image of that pixel format in the list.", "image/ImageList.cpp"},
    };
    for (const Case& c : cases)
    {
        // Adds the expected message to any failure below, which tells the table's rows apart in
        // the output.
        SCOPED_TRACE(c.message);
        try
        {
            c.call();
            // ADD_FAILURE does not return, so the remaining cases still run after one that fails
            // to throw.
            ADD_FAILURE() << "no exception";
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.GetError(), c.code);
            EXPECT_STREQ(e.GetFunctionName(), c.function);
            EXPECT_STREQ(e.GetErrorMessage(), c.message);
            // Just the end of the path is compared, so the directory the library was built in does
            // not matter.
            EXPECT_TRUE(std::string(e.GetFileName()).ends_with(c.file)) << e.GetFileName();
            EXPECT_NE(std::string(e.GetFullErrorMessage()).find(c.function), std::string::npos);
        }
    }
}

// The fixture's own pointers and list are what keep the system in use. The refused call must leave
// the system working, because TearDown calls ReleaseInstance again once the references are gone.
TEST_F(CameraSystem, ReleaseInstanceIsRefusedWhileCamerasAreReferenced)
{
    EXPECT_TRUE(system->IsInUse());
    try
    {
        system->ReleaseInstance();
        FAIL() << "ReleaseInstance must be refused";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), CORVEX_ERR_RESOURCE_IN_USE);
    }
    // TearDown drops the references and releases.
}

// Separates two kinds of ownership: a hold from HoldForMembers keeps the object alive, yet IsInUse
// does not count it. The test takes holds, drops every ordinary reference and then reads a feature
// through the held camera.
TEST_F(CameraSystem, MemberHoldsKeepObjectsAliveButAreNotTheProgramsReferences)
{
    InitFast(mono);
    // A plain reference into the camera object. It owns nothing, so once the fixture's pointers
    // are dropped it stays valid only as long as cameraHold does.
    GenApi::IInteger& width = mono->Width;
    const int64_t value = width.GetValue();
    std::shared_ptr<void> cameraHold = internal::HoldForMembers(mono);
    // The interface list and pointer are temporaries that end with this statement, leaving the
    // hold as the test's one grip on the interface.
    std::shared_ptr<void> interfaceHold = internal::HoldForMembers(system->GetInterfaces().GetByIndex(0));
    EXPECT_TRUE(system->IsInUse());  // the program's own references are still there
    mono = nullptr;
    color = nullptr;
    cameras.Clear();
    EXPECT_FALSE(system->IsInUse());
    EXPECT_EQ(width.GetValue(), value);  // the held camera is still whole
    // An empty pointer yields an empty hold instead of an error.
    EXPECT_EQ(internal::HoldForMembers(CameraPtr()), nullptr);
    // From here on width dangles and must not be used. TearDown finds null camera pointers and has
    // nothing left to stop or de-initialise.
    cameraHold.reset();  // the camera goes here, still initialised
    interfaceHold.reset();
}

TEST_F(CameraSystem, FeatureMembersBindAtInit)
{
    // Before Init nothing is bound.
    EXPECT_EQ(GetFeatureNode(mono->Width), nullptr);
    // An unbound member reports NI (not implemented) when asked for its access mode, but throws
    // when asked for its value.
    EXPECT_EQ(mono->Width.GetAccessMode(), GenApi::NI);
    EXPECT_THROW(mono->Width.GetValue(), Exception);
    mono->Init();
    // A bound member is its own feature node, so the lookup returns the member's address.
    EXPECT_EQ(GetFeatureNode(mono->Width), &mono->Width);
    EXPECT_EQ(mono->Width.GetValue(), 640);
    mono->Width.SetValue(320);
    // Mono8 takes one byte per pixel, so the payload follows the new width: 320 * 480 = 153600
    // bytes. This has to be checked before the pixel format changes below.
    EXPECT_EQ(mono->PayloadSize.GetValue(), 320 * 480);
    mono->AcquisitionMode.SetValue(AcquisitionMode_SingleFrame);
    EXPECT_EQ(mono->AcquisitionMode.GetValue(), AcquisitionMode_SingleFrame);
    mono->PixelFormat.SetValue(PixelFormat_Mono12p);
    EXPECT_EQ(mono->PixelFormat.GetValue(), PixelFormat_Mono12p);
    // The mono camera refuses a Bayer format although the enumeration has a value for it.
    EXPECT_THROW(mono->PixelFormat.SetValue(PixelFormat_BayerRG8), Exception);
    EXPECT_EQ(std::string(mono->DeviceVendorName.GetValue().c_str()), "Corvex");
    // Members whose feature the camera lacks stay unbound.
    EXPECT_EQ(GetFeatureNode(mono->BalanceRatio), nullptr);
    color->Init();
    EXPECT_EQ(GetFeatureNode(color->BalanceRatio), &color->BalanceRatio);
    // The selector decides which channel BalanceRatio reads and writes, so it is set first.
    color->BalanceRatioSelector.SetValue(BalanceRatioSelector_Blue);
    color->BalanceRatio.SetValue(2.0);
    EXPECT_DOUBLE_EQ(color->BalanceRatio.GetValue(), 2.0);
    EXPECT_EQ(GetFeatureNode(mono->Scan3dAxisMin), nullptr);
    // Transport-layer members are bound from the start.
    EXPECT_EQ(mono->TLStream.StreamBufferCountMode.GetValue(), StreamBufferCountMode_Auto);
    EXPECT_EQ(mono->TLDevice.DeviceAccessStatus.GetValue(), DeviceAccessStatus_OpenReadWrite);
    // DeInit undoes the binding, so the member has no node again, as before Init.
    mono->DeInit();
    EXPECT_EQ(GetFeatureNode(mono->Width), nullptr);
}

TEST_F(CameraSystem, InitOnSeveralThreadsAtOnceBindsTheMembersOnce)
{
    // Four threads call Init together; the members were bound by all of them
    // at once, which corrupted the heap when their tables were first made.
    for (int round = 0; round < 20; ++round)
    {
        // Threads spin on this flag until all four have been created, which makes their Init calls
        // overlap instead of running one after another as each thread starts.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                mono->Init();
            });
        go = true;
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(mono->PixelFormat.GetValue(), PixelFormat_Mono8);
        EXPECT_EQ(mono->Width.GetValue(), 640);
        // One DeInit undoes all four Init calls, so Init does not count its callers. It also
        // leaves the members unbound, which makes the next round bind them afresh.
        mono->DeInit();
        EXPECT_EQ(GetFeatureNode(mono->Width), nullptr);
    }
}

// Refusals come before the cutting of the memory into buffers, whose cost
// grows with the size: a running stream or an impossible size fails at once.
TEST_F(CameraSystem, UserMemoryRefusalsComeFirst)
{
    mono->Init();
    std::vector<std::byte> memory(64);
    // Turns the outcome into an error code, so that the order of the refusals can be compared
    // directly. CORVEX_ERR_SUCCESS means that nothing was thrown.
    const auto errorOf = [&](size_t size) {
        try
        {
            mono->SetUserBuffers(memory.data(), size);
        }
        catch (const Exception& e)
        {
            return e.GetError();
        }
        return CORVEX_ERR_SUCCESS;
    };
    // The size claims far more than the 64 bytes that exist, so the call has to be refused before
    // any of the memory is touched or divided.
    EXPECT_EQ(errorOf(SIZE_MAX), CORVEX_ERR_INVALID_PARAMETER);
    mono->BeginAcquisition();
    // The same impossible size now gives a different error: the check for a running stream comes
    // before the check of the size.
    EXPECT_EQ(errorOf(SIZE_MAX), CORVEX_ERR_RESOURCE_IN_USE);
    mono->EndAcquisition();
}

// A map or node its user kept across DeInit refuses every operation with the
// camera's "not initialized" error instead of reaching freed memory, and
// serves again after the next Init.
TEST_F(CameraSystem, NodeMapKeptAcrossDeInitRefusesUntilInit)
{
    mono->Init();
    GenApi::INodeMap& map = mono->GetNodeMap();
    GenApi::CIntegerPtr width = map.GetNode("Width");
    width->SetValue(320);
    // The callback does nothing; the registration is made just to be ended after DeInit.
    const GenApi::CallbackHandleType registration = GenApi::Register(width->GetNode(), [](GenApi::INode*) {});
    mono->DeInit();
    EXPECT_TRUE(GenApi::Deregister(registration));  // ending a registration needs no device
    // Runs one operation and demands this exact error code, so a failure for some other reason
    // does not pass as the expected refusal.
    const auto expectNotInitialized = [](const std::function<void()>& operation) {
        try
        {
            operation();
            ADD_FAILURE() << "the operation must be refused";
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(e.GetError(), CORVEX_ERR_NOT_INITIALIZED) << e.what();
        }
    };
    expectNotInitialized([&] { map.GetNode("Width"); });
    expectNotInitialized([&] { map.GetNumNodes(); });
    expectNotInitialized([&] { width->GetValue(); });
    expectNotInitialized([&] { width->SetValue(64); });
    mono->Init();
    // The map keeps its address across DeInit and Init, which is why the reference and the node
    // pointer taken earlier can be used again.
    EXPECT_EQ(&mono->GetNodeMap(), &map);
    width->SetValue(480);
    EXPECT_EQ(mono->Width.GetValue(), 480);  // the same node the members bind to again
}

TEST_F(CameraSystem, GetNextImageDeliversImagesAndTimesOut)
{
    EXPECT_THROW(mono->BeginAcquisition(), Exception);  // not initialized
    InitFast(mono);
    mono->BeginAcquisition();
    EXPECT_TRUE(mono->IsStreaming());
    EXPECT_THROW(mono->Width.SetValue(320), Exception);  // locked while streaming
    // Holds the previous frame's ID. IDs have to rise but may skip values, since with an unlimited
    // frame rate some frames can be lost between two grabs.
    uint64_t lastId = 0;
    for (int i = 0; i < 20; ++i)
    {
        ImagePtr image = mono->GetNextImage(5000);
        EXPECT_FALSE(image->IsIncomplete());
        EXPECT_EQ(image->GetWidth(), 640u);
        EXPECT_EQ(image->GetHeight(), 480u);
        EXPECT_EQ(image->GetPixelFormat(), PixelFormat_Mono8);
        EXPECT_EQ(image->GetStride(), 640u);
        if (i > 0)
            EXPECT_GT(image->GetFrameID(), lastId);
        lastId = image->GetFrameID();
        // An image counts as in use from the moment it is handed out until Release. Holding one at
        // a time, the count goes from 1 back to 0 in each pass.
        EXPECT_EQ(mono->GetNumImagesInUse(), 1u);
        image->Release();
        EXPECT_EQ(mono->GetNumImagesInUse(), 0u);
    }
    mono->EndAcquisition();
    EXPECT_FALSE(mono->IsStreaming());

    // Triggered without a trigger: the grab times out with CORVEX_ERR_TIMEOUT.
    mono->TriggerMode.SetValue(TriggerMode_On);
    mono->BeginAcquisition();
    try
    {
        (void)mono->GetNextImage(50);
        FAIL() << "expected a timeout";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), CORVEX_ERR_TIMEOUT);
    }
    mono->TriggerSoftware.Execute();
    // Frame IDs start again at 0 with a new acquisition: the first run delivered 20 images, yet
    // this one is number 0.
    EXPECT_EQ(mono->GetNextImage(5000)->GetFrameID(), 0u);
    mono->EndAcquisition();
}

TEST_F(CameraSystem, WaitChecksRunWhileNoImageIsReady)
{
    InitFast(mono);
    mono->TriggerMode.SetValue(TriggerMode_On);
    mono->BeginAcquisition();
    // The calls that take a WaitCheck are made through CameraBase, so the cast has to succeed
    // before the test can go on.
    auto* camera = dynamic_cast<CameraBase*>(mono.get());
    ASSERT_NE(camera, nullptr);

    // Nothing comes: the checks run, and the timeout is the plain form's.
    int checks = 0;
    // A WaitCheck pairs an interval with a function to run. With 5 ms in a 60 ms wait about 12
    // runs would fit; the test asks just for more than one, so a slow machine does not fail it.
    const WaitCheck count{std::chrono::milliseconds(5), [&] { ++checks; }};
    // Filled by a wait without checks and used as the reference for the next one. If that wait did
    // not time out, the string stays empty and the comparison fails.
    std::string plainMessage;
    try
    {
        (void)camera->GetNextImage(60, 0);
    }
    catch (const Exception& e)
    {
        plainMessage = e.GetErrorMessage();
    }
    try
    {
        (void)camera->GetNextImage(60, 0, count);
        FAIL() << "expected a timeout";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), CORVEX_ERR_TIMEOUT);
        EXPECT_EQ(std::string(e.GetErrorMessage()), plainMessage);
    }
    EXPECT_GT(checks, 1);

    // A check that throws ends the wait with its own exception and takes nothing.
    struct Interrupted
    {
    };
    checks = 0;
    // Throws on its third run. The wait below has no timeout, so this exception is what ends it.
    const WaitCheck interrupt{std::chrono::milliseconds(5), [&] {
                                  if (++checks == 3)
                                      throw Interrupted{};
                              }};
    EXPECT_THROW((void)camera->GetNextImage(EVENT_TIMEOUT_INFINITE, 0, interrupt), Interrupted);
    EXPECT_EQ(checks, 3);
    mono->TriggerSoftware.Execute();
    // The frame must have arrived before the wait starts, otherwise a check could run first and
    // the count of 0 below would not hold.
    ASSERT_TRUE(WaitFor([&] { return mono->TLStream.StreamReceivedFrameCount.GetValue() >= 1; }));
    checks = 0;
    ImagePtr first = camera->GetNextImage(EVENT_TIMEOUT_INFINITE, 0, interrupt);
    EXPECT_EQ(first->GetFrameID(), 0u);
    EXPECT_EQ(checks, 0) << "checks run only while no image is ready";
    first->Release();

    // An image that arrives between checks ends the wait: nothing is dropped.
    checks = 0;
    // Fires one trigger, on the second run, and later runs do nothing. The wait thus starts with
    // no image ready and ends through a frame its own check caused.
    const WaitCheck trigger{std::chrono::milliseconds(5), [&] {
                                if (++checks == 2)
                                    mono->TriggerSoftware.Execute();
                            }};
    ImagePtr second = camera->GetNextImage(EVENT_TIMEOUT_INFINITE, 0, trigger);
    // ID 1 directly follows the ID 0 taken above, so neither the interrupted wait nor the checks
    // used up a frame.
    EXPECT_EQ(second->GetFrameID(), 1u);
    second->Release();
    mono->EndAcquisition();
}

TEST_F(CameraSystem, TimeoutWithEveryBufferHeldSaysSo)
{
    InitFast(mono);
    mono->TLStream.StreamBufferCountMode.SetValue(StreamBufferCountMode_Manual);
    // A small fixed number lets the test hold every buffer; it goes with the manual count mode set
    // just before.
    mono->TLStream.StreamBufferCountManual.SetValue(3);
    mono->BeginAcquisition();
    std::vector<ImagePtr> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(mono->GetNextImage(5000));
    // Frames are not limited here, so the timeout comes from the held images: with all three
    // buffers out, there is none left to fill.
    try
    {
        (void)mono->GetNextImage(50);
        FAIL() << "expected a timeout";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), CORVEX_ERR_TIMEOUT);
        const std::string message = e.GetErrorMessage();
        EXPECT_NE(message.find("Failed waiting for an image (timeout 50 ms)."), std::string::npos) << message;
        EXPECT_NE(message.find("All 3 buffers"), std::string::npos) << message;
        EXPECT_NE(message.find("Release()"), std::string::npos) << message;
    }
    for (auto& image : held)
        image->Release();
    // Once the images are released their buffers can be filled again, and the same stream delivers
    // without a restart.
    EXPECT_NO_THROW(mono->GetNextImage(5000)->Release());
    mono->EndAcquisition();

    // An ordinary timeout (no frame comes) does not blame held images.
    mono->TriggerMode.SetValue(TriggerMode_On);
    mono->BeginAcquisition();
    try
    {
        (void)mono->GetNextImage(20);
        FAIL() << "expected a timeout";
    }
    catch (const Exception& e)
    {
        // The whole message is compared, not a part of it, which proves that no hint about held
        // buffers was added.
        EXPECT_EQ(std::string(e.GetErrorMessage()), "Failed waiting for an image (timeout 20 ms).");
    }
    mono->EndAcquisition();
}

// Runs the same overload through four modes: six triggered frames, IDs 0 to 5, go into four
// buffers while nobody takes an image. The ID of the first image then shows which frames the mode
// kept.
TEST_F(CameraSystem, BufferHandlingModes)
{
    InitFast(mono);
    mono->TLStream.StreamBufferCountMode.SetValue(StreamBufferCountMode_Manual);
    mono->TLStream.StreamBufferCountManual.SetValue(4);
    struct Case
    {
        StreamBufferHandlingModeEnum mode;
        bool newestFirst;
    };
    for (const Case c :
         {Case{StreamBufferHandlingMode_OldestFirst, false}, Case{StreamBufferHandlingMode_NewestOnly, true},
          Case{StreamBufferHandlingMode_NewestFirst, true}, Case{StreamBufferHandlingMode_OldestFirstOverwrite, false}})
    {
        SCOPED_TRACE(c.mode);
        mono->TLStream.StreamBufferHandlingMode.SetValue(c.mode);
        mono->TriggerMode.SetValue(TriggerMode_On);
        mono->BeginAcquisition();
        EXPECT_EQ(mono->TLStream.StreamAnnouncedBufferCount.GetValue(), 4);
        // Six frames into four buffers, nobody taking them.
        for (int i = 0; i < 6; ++i)
        {
            mono->TriggerSoftware.Execute();
            // Waits for each frame before triggering the next. Received and lost frames are added
            // up, because a frame that finds no free buffer may be counted as lost instead of
            // received.
            ASSERT_TRUE(WaitFor([&] {
                return mono->TLStream.StreamReceivedFrameCount.GetValue() +
                           mono->TLStream.StreamLostFrameCount.GetValue() >=
                       i + 1;
            }));
        }
        ImagePtr first = mono->GetNextImage(5000);
        // OldestFirst keeps 0 to 3 and loses 4 and 5, hence first ID 0 and two lost. Overwriting
        // drops 0 and 1 in favour of the later frames, so the oldest left is 2. Both newest modes
        // hand out 5.
        if (c.mode == StreamBufferHandlingMode_OldestFirst)
        {
            EXPECT_EQ(first->GetFrameID(), 0u);
            EXPECT_EQ(mono->TLStream.StreamLostFrameCount.GetValue(), 2);
        }
        else if (c.mode == StreamBufferHandlingMode_OldestFirstOverwrite)
            EXPECT_EQ(first->GetFrameID(), 2u);
        else
            EXPECT_EQ(first->GetFrameID(), 5u);
        // NewestOnly leaves no older image behind the newest, so a second grab times out.
        if (c.mode == StreamBufferHandlingMode_NewestOnly)
            EXPECT_THROW(mono->GetNextImage(20), Exception);
        first->Release();
        mono->EndAcquisition();
    }
}

TEST_F(CameraSystem, ImageEventsAndHeldImages)
{
    // Keeps the first three images and merely counts the rest; keeping them all would hold on to
    // every buffer and stop the stream. The count is atomic so that the test can poll it without
    // the mutex.
    struct Handler : ImageEventHandler
    {
        void OnImageEvent(ImagePtr image) override
        {
            std::lock_guard lock(mutex);
            if (kept.size() < 3)
                kept.push_back(image);
            ++count;
        }
        std::mutex mutex;
        std::vector<ImagePtr> kept;
        std::atomic<int> count{0};
    };
    InitFast(mono);
    Handler handler;
    mono->RegisterEventHandler(handler, 0);
    EXPECT_THROW(mono->RegisterEventHandler(handler), Exception);  // twice
    // De-initialising is refused until the handler is unregistered.
    EXPECT_THROW(mono->DeInit(), Exception);                       // handlers still registered
    mono->BeginAcquisition();
    // Ten callbacks are more than the three kept images, so frames keep coming while those are
    // held.
    ASSERT_TRUE(WaitFor([&] { return handler.count.load() >= 10; }));
    mono->EndAcquisition();
    mono->UnregisterEventHandler(handler);
    EXPECT_THROW(mono->UnregisterEventHandler(handler), Exception);
    // Kept images stay readable after the callback and after the stream stopped.
    std::lock_guard lock(handler.mutex);
    ASSERT_EQ(handler.kept.size(), 3u);
    EXPECT_EQ(mono->GetNumImagesInUse(), 3u);
    EXPECT_NE(handler.kept[0]->GetData(), nullptr);
    // Dropping the last pointers returns the images without a call to Release, and the count falls
    // from 3 to 0.
    handler.kept.clear();
    EXPECT_EQ(mono->GetNumImagesInUse(), 0u);
}

TEST_F(CameraSystem, HandlerDestroyedWhileRegisteredDetachesItself)
{
    struct Handler : ImageEventHandler
    {
        // Detaching must happen in this destructor. By the time the base class destructor runs,
        // count is destroyed and the override is no longer reachable, so a callback arriving then
        // would hit a half-destroyed object.
        ~Handler() override { DetachFromRegistries(); }  // before this part is gone
        void OnImageEvent(ImagePtr) override { ++count; }
        std::atomic<int> count{0};
    };
    InitFast(mono);
    mono->BeginAcquisition();
    {
        // The inner scope destroys the handler while it is still registered and the stream is
        // still running.
        Handler handler;
        mono->RegisterEventHandler(handler, 0);
        ASSERT_TRUE(WaitFor([&] { return handler.count.load() >= 3; }));
    }
    // Frames keep flowing to GetNextImage once the handler is gone.
    EXPECT_NO_THROW(mono->GetNextImage(5000)->Release());
    mono->EndAcquisition();
    // DeInit is refused while a handler is registered, so its success shows that no registration
    // was left behind.
    EXPECT_NO_THROW(mono->DeInit());
}

TEST_F(CameraSystem, DeviceEventsCarryPayloads)
{
    struct Handler : DeviceEventHandler
    {
        void OnDeviceEvent(GenICam::gcstring eventName) override
        {
            std::lock_guard lock(mutex);
            names.push_back(eventName.c_str());
            EXPECT_EQ(GetDeviceEventName(), eventName);
            EXPECT_EQ(GetEventType(), CORVEX_EVENT_DEVICE);
            // The size is checked before the cast, so an event with a shorter payload is not read
            // past its end.
            if (GetEventPayloadDataSize() >= sizeof(DeviceEventExposureEndData))
                frameIds.push_back(static_cast<const DeviceEventExposureEndData*>(GetEventPayloadData())->frameID);
        }
        std::mutex mutex;
        std::vector<std::string> names;
        std::vector<uint64_t> frameIds;
    };
    InitFast(mono);
    // The selector names the event that EventNotification then switches on, so it has to be set
    // first.
    mono->EventSelector.SetValue(EventSelector_ExposureEnd);
    mono->EventNotification.SetValue(EventNotification_On);
    Handler handler;
    mono->RegisterEventHandler(handler, "EventExposureEnd");
    mono->BeginAcquisition();
    ASSERT_TRUE(WaitFor([&] {
        // The callback appends to this vector while the test polls it, so even reading its size
        // needs the mutex.
        std::lock_guard lock(handler.mutex);
        return handler.frameIds.size() >= 3;
    }));
    mono->EndAcquisition();
    mono->UnregisterEventHandler(handler);
    std::lock_guard lock(handler.mutex);
    EXPECT_EQ(handler.names.front(), "EventExposureEnd");
    EXPECT_EQ(handler.frameIds[0], 0u);
    EXPECT_EQ(handler.frameIds[1], 1u);
    // The event data nodes hold the latest event.
    EXPECT_GE(mono->EventExposureEndFrameID.GetValue(), 2);
}

TEST_F(CameraSystem, PortAccessUserBuffersAndActions)
{
    mono->Init();
    // ReadPort/WritePort reach the device's registers (8-byte integer registers).
    auto* width = dynamic_cast<GenApi::IRegister*>(mono->GetNodeMap().GetNode("LUTValueAll"));
    ASSERT_NE(width, nullptr);
    const uint64_t address = static_cast<uint64_t>(width->GetAddress());
    uint32_t value = 0xFFFFFFFF;
    mono->WritePort(address, &value, 4);
    // Cleared so that the value compared below can only come from the device, not from the earlier
    // write.
    value = 0;
    mono->ReadPort(address, &value, 4);
    EXPECT_EQ(value, 255u);  // the LUT clamps to 8 bits

    // User buffers: three payloads in one block.
    mono->AcquisitionFrameRateEnable.SetValue(false);
    const size_t payload = static_cast<size_t>(mono->PayloadSize.GetValue());
    // The 10 extra bytes are too few for a fourth buffer. With a payload of 640 * 480 = 307200
    // bytes the block has 921610, which divides into three whole buffers and a remainder that is
    // left over.
    std::vector<std::byte> memory(payload * 3 + 10);
    mono->SetBufferOwnership(BUFFER_OWNERSHIP_USER);
    mono->SetUserBuffers(memory.data(), memory.size());
    EXPECT_EQ(mono->GetUserBufferCount(), 3u);
    EXPECT_EQ(mono->GetUserBufferSize(), payload);
    mono->BeginAcquisition();
    ImagePtr image = mono->GetNextImage(5000);
    const auto* data = static_cast<const std::byte*>(image->GetData());
    // The image data lies inside the caller's block, so the frame was written to the user's memory
    // and not to a buffer of the library.
    EXPECT_TRUE(data >= memory.data() && data < memory.data() + memory.size());
    image->Release();
    mono->EndAcquisition();
    mono->SetBufferOwnership(BUFFER_OWNERSHIP_SYSTEM);

    // Action commands trigger cameras whose keys match.
    mono->ActionDeviceKey.SetValue(0x1234);
    mono->ActionGroupKey.SetValue(1);
    // The command below carries group mask 0x01, which shares a bit with this 0xFF; the device key
    // and group key must match as well.
    mono->ActionGroupMask.SetValue(0xFF);
    mono->TriggerMode.SetValue(TriggerMode_On);
    mono->TriggerSource.SetValue(TriggerSource_Action0);
    mono->BeginAcquisition();
    ActionCommandResult results[4];
    // Goes in as the capacity of results and comes back as the number of entries filled: 4 in, 1
    // out, since just one camera answered.
    unsigned int size = 4;
    system->SendActionCommand(0x1234, 1, 0x01, 0, &size, results);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(results[0].Status, ACTION_COMMAND_STATUS_OK);
    EXPECT_EQ(mono->GetNextImage(5000)->GetFrameID(), 0u);
    // The device key differs, so no frame is triggered and the next grab times out.
    system->SendActionCommand(0x9999, 1, 0x01);
    EXPECT_THROW(mono->GetNextImage(50), Exception);
    mono->EndAcquisition();
}

TEST_F(CameraSystem, HotPlugThroughTheInterfaceNodeMap)
{
    struct Handler : InterfaceEventHandler
    {
        void OnDeviceArrival(uint64_t serial) override
        {
            std::lock_guard lock(mutex);
            arrived.push_back(serial);
        }
        void OnDeviceRemoval(uint64_t serial) override
        {
            std::lock_guard lock(mutex);
            removed.push_back(serial);
        }
        std::mutex mutex;
        std::vector<uint64_t> arrived, removed;
    };
    Handler handler;
    InterfacePtr iface = system->GetInterfaces().GetByIndex(0);
    iface->RegisterEventHandler(handler);
    auto& map = iface->GetTLNodeMap();
    // The specification is set before the add command, which creates the device it describes.
    dynamic_cast<GenApi::IString&>(*map.GetNode("SimulatedDeviceSpec")).SetValue("mono:128x64");
    dynamic_cast<GenApi::ICommand&>(*map.GetNode("SimulatedDeviceAdd")).Execute();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(handler.mutex);
        return handler.arrived.size() == 1;
    }));
    EXPECT_TRUE(system->UpdateCameras());
    CameraList now = system->GetCameras();
    ASSERT_EQ(now.GetSize(), 3u);
    const uint64_t serial = handler.arrived[0];
    // The event reports the serial as a number while the list looks it up as text, hence the
    // conversion.
    CameraPtr added = now.GetBySerial(std::to_string(serial));
    ASSERT_TRUE(added.IsValid());
    EXPECT_TRUE(added->IsValid());
    // Remove it again (it is the third device of the interface).
    iface->TLInterface.DeviceSelector.SetValue(2);
    EXPECT_EQ(std::string(iface->TLInterface.DeviceSerialNumber.GetValue().c_str()), std::to_string(serial));
    dynamic_cast<GenApi::IInteger&>(*map.GetNode("SimulatedDeviceSelector")).SetValue(2);
    dynamic_cast<GenApi::ICommand&>(*map.GetNode("SimulatedDeviceRemove")).Execute();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(handler.mutex);
        return handler.removed.size() == 1;
    }));
    EXPECT_EQ(handler.removed[0], serial);
    // The pointer still refers to the camera object, but the object now reports that its device is
    // gone and refuses Init.
    EXPECT_FALSE(added->IsValid());
    EXPECT_THROW(added->Init(), Exception);
    EXPECT_EQ(system->GetCameras().GetSize(), 2u);
    iface->UnregisterEventHandler(handler);
    added = nullptr;
    now.Clear();
    iface = nullptr;
}

TEST_F(CameraSystem, LoggingEventsFollowTheLevel)
{
    struct Handler : LoggingEventHandler
    {
        void OnLogEvent(LoggingEventDataPtr data) override
        {
            std::lock_guard lock(mutex);
            messages.push_back(data->GetLogMessage());
            priorities.push_back(data->GetPriority());
        }
        std::mutex mutex;
        std::vector<std::string> messages;
        std::vector<int> priorities;
    };
    Handler handler;
    system->RegisterLoggingEventHandler(handler);
    // The level is raised before mono is initialised, so its message is filtered out, and lowered
    // again before color is.
    system->SetLoggingEventPriorityLevel(LOG_LEVEL_ERROR);
    mono->Init();  // logs at INFO: filtered out
    system->SetLoggingEventPriorityLevel(LOG_LEVEL_INFO);
    color->Init();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(handler.mutex);
        return !handler.messages.empty();
    }));
    // Unregistering comes before the lock is taken: if it had to wait for a callback that needs
    // the same mutex, holding the mutex here would block both.
    system->UnregisterLoggingEventHandler(handler);
    std::lock_guard lock(handler.mutex);
    // Exactly one message proves that the one from mono was discarded, not held back until the
    // level was lowered.
    EXPECT_EQ(handler.messages.size(), 1u);
    EXPECT_NE(handler.messages[0].find(color->GetUniqueID().c_str()), std::string::npos);
    EXPECT_EQ(handler.priorities[0], LOG_LEVEL_INFO);
}

TEST_F(CameraSystem, Throughput640x480Mono8)
{
    InitFast(mono);
    mono->TLStream.StreamBufferHandlingMode.SetValue(StreamBufferHandlingMode_OldestFirst);
    mono->BeginAcquisition();
    const int frames = 3000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        mono->GetNextImage(5000)->Release();
    // The time is taken before EndAcquisition, so stopping the stream does not count. As an
    // example, 3000 frames in 0.5 s are reported as 6000 frames/s.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    mono->EndAcquisition();
    // Reported, not asserted: the machine is shared.
    std::printf("[ info ] %d frames of 640x480 Mono8 in %.3f s: %.0f frames/s, %lld lost\n", frames, seconds,
                frames / seconds, static_cast<long long>(mono->TLStream.StreamLostFrameCount.GetValue()));
}

TEST_F(CameraSystem, InterfaceArrivalThroughTheSystemNodeMap)
{
    // Both callbacks write to one list with a sign in front of the ID, so the order of arrival and
    // removal can be checked as well as their number.
    struct Handler : SystemEventHandler
    {
        void OnInterfaceArrival(std::string id) override
        {
            std::lock_guard lock(mutex);
            events.push_back("+" + id);
        }
        void OnInterfaceRemoval(std::string id) override
        {
            std::lock_guard lock(mutex);
            events.push_back("-" + id);
        }
        std::mutex mutex;
        std::vector<std::string> events;
    };
    Handler handler;
    system->RegisterEventHandler(handler);
    EXPECT_THROW(system->RegisterEventHandler(handler), Exception);
    auto& map = system->GetTLNodeMap();
    dynamic_cast<GenApi::ICommand&>(*map.GetNode("SimulatedInterfaceAdd")).Execute();
    EXPECT_EQ(system->GetInterfaces().GetSize(), 2u);
    dynamic_cast<GenApi::ICommand&>(*map.GetNode("SimulatedInterfaceRemove")).Execute();
    // With the added interface gone, a second removal throws and the original interface stays.
    EXPECT_THROW(dynamic_cast<GenApi::ICommand&>(*map.GetNode("SimulatedInterfaceRemove")).Execute(), Exception);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(handler.mutex);
        // The two commands that succeeded make two events; the refused removal is expected to add
        // none.
        return handler.events.size() == 2;
    }));
    system->UnregisterEventHandler(handler);
    EXPECT_EQ(system->GetInterfaces().GetSize(), 1u);
    std::lock_guard lock(handler.mutex);
    EXPECT_EQ(handler.events[0], "+VIF-2");
    EXPECT_EQ(handler.events[1], "-VIF-2");
}
