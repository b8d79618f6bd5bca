// libCorvUpdate against the simulated cameras of the system.

#include "Corvex/CorvUpdate.h"

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IString.h"
#include "Corvex/System.h"

#include "FirmwareFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvex;
using firmware_test::MakeFirmware;

namespace
{

// One recorded call of the progress hook. The stage is copied into a string, so the record does
// not depend on how long the caller's text lives.
struct ProgressCall
{
    std::string stage;
    unsigned int percent;
    int step;
    int total;
    std::thread::id thread;
};

// Guards the globals below. The hooks are plain functions with no context argument, so they can
// reach the tests only through globals.
std::mutex g_mutex;
std::vector<ProgressCall> g_progress;
std::vector<std::string> g_messages;
int g_cancelAtPercent = -1;  // the progress hook cancels the writing stage there

// A non-zero result asks the updater to cancel. With g_cancelAtPercent at 50, 49 percent returns 0
// and 50 returns 1, in the writing stage only. Since the hook locks g_mutex, a test must not hold
// that lock while it calls the updater.
int OnProgress(const char* stage, unsigned int percent, int step, int total)
{
    std::lock_guard lock(g_mutex);
    g_progress.push_back({stage, percent, step, total, std::this_thread::get_id()});
    return std::string(stage) == "Writing firmware" && g_cancelAtPercent >= 0 &&
           percent >= static_cast<unsigned int>(g_cancelAtPercent);
}

int OnMessage(const char* text)
{
    std::lock_guard lock(g_mutex);
    g_messages.emplace_back(text);
    return 0;
}

// Gives each test a scratch directory, installed hooks with empty records, and the serial numbers
// of a mono and a colour camera. Camera firmware is not restored afterwards, so a test compares
// with the version it read itself.
class Update : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("corvex_update_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        CorvUpdate::SetProgressCallback(&OnProgress);
        CorvUpdate::SetMessageCallback(&OnMessage);
        std::lock_guard lock(g_mutex);
        g_progress.clear();
        g_messages.clear();
        // A cancellation test that stopped early could have left a limit behind, which would
        // cancel the updates of the next test.
        g_cancelAtPercent = -1;
        m_system = System::GetInstance();
        CameraList cameras = m_system->GetCameras();
        ASSERT_GE(cameras.GetSize(), 2u);
        for (unsigned int i = 0; i < cameras.GetSize(); ++i)
        {
            auto camera = cameras.GetByIndex(i);
            // Node values are read between Init and DeInit. A model containing "Virtual M" fills
            // m_mono and any other fills m_color; if several cameras match, the last one listed
            // stays.
            camera->Init();
            (Model(camera).find("Virtual M") != std::string::npos ? m_mono : m_color) = Serial(camera);
            camera->DeInit();
        }
    }

    void TearDown() override
    {
        CorvUpdate::SetProgressCallback(nullptr);
        CorvUpdate::SetMessageCallback(nullptr);
        std::filesystem::remove_all(m_dir);
    }

    // Expects an initialised camera and the name of a string node, because the result of the cast
    // is used directly.
    static std::string Text(const CameraPtr& camera, const char* name)
    {
        auto* node = dynamic_cast<GenApi::IString*>(camera->GetNodeMap().GetNode(name));
        return node->GetValue().c_str();
    }
    static std::string Model(const CameraPtr& camera) { return Text(camera, "DeviceModelName"); }
    static std::string Serial(const CameraPtr& camera) { return Text(camera, "DeviceSerialNumber"); }

    // Looks the camera up in a new list, opens it just long enough to read the version, and leaves
    // it closed for the updater.
    std::string Firmware(const std::string& serial)
    {
        CameraPtr camera = m_system->GetCameras().GetBySerial(serial);
        EXPECT_TRUE(camera.IsValid()) << serial;
        camera->Init();
        const std::string version = Text(camera, "DeviceFirmwareVersion");
        camera->DeInit();
        return version;
    }

    std::string WriteFile(const std::string& name, const std::vector<std::byte>& bytes)
    {
        const auto path = m_dir / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed out.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    std::filesystem::path m_dir;
    SystemPtr m_system;
    std::string m_mono, m_color;
};

TEST_F(Update, InstallsFirmwareAndReportsEveryStage)
{
    const std::string before = Firmware(m_mono);
    // The process id in the version keeps the target from being what the camera already runs,
    // which would defeat the comparison with the earlier version.
    const auto file = WriteFile("next.cvxfw", MakeFirmware("9.1.0." + std::to_string(::getpid()), 50000));
    ASSERT_EQ(CorvUpdate::UpdateFirmware({"--serial", m_mono, "--file", file}), CorvUpdate::kUpdateSuccess)
        << CorvUpdate::GetErrorMessage();
    EXPECT_EQ(CorvUpdate::GetErrorMessage(), nullptr);
    EXPECT_EQ(Firmware(m_mono), "9.1.0." + std::to_string(::getpid()));
    EXPECT_NE(Firmware(m_mono), before);

    std::lock_guard lock(g_mutex);
    ASSERT_FALSE(g_progress.empty());
    // Steps may repeat, as a stage can report several times, but must not go back. The thread
    // check pins that the hook runs on the thread that called UpdateFirmware.
    int lastStep = 0;
    for (const auto& call : g_progress)
    {
        EXPECT_EQ(call.thread, std::this_thread::get_id());
        EXPECT_EQ(call.total, CorvUpdate::kUpdateStages);
        EXPECT_GE(call.step, lastStep);
        EXPECT_LE(call.percent, 100u);
        lastStep = call.step;
    }
    EXPECT_EQ(g_progress.back().stage, "Done");
    EXPECT_EQ(g_progress.back().step, CorvUpdate::kUpdateStages);
    // At least four reports for 50000 bytes show that progress arrives during the transfer and not
    // just at its ends.
    EXPECT_GT(std::ranges::count_if(g_progress, [](const auto& c) { return c.stage == "Writing firmware"; }), 3);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_NE(g_messages.back().find("now runs firmware"), std::string::npos) << g_messages.back();
}

TEST_F(Update, FailuresLeaveTheCameraOnItsFirmware)
{
    // Downgrades are refused without --force; the firmware stays newer than anything below.
    const auto good = MakeFirmware("99.0", 20000);
    auto corrupt = good;
    // A hundred bytes from the end is inside the payload, since the checksum takes up just the
    // last four, so the header still reads correctly and the checksum alone fails.
    corrupt[good.size() - 100] ^= std::byte{0x10};
    const std::string goodFile = WriteFile("good.cvxfw", good);
    const std::string corruptFile = WriteFile("corrupt.cvxfw", corrupt);
    const std::string truncatedFile =
        WriteFile("truncated.cvxfw", std::vector<std::byte>(good.begin(), good.begin() + good.size() / 3));
    const std::string colourOnly =
        WriteFile("colour.cvxfw", MakeFirmware("99.0", 1000, {{"Corvex", "Corvex Virtual C*"}}));
    const std::string older = WriteFile("older.cvxfw", MakeFirmware("1.0", 1000));
    const std::string notFirmware = WriteFile("notes.txt", std::vector<std::byte>(100, std::byte{'a'}));

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        int result;
        const char* text;  // part of GetErrorMessage
    };
    // Apart from the cases about arguments, each row spoils one thing and keeps the rest usable,
    // so the result code identifies the check that refused it.
    const Case cases[] = {
        {"no arguments", {}, CorvUpdate::kUpdateUsageError, "No firmware file"},
        {"no camera chosen", {goodFile}, CorvUpdate::kUpdateUsageError, "No camera chosen"},
        {"missing file",
         {"-s", m_mono, (m_dir / "absent.cvxfw").string()},
         CorvUpdate::kUpdateFileUnreadable,
         "Cannot open"},
        {"not firmware", {"-s", m_mono, notFirmware}, CorvUpdate::kUpdateNotFirmware, "not a Corvex firmware"},
        {"truncated", {"-s", m_mono, truncatedFile}, CorvUpdate::kUpdateTruncatedFile, "truncated"},
        {"bad checksum", {"-s", m_mono, corruptFile}, CorvUpdate::kUpdateChecksumMismatch, "checksum"},
        {"no such serial", {"-s", "1", goodFile}, CorvUpdate::kUpdateNoSuchCamera, "serial number 1"},
        {"no such index", {"-i", "99", goodFile}, CorvUpdate::kUpdateNoSuchCamera, "index 99"},
        {"wrong model", {"-s", m_mono, colourOnly}, CorvUpdate::kUpdateWrongModel, "not for"},
        {"older without --force", {"-s", m_mono, older}, CorvUpdate::kUpdateDowngradeRefused, "--force"},
    };
    const std::string before = Firmware(m_mono);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CorvUpdate::UpdateFirmware(c.args), c.result);
        // Stops before a std::string is built from a null pointer in the next check.
        ASSERT_NE(CorvUpdate::GetErrorMessage(), nullptr);
        EXPECT_NE(std::string(CorvUpdate::GetErrorMessage()).find(c.text), std::string::npos)
            << CorvUpdate::GetErrorMessage();
        // Taken after UpdateFirmware has returned and released at the end of each round, so the
        // hooks can lock it again. Messages pile up across the cases, hence the look at the last
        // one.
        std::lock_guard lock(g_mutex);
        ASSERT_FALSE(g_messages.empty());
        EXPECT_EQ(g_messages.back(), CorvUpdate::GetErrorMessage());
    }
    // The version is compared once after the whole table, so a failure here does not tell which
    // case changed the camera.
    EXPECT_EQ(Firmware(m_mono), before);
}

TEST_F(Update, StreamingCameraIsBusy)
{
    const std::string file = WriteFile("fw.cvxfw", MakeFirmware("99.1", 1000));
    const std::string before = Firmware(m_color);
    CameraPtr camera = m_system->GetCameras().GetBySerial(m_color);
    camera->Init();
    // The test itself holds the camera and streams from it while the updater tries to take it.
    camera->BeginAcquisition();
    EXPECT_EQ(CorvUpdate::UpdateFirmware({"--serial", m_color, file}), CorvUpdate::kUpdateCameraBusy);
    EXPECT_NE(std::string(CorvUpdate::GetErrorMessage()).find("streaming"), std::string::npos);
    camera->EndAcquisition();
    EXPECT_EQ(Text(camera, "DeviceFirmwareVersion"), before);
    camera->DeInit();
}

TEST_F(Update, CancelledTransferIsNotInstalled)
{
    const std::string before = Firmware(m_mono);
    const std::string file = WriteFile("big.cvxfw", MakeFirmware("99.2", 200000));
    {
        // The inner scope releases the lock before the update starts. The hook locks the same
        // non-recursive mutex on this thread and would otherwise block forever.
        std::lock_guard lock(g_mutex);
        g_cancelAtPercent = 50;
    }
    EXPECT_EQ(CorvUpdate::UpdateFirmware({"--serial", m_mono, file}), CorvUpdate::kUpdateCancelled);
    EXPECT_EQ(Firmware(m_mono), before);
    // The camera is not left with a file open: the next update goes through.
    {
        std::lock_guard lock(g_mutex);
        g_cancelAtPercent = -1;
    }
    EXPECT_EQ(CorvUpdate::UpdateFirmware({"--serial", m_mono, file}), CorvUpdate::kUpdateSuccess)
        << CorvUpdate::GetErrorMessage();
    EXPECT_EQ(Firmware(m_mono), "99.2");
}

TEST_F(Update, ConsoleAndCommandLineFormsTakeTheSameArguments)
{
    // The space and the apostrophe in the file name put the quoting of the text form to the test.
    const std::string file = WriteFile("with space's.cvxfw", MakeFirmware("0.5", 1000));
    // An older version: the console form without --force refuses it, the text form with --force installs it.
    std::string program = "update", s = "-s", serial = m_color, path = file;
    // Shaped like the arguments of main: writable strings that outlive the call, the program name
    // first, and a closing null that the count of 4 leaves out.
    char* argv[] = {program.data(), s.data(), serial.data(), path.data(), nullptr};
    EXPECT_EQ(CorvUpdate::UpdateFirmwareConsole(4, argv), CorvUpdate::kUpdateDowngradeRefused);
    EXPECT_EQ(CorvUpdate::UpdateFirmwareConsole(0, nullptr), CorvUpdate::kUpdateUsageError);

    // Wraps the path in double quotes and puts a backslash before quotes and backslashes, so a"b
    // becomes "a\"b". The apostrophe needs no escape inside double quotes.
    std::string quoted = "\"";
    for (char c : file)
        quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    quoted += "\"";
    // Unlike the console form, this text has no program name in front; its first word is already
    // an option.
    EXPECT_EQ(CorvUpdate::UpdateFirmwareGUI("--force --serial " + m_color + " --file " + quoted),
              CorvUpdate::kUpdateSuccess)
        << CorvUpdate::GetErrorMessage();
    EXPECT_EQ(Firmware(m_color), "0.5");
    EXPECT_EQ(CorvUpdate::UpdateFirmwareGUI("--serial 'unterminated"), CorvUpdate::kUpdateUsageError);
    EXPECT_NE(std::string(CorvUpdate::GetErrorMessage()).find("unterminated"), std::string::npos);
}

}  // namespace
