// The simulated camera's file-access features, driven through its registers
// as a host's node map would drive them.

#include "transport/sim/SimCamera.h"

#include "Corvex/Exception.h"

#include "FirmwareFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Corvex;
using namespace Corvex::transport::sim;
using firmware_test::MakeFirmware;

namespace
{

// These numbers are written to the camera's features and compared with its status as they stand,
// so they must match the values the camera uses.
constexpr int64_t kUserFile1 = 3, kFirmware = 16;
constexpr int64_t kOpen = 0, kClose = 1, kRead = 2, kWrite = 3, kDelete = 4;
constexpr int64_t kModeRead = 0, kModeWrite = 1, kModeReadWrite = 2;
constexpr int64_t kSuccess = 0, kFailure = 1, kOverflow = 2;

CameraModel Mono(const std::string& serial = "21089001")
{
    CameraModel model;
    model.sensorWidth = 640;
    model.sensorHeight = 480;
    model.serialNumber = serial;
    model.deviceId = "VCAM-" + serial;
    return model;
}

// Records the camera's departures and returns.
class Presence
{
public:
    explicit Presence(SimCamera& camera)
    {
        // The reset is reported while a test is waiting, so the list is guarded by the mutex and
        // each event wakes the waiting thread.
        camera.SetPresenceListener([this](bool present) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(present);
            m_changed.notify_all();
        });
    }

    // Returns a copy of the events once there are at least count of them or the time is up. After
    // a timeout the list is shorter, so the caller's comparison fails instead of the test hanging.
    // A timeout of zero just looks at what has been recorded.
    std::vector<bool> WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so events that arrived before the call
        // count too.
        m_changed.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_events;
};

class FileAccess : public ::testing::Test
{
protected:
    SimCamera& Camera() { return *m_camera; }
    // The old camera is destroyed, so references to it become invalid and a listener has to be
    // attached to the new one.
    void Replug() { m_camera = std::make_unique<SimCamera>(Mono()); }

    // The selector decides what the execute command does, so it is written first. A refused
    // operation throws from Execute.
    void Operate(int64_t operation)
    {
        Camera().WriteInt("FileOperationSelector", operation);
        Camera().Execute("FileOperationExecute");
    }

    void Open(int64_t file, int64_t mode)
    {
        Camera().WriteInt("FileSelector", file);
        Camera().WriteInt("FileOpenMode", mode);
        Operate(kOpen);
    }

    // Writes bytes in blocks of the access buffer's size; returns the bytes the camera took.
    int64_t Write(const std::vector<std::byte>& data, size_t block = 4096)
    {
        int64_t taken = 0;
        // The buffer is reached by its address because it takes raw bytes, unlike the integer
        // features around it.
        const uint64_t buffer = Camera().Registers().AddressOf("FileAccessBuffer");
        for (size_t offset = 0; offset < data.size(); offset += block)
        {
            // The last block may be shorter: 10000 bytes go as 4096, 4096 and 1808.
            const size_t n = std::min(block, data.size() - offset);
            // The buffer, offset and length must be in place before the write is executed, since
            // the command takes its input from them.
            Camera().WritePort(buffer, data.data() + offset, n);
            Camera().WriteInt("FileAccessOffset", static_cast<int64_t>(offset));
            Camera().WriteInt("FileAccessLength", static_cast<int64_t>(n));
            Operate(kWrite);
            // The result holds the count for one operation, so the blocks are added up.
            taken += Camera().ReadInt("FileOperationResult");
        }
        return taken;
    }

    std::unique_ptr<SimCamera> m_camera = std::make_unique<SimCamera>(Mono());
};

TEST_F(FileAccess, UserFileKeepsWhatIsWrittenAndReadsItBack)
{
    const auto data = firmware_test::Payload(10000);
    Open(kUserFile1, kModeWrite);
    EXPECT_EQ(Write(data), 10000);
    Operate(kClose);
    EXPECT_EQ(Camera().ReadInt("FileSize"), 10000);

    Open(kUserFile1, kModeRead);
    std::vector<std::byte> back;
    const uint64_t buffer = Camera().Registers().AddressOf("FileAccessBuffer");
    // For 10000 bytes the offsets are 0, 4096 and 8192, and the camera reports 4096, 4096 and 1808
    // bytes. The last, short count ends the loop.
    for (int64_t offset = 0;; offset += 4096)
    {
        Camera().WriteInt("FileAccessOffset", offset);
        Camera().WriteInt("FileAccessLength", 4096);
        Operate(kRead);
        const auto n = static_cast<size_t>(Camera().ReadInt("FileOperationResult"));
        std::vector<std::byte> chunk(n);
        Camera().ReadPort(buffer, chunk.data(), n);
        back.insert(back.end(), chunk.begin(), chunk.end());
        if (n < 4096)
            break;  // the end of the file
    }
    Operate(kClose);
    EXPECT_EQ(back, data);
    EXPECT_EQ(Camera().ReadInt("FileOperationStatus"), kSuccess);

    // Delete acts on the file still selected by Open, which has been closed just before.
    Operate(kDelete);
    EXPECT_EQ(Camera().ReadInt("FileSize"), 0);
}

TEST_F(FileAccess, RefusedOperationsSetTheStatusAndSayWhy)
{
    // Each case brings a new camera into some state with setup, then names the operation to be
    // refused and the status it must leave.
    struct Case
    {
        const char* what;
        std::function<void()> setup;
        int64_t operation;
        int64_t status;
    };
    const Case cases[] = {
        {"close what is not open", [&] { Camera().WriteInt("FileSelector", kUserFile1); }, kClose, kFailure},
        {"read from a file open for writing", [&] { Open(kUserFile1, kModeWrite); }, kRead, kFailure},
        {"write to a file open for reading", [&] { Open(kUserFile1, kModeRead); }, kWrite, kFailure},
        {"open twice", [&] { Open(kUserFile1, kModeReadWrite); }, kOpen, kFailure},
        {"firmware opened for reading", [&] { Camera().WriteInt("FileSelector", kFirmware); }, kOpen, kFailure},
        {"delete the firmware", [&] { Camera().WriteInt("FileSelector", kFirmware); }, kDelete, kFailure},
        {"write leaving a gap",
         [&] {
             // The file is empty, so writing at offset 100 would leave its first 100 bytes
             // undefined.
             Open(kUserFile1, kModeWrite);
             Camera().WriteInt("FileAccessOffset", 100);
             Camera().WriteInt("FileAccessLength", 10);
         },
         kWrite, kFailure},
        {"write beyond the capacity",
         [&] {
             Open(kUserFile1, kModeWrite);
             // 16 full blocks of 4096 bytes fill the file to its 64 KiB. One more byte at offset
             // 65536 is then refused as an overflow, not as a plain failure.
             Write(std::vector<std::byte>(64 * 1024));
             Camera().WriteInt("FileAccessOffset", 64 * 1024);
             Camera().WriteInt("FileAccessLength", 1);
         },
         kWrite, kOverflow},
        {"firmware while streaming",
         [&] {
             // The mode is set to writing, which the firmware file accepts, so that streaming is
             // the reason for the refusal.
             Camera().Open();
             Camera().Execute("AcquisitionStart");
             Camera().WriteInt("FileSelector", kFirmware);
             Camera().WriteInt("FileOpenMode", kModeWrite);
         },
         kOpen, kFailure},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A file left open by one case would change the outcome of the next.
        Replug();
        c.setup();
        // The selector is written outside the try block, so only the execute command may throw the
        // expected exception.
        Camera().WriteInt("FileOperationSelector", c.operation);
        try
        {
            Camera().Execute("FileOperationExecute");
            ADD_FAILURE() << "executed";
        }
        catch (const Corvex::Exception& e)
        {
            EXPECT_NE(std::string(e.GetErrorMessage()), "");
        }
        EXPECT_EQ(Camera().ReadInt("FileOperationStatus"), c.status);
        // The count must be reset as well: in the capacity case the last successful write had left
        // 4096 there.
        EXPECT_EQ(Camera().ReadInt("FileOperationResult"), 0);
    }
}

TEST_F(FileAccess, AcceptedFirmwareIsInstalledByAReset)
{
    // The listener is attached before the transfer, so that the departure cannot be missed.
    Presence presence(Camera());
    Camera().Open();
    const auto image = MakeFirmware("2.9.0.1");
    Open(kFirmware, kModeWrite);
    // The image is 22 header bytes, 32 bytes of texts, 10000 of payload and 4 of checksum,
    // together 10058, so it goes over in three blocks.
    EXPECT_EQ(Write(image), static_cast<int64_t>(image.size()));
    EXPECT_EQ(Camera().ReadInt("FileSize"), static_cast<int64_t>(image.size()));
    EXPECT_EQ(Camera().FirmwareVersion(), "2.7.0.128");  // not before the image is complete and checked
    // Closing the file is what has the image checked and starts the reset.
    Operate(kClose);
    EXPECT_EQ(Camera().ReadInt("FileOperationStatus"), kSuccess);

    // The camera leaves first and then returns. The new version is read only after this wait,
    // because the reset goes on after Operate has returned.
    EXPECT_EQ(presence.WaitFor(2), (std::vector<bool>{false, true}));
    EXPECT_EQ(Camera().FirmwareVersion(), "2.9.0.1");
    EXPECT_EQ(Camera().GetInfo().firmwareVersion, "2.9.0.1");
    EXPECT_TRUE(Camera().IsConnected());
    EXPECT_FALSE(Camera().IsOpen());  // a reset closes the device; the host opens it again
    Camera().Open();
}

TEST_F(FileAccess, RejectedOrAbandonedFirmwareLeavesTheOldOne)
{
    const auto good = MakeFirmware("3.0");
    auto corrupt = good;
    // One bit is flipped at byte 5027 of 10054, well inside the payload. Sizes and header stay
    // valid, and only the checksum no longer matches.
    corrupt[good.size() / 2] ^= std::byte{1};
    const struct
    {
        const char* what;
        std::vector<std::byte> image;
        bool close;
    } cases[] = {
        {"checksum", corrupt, true},
        {"truncated", std::vector<std::byte>(good.begin(), good.begin() + 5000), true},
        {"other model", MakeFirmware("3.0", 1000, {{"Corvex", "Corvex Virtual C*"}}), true},
        {"not firmware", std::vector<std::byte>(3000, std::byte{'x'}), true},
        {"never closed", good, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Replug();
        Presence presence(Camera());
        Camera().Open();
        Open(kFirmware, kModeWrite);
        Write(c.image);
        if (c.close)
        {
            // The transfer itself is accepted whatever the bytes are; the image is judged when the
            // file is closed.
            EXPECT_THROW(Operate(kClose), Corvex::Exception);
            EXPECT_EQ(Camera().ReadInt("FileOperationStatus"), kFailure);
        }
        else
            Camera().Close();  // the host goes away in the middle of the transfer
        EXPECT_EQ(Camera().ReadInt("FileSize"), 0);
        // With a timeout of zero this checks, without waiting, that no reset has been reported.
        EXPECT_EQ(presence.WaitFor(1, std::chrono::seconds(0)), std::vector<bool>{});
        EXPECT_EQ(Camera().FirmwareVersion(), "2.7.0.128");
        // The camera takes the next, good image.
        Open(kFirmware, kModeWrite);
        Write(good);
        Operate(kClose);
        // Nothing was recorded for the bad image, so the two events belong to the good one.
        EXPECT_EQ(presence.WaitFor(2), (std::vector<bool>{false, true}));
        EXPECT_EQ(Camera().FirmwareVersion(), "3.0");
    }
}

TEST_F(FileAccess, UnpluggedDuringItsResetTheCameraStaysAway)
{
    Presence presence(Camera());
    Open(kFirmware, kModeWrite);
    Write(MakeFirmware("4.0"));
    Operate(kClose);
    // Comes right after the close, while the reset is still under way.
    Camera().Disconnect();
    // Two events are not expected, so this normally waits the full second and gives a wrong return
    // time to show up.
    const auto events = presence.WaitFor(2, std::chrono::seconds(1));
    // Only returns are counted, because the number of departures depends on how far the reset had
    // come.
    EXPECT_EQ(std::ranges::count(events, true), 0);
    EXPECT_FALSE(Camera().IsConnected());
    // An interrupted reset leaves the old version in place, although the image had been accepted.
    EXPECT_EQ(Camera().FirmwareVersion(), "2.7.0.128");
}

}  // namespace
