// Stopping a camera through its node map while image handlers are busy with
// frames that need the same map (reading features, showing chunk data).

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/Synch.h"
#include "Corvex/System.h"

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

using namespace Corvex;
using camera_test::WaitFor;

namespace
{

using namespace std::chrono_literals;

// Runs action on a thread of its own. A deadlocked thread cannot be recovered,
// so when action has not finished after 10 s the failure is reported and the
// run ends here instead of hanging.
template <class Action>
void MustFinish(const std::string& what, Action action)
{
    std::packaged_task<void()> task(std::move(action));
    auto done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(10s) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not finish: deadlock";
        std::fflush(nullptr);
        thread.detach();
        std::_Exit(EXIT_FAILURE);
    }
    thread.join();
    done.get();
}

// Counts frames; the first one waits in the handler until the test lets it go.
// Frames seen after `ended` was set are counted as late.
struct Handler : ImageEventHandler
{
    explicit Handler(CameraPtr camera, bool readFeature) : cam(std::move(camera)), readFeature(readFeature) {}

    void OnImageEvent(ImagePtr) override
    {
        if (ended.load())
            ++late;
        if (count.fetch_add(1) == 0)
        {
            entered.set_value();
            release.get_future().wait();
        }
        if (readFeature)
            width = cam->Width.GetValue();  // the device map's lock
        ++finished;
    }

    CameraPtr cam;
    const bool readFeature;
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<int> count{0};
    std::atomic<int> finished{0};
    std::atomic<int> late{0};
    std::atomic<bool> ended{false};
    std::atomic<int64_t> width{0};
};

class StopWithHandlers : public camera_test::OneCamera
{
protected:
    StopWithHandlers() : OneCamera("mono:640x480") {}

    // Executes a command of the device map the way a user holding the map's lock does.
    void ExecuteLocked(const char* command, const std::function<void()>& whileLocked = {})
    {
        GenApi::INodeMap& map = cam->GetNodeMap();
        auto* node = dynamic_cast<GenApi::ICommand*>(map.GetNode(command));
        ASSERT_NE(node, nullptr) << command;
        const GenApi::AutoLock lock(map.GetLock());
        if (whileLocked)
            whileLocked();
        node->Execute();
    }

    // After the device was stopped behind the camera's back: the camera still
    // ends acquisition, restarts, and delivers nothing once EndAcquisition returned.
    void EndRestartAndEnd(Handler& handler)
    {
        MustFinish("EndAcquisition", [&] { cam->EndAcquisition(); });
        const int before = handler.count.load();
        cam->AcquisitionFrameRateEnable.SetValue(false);
        cam->BeginAcquisition();
        EXPECT_TRUE(WaitFor([&] { return handler.finished.load() >= before + 5; }));
        MustFinish("EndAcquisition after a restart", [&] { cam->EndAcquisition(); });
        handler.ended = true;
        cam->UnregisterEventHandler(handler);
        EXPECT_EQ(handler.late.load(), 0);
        MustFinish("DeInit", [&] { cam->DeInit(); });
    }
};

class StopCommand : public StopWithHandlers, public ::testing::WithParamInterface<const char*>
{
};

}  // namespace

// The handler reads a feature while the command holds the map: the command must
// not wait for that frame to be through.
TEST_P(StopCommand, CommandWhileAHandlerReadsTheDeviceMap)
{
    Handler handler(cam, true);
    cam->RegisterEventHandler(handler, 0);
    cam->BeginAcquisition();
    ASSERT_EQ(handler.entered.get_future().wait_for(20s), std::future_status::ready);
    MustFinish(GetParam(), [&] { ExecuteLocked(GetParam(), [&] { handler.release.set_value(); }); });
    // The frame in the handler completes once the map is free.
    EXPECT_TRUE(WaitFor([&] { return handler.finished.load() >= 1; }));
    EXPECT_EQ(handler.width.load(), cam->Width.GetValue());
    EndRestartAndEnd(handler);
}

INSTANTIATE_TEST_SUITE_P(Commands, StopCommand,
                         ::testing::Values("AcquisitionStop", "AcquisitionAbort", "DeviceReset"));

// A frame waiting to show its chunk data in the device map (before any handler
// runs) while the stop command holds the map.
TEST_F(StopWithHandlers, StopWhileAFrameWaitsToShowItsChunks)
{
    cam->ChunkModeActive.SetValue(true);
    Handler handler(cam, false);
    cam->RegisterEventHandler(handler, 0);
    cam->BeginAcquisition();
    ASSERT_EQ(handler.entered.get_future().wait_for(20s), std::future_status::ready);
    MustFinish("AcquisitionStop", [&] {
        ExecuteLocked("AcquisitionStop", [&] {
            handler.release.set_value();
            // The next frame has its buffer: it is past the camera's stop check
            // and needs the map to attach its chunks.
            EXPECT_TRUE(WaitFor([&] { return cam->TLStream.StreamStartedFrameCount.GetValue() >= 2; }));
        });
    });
    EndRestartAndEnd(handler);
}
