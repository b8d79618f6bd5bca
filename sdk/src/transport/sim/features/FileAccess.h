#pragma once

// Private to the simulated camera: the state behind its file-access features.

#include "transport/sim/SimCamera.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace Corvex::transport::sim
{

// FileSelector entries. UserFile1 keeps its standard value; Firmware is this camera's own.
inline constexpr int64_t kFileUserFile1 = 3;
inline constexpr int64_t kFileFirmware = 16;
// FileOperationSelector, FileOpenMode and FileOperationStatus entries.
inline constexpr int64_t kFileOpOpen = 0, kFileOpClose = 1, kFileOpRead = 2, kFileOpWrite = 3, kFileOpDelete = 4;
inline constexpr int64_t kFileModeRead = 0, kFileModeWrite = 1, kFileModeReadWrite = 2;
inline constexpr int64_t kFileStatusSuccess = 0, kFileStatusFailure = 1, kFileStatusOverflow = 2;

inline constexpr size_t kFileAccessBufferSize = 4096;
inline constexpr size_t kUserFileCapacity = 64 * 1024;
inline constexpr size_t kFirmwareCapacity = 16 * 1024 * 1024;
// An accepted image is installed this long after the file is closed (the host
// reads the operation's status meanwhile); the camera is then away for kRebootDuration.
inline constexpr std::chrono::milliseconds kResetDelay{250};
inline constexpr std::chrono::milliseconds kRebootDuration{250};

struct SimCamera::FileAccess
{
    struct File
    {
        std::vector<std::byte> data;
        size_t capacity = 0;
        bool open = false;
        int64_t mode = kFileModeRead;
    };

    // All of the following under the camera's m_mutex.
    int64_t selector = kFileUserFile1;
    int64_t operation = kFileOpOpen;
    int64_t openMode = kFileModeRead;
    int64_t offset = 0;
    int64_t length = 0;
    int64_t status = kFileStatusSuccess;
    int64_t result = 0;
    std::vector<std::byte> buffer = std::vector<std::byte>(kFileAccessBufferSize);
    File userFile{.capacity = kUserFileCapacity};
    File firmware{.capacity = kFirmwareCapacity};  // the image being received; installed only when whole and valid

    File& Selected() { return selector == kFileFirmware ? firmware : userFile; }

    // Closing the device abandons open files; a firmware image not closed is never installed.
    void CloseAll()
    {
        userFile.open = false;
        if (firmware.open)
            firmware.data.clear();
        firmware.open = false;
    }

    // The reset that installs accepted firmware; pending from the accepting Close until the camera is back.
    std::atomic<bool> resetPending{false};
    std::mutex resetMutex;
    std::condition_variable_any resetWake;
    std::jthread resetThread;  // declared last: joined first
};

}  // namespace Corvex::transport::sim
