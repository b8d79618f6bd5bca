#pragma once

// Shared by the camera suites: waiting for something another thread does, and
// a fixture holding one initialised simulated camera.

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace camera_test
{

// True once pred() holds; false after 20 s (a hang detector, not a timing).
template <class Pred>
bool WaitFor(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One simulated camera of the given kind and size, initialised with its frame
// rate unlimited; stopped, de-initialised and released after the test.
class OneCamera : public ::testing::Test
{
protected:
    explicit OneCamera(std::string spec) : m_spec(std::move(spec)) {}

    void SetUp() override
    {
        ::setenv("CORVEX_SIM_CAMERAS", m_spec.c_str(), 1);
        system = Corvex::System::GetInstance();
        cameras = system->GetCameras();
        ASSERT_EQ(cameras.GetSize(), 1u);
        cam = cameras.GetByIndex(0);
        cam->Init();
        cam->AcquisitionFrameRateEnable.SetValue(false);
    }

    void TearDown() override
    {
        if (cam && cam->IsStreaming())
            cam->EndAcquisition();
        if (cam && cam->IsInitialized())
            cam->DeInit();
        cam = nullptr;
        cameras.Clear();
        system->ReleaseInstance();
        system = nullptr;
        ::unsetenv("CORVEX_SIM_CAMERAS");
    }

    Corvex::SystemPtr system;
    Corvex::CameraList cameras;
    Corvex::CameraPtr cam;

private:
    std::string m_spec;
};

}  // namespace camera_test
