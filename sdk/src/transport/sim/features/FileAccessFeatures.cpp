// The simulated camera's features: file access (a user file and the firmware).
//
// A host writes a file by selecting it (FileSelector), opening it
// (FileOperationSelector Open, FileOpenMode Write, FileOperationExecute),
// then, per block, putting up to FileAccessBuffer's length of bytes into
// FileAccessBuffer, setting FileAccessOffset and FileAccessLength and
// executing Write; FileOperationResult tells how many bytes went in.
// Read works the same way the other direction. Each execution sets
// FileOperationStatus (Success, Failure, or Overflow for data beyond the
// file's capacity) and, when it fails, also throws with the reason.
//
// The Firmware file can only be written. Its image is kept aside while it
// arrives; Close checks it (format, checksum, that it is meant for this
// model) and only then schedules the reset that installs it. Until then,
// and whenever the check fails or the transfer is abandoned, the camera
// keeps running its old firmware.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"
#include "transport/sim/features/FileAccess.h"

#include "update/FirmwareImage.h"

#include <algorithm>
#include <cstring>

namespace Corvex::transport::sim
{

namespace
{

// Gives the simulated camera its file-access registers and carries out what a host asks through
// them. The accessors only move values between the register map and the FileAccess record in
// m_files; the work starts when FileOperationExecute calls ExecuteFileOperationNoLock, which reads
// the stored selector, operation, mode, offset and length together. An accepted firmware image
// starts a second thread running ResetWithFirmware, which takes the camera away and brings it
// back. That thread and the accessors share the camera's state under m_mutex, while resetPending
// keeps a second firmware transfer from starting until the first has finished.
const char* FileName(int64_t selector)
{
    return selector == kFileFirmware ? "Firmware" : "UserFile1";
}

}  // namespace

// Read under m_mutex because ResetWithFirmware replaces the string from its own thread.
std::string SimCamera::FirmwareVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_firmwareVersion;
}

// The record is created before the registrations because the accessors below dereference m_files
// when they are called. Until this has run m_files is null, which CancelFirmwareReset checks for.
void SimCamera::AddFileAccessControl(RegisterMap& r)
{
    m_files = std::make_unique<FileAccess>();
    r.Category("FileAccessControl",
               {"FileSelector", "FileOperationSelector", "FileOpenMode", "FileAccessBuffer", "FileAccessOffset",
                "FileAccessLength", "FileOperationStatus", "FileOperationResult", "FileSize", "FileOperationExecute"});
    // Every file-access value is this camera's own state; one accessor pair per field.
    auto get = [this](int64_t FileAccess::*field) {
        // The closure keeps the member pointer and not an address inside the record, so one lambda
        // serves selector, operation, mode, offset, length, status and result alike.
        return [this, field] {
            std::lock_guard lock(m_mutex);
            return (*m_files).*field;
        };
    };
    // The setters store what they are given without checking it, so ExecuteFileOperationNoLock
    // clamps offset and length again before it uses them.
    auto set = [this](int64_t FileAccess::*field) {
        return [this, field](int64_t value) {
            std::lock_guard lock(m_mutex);
            (*m_files).*field = value;
        };
    };
    r.Enumeration(
        "FileSelector",
        FeatureOptions{.visibility = "Guru",
                       .selected = {"FileOperationSelector", "FileOpenMode", "FileAccessOffset", "FileAccessLength",
                                    "FileOperationStatus", "FileOperationResult", "FileSize", "FileOperationExecute"}},
        {{"UserFile1", kFileUserFile1}, {"Firmware", kFileFirmware}}, get(&FileAccess::selector),
        set(&FileAccess::selector));
    r.Enumeration("FileOperationSelector",
                  FeatureOptions{.visibility = "Guru",
                                 .selected = {"FileOperationStatus", "FileOperationResult", "FileOperationExecute"}},
                  {{"Open", kFileOpOpen},
                   {"Close", kFileOpClose},
                   {"Read", kFileOpRead},
                   {"Write", kFileOpWrite},
                   {"Delete", kFileOpDelete}},
                  get(&FileAccess::operation), set(&FileAccess::operation));
    r.Enumeration("FileOpenMode", FeatureOptions{.visibility = "Guru"},
                  {{"Read", kFileModeRead}, {"Write", kFileModeWrite}, {"ReadWrite", kFileModeReadWrite}},
                  get(&FileAccess::openMode), set(&FileAccess::openMode));
    // Both directions copy at most the buffer's own size, whatever length the caller passes. A
    // shorter write leaves the rest of the buffer as it was; FileAccessLength, not the size of
    // this write, decides how many bytes a Write operation takes.
    r.Register(
        "FileAccessBuffer", FeatureOptions{.visibility = "Guru"}, kFileAccessBufferSize,
        [this](std::byte* out, size_t length) {
            std::lock_guard lock(m_mutex);
            std::memcpy(out, m_files->buffer.data(), std::min(length, m_files->buffer.size()));
        },
        [this](const std::byte* in, size_t length) {
            std::lock_guard lock(m_mutex);
            std::memcpy(m_files->buffer.data(), in, std::min(length, m_files->buffer.size()));
        });
    // The upper limit is the firmware capacity whichever file is selected. The selected file's own
    // capacity is enforced when Write is executed.
    r.Integer("FileAccessOffset", FeatureOptions{.visibility = "Guru", .unit = "B"}, get(&FileAccess::offset),
              set(&FileAccess::offset),
              IntLimits{.min = ConstantInt(0), .max = ConstantInt(static_cast<int64_t>(kFirmwareCapacity))});
    r.Integer("FileAccessLength", FeatureOptions{.visibility = "Guru", .unit = "B"}, get(&FileAccess::length),
              set(&FileAccess::length),
              IntLimits{.min = ConstantInt(0), .max = ConstantInt(static_cast<int64_t>(kFileAccessBufferSize))});
    r.Enumeration("FileOperationStatus", FeatureOptions{.access = Access::RO, .visibility = "Guru"},
                  {{"Success", kFileStatusSuccess}, {"Failure", kFileStatusFailure}, {"Overflow", kFileStatusOverflow}},
                  get(&FileAccess::status));
    r.Integer("FileOperationResult", FeatureOptions{.access = Access::RO, .visibility = "Guru"},
              get(&FileAccess::result));
    // Follows the data held at the moment of reading: during a firmware transfer it grows with the
    // blocks, and after Close it is 0 because the image has been moved out.
    r.Integer("FileSize", FeatureOptions{.access = Access::RO, .visibility = "Guru", .unit = "B"}, [this] {
        std::lock_guard lock(m_mutex);
        return static_cast<int64_t>(m_files->Selected().data.size());
    });
    r.Command("FileOperationExecute", FeatureOptions{.visibility = "Guru"}, [this] {
        // The identity is fetched before m_mutex is taken and handed on as a parameter, so the
        // operation does not call GetInfo while it holds the lock.
        const DeviceInfo identity = GetInfo();
        std::lock_guard lock(m_mutex);
        ExecuteFileOperationNoLock(identity);
    });
}

// The caller must hold m_mutex. Each case either leaves through an exception or breaks to the last
// line, which is the one place that reports success.
void SimCamera::ExecuteFileOperationNoLock(const DeviceInfo& identity)
{
    FileAccess& files = *m_files;
    FileAccess::File& file = files.Selected();
    const std::string name = FileName(files.selector);
    // Result and status are set to the failed outcome first, so a throw from any check below
    // leaves 0 bytes and Failure behind without further code. Overflow is the one case that
    // replaces the status before it throws.
    files.result = 0;
    files.status = kFileStatusFailure;
    auto fail = [&](Error code, const std::string& message) { Fail(code, "File " + name + ": " + message); };
    const bool firmware = files.selector == kFileFirmware;

    switch (files.operation)
    {
    case kFileOpOpen:
        if (file.open)
            fail(CORVEX_ERR_RESOURCE_IN_USE, "is already open; close it first.");
        if (firmware)
        {
            if (files.openMode != kFileModeWrite)
                fail(GENICAM_ERR_ACCESS, "can only be opened for writing.");
            if (m_acquiring)
                fail(CORVEX_ERR_BUSY, "the camera is streaming; stop acquisition before updating its firmware.");
            // Without this a new transfer could end in a second reset while the first thread is
            // still at work on the same state.
            if (files.resetPending.load())
                fail(CORVEX_ERR_BUSY, "the camera is about to reset to install firmware it has accepted.");
        }
        // Opening for Write starts from an empty file, so the old content is gone even if nothing
        // is written afterwards. Read and ReadWrite keep the content.
        if (files.openMode == kFileModeWrite)
            file.data.clear();
        file.open = true;
        file.mode = files.openMode;
        break;
    case kFileOpClose: {
        if (!file.open)
            fail(GENICAM_ERR_ACCESS, "is not open.");
        // Closed before the image is checked, so a rejected image does not leave the file open and
        // the host can start again with Open.
        file.open = false;
        if (!firmware)
            break;
        // The image is moved out and the file emptied at once; whether the check passes or throws,
        // no bytes stay behind for a later transfer.
        std::vector<std::byte> image = std::move(file.data);
        file.data.clear();
        const auto check = update::CheckFirmwareImage(image);
        if (!check)
            fail(CORVEX_ERR_INVALID_PARAMETER,
                 "image rejected, the camera keeps firmware " + m_firmwareVersion + ". " + check.message);
        if (!check.image.Fits(identity.vendorName, identity.modelName))
            fail(CORVEX_ERR_INVALID_PARAMETER, "image rejected, it is meant for " + check.image.TargetList() +
                                                   ", not for " + identity.vendorName + " " + identity.modelName + ".");
        // Set before the thread exists, so there is no moment at which the reset is scheduled but
        // Open would still be allowed.
        files.resetPending.store(true);
        // Assigning to the jthread joins an earlier reset thread. That cannot block on m_mutex,
        // which is held here: Open refused until resetPending was false, and clearing it is the
        // earlier thread's last act. The version is copied because check ends with this case.
        files.resetThread = std::jthread(
            [this, version = check.image.version](std::stop_token stop) { ResetWithFirmware(stop, version); });
        break;
    }
    case kFileOpRead: {
        // The Firmware file is caught by the mode test, as it can only be open for writing; the
        // flag merely picks the clearer message.
        if (!file.open || file.mode == kFileModeWrite)
            fail(GENICAM_ERR_ACCESS, firmware ? "cannot be read back." : "is not open for reading.");
        const auto offset = static_cast<size_t>(std::max<int64_t>(files.offset, 0));
        // Has to come before the subtraction below, which is unsigned and would wrap round for an
        // offset past the end. An offset equal to the size is allowed and reads 0 bytes.
        if (offset > file.data.size())
            fail(GENICAM_ERR_OUT_OF_RANGE, "offset " + std::to_string(offset) + " is beyond the end of the file (" +
                                               std::to_string(file.data.size()) + " bytes).");
        // The smallest of the request, what is left in the file and the buffer wins: with 10 bytes
        // in the file, offset 8 and length 4, the count is 2.
        const size_t count = std::min(
            {static_cast<size_t>(std::max<int64_t>(files.length, 0)), file.data.size() - offset, files.buffer.size()});
        std::memcpy(files.buffer.data(), file.data.data() + offset, count);
        files.result = static_cast<int64_t>(count);
        break;
    }
    case kFileOpWrite: {
        if (!file.open || file.mode == kFileModeRead)
            fail(GENICAM_ERR_ACCESS, "is not open for writing.");
        const auto offset = static_cast<size_t>(std::max<int64_t>(files.offset, 0));
        const auto count = static_cast<size_t>(std::clamp<int64_t>(files.length, 0, kFileAccessBufferSize));
        // Blocks may overwrite or append but not skip ahead, so the file holds no bytes that the
        // host did not send.
        if (offset > file.data.size())
            fail(GENICAM_ERR_OUT_OF_RANGE, "offset " + std::to_string(offset) + " would leave a gap after the " +
                                               std::to_string(file.data.size()) + " bytes written so far.");
        // The sum cannot wrap, since offset is at most the file's size and count at most the
        // buffer's. Nothing has been copied yet, so an overflowing block leaves the file
        // unchanged.
        if (offset + count > file.capacity)
        {
            files.status = kFileStatusOverflow;
            Fail(CORVEX_ERR_RESOURCE_EXHAUSTED,
                 "File " + name + ": holds at most " + std::to_string(file.capacity) + " bytes.");
        }
        // Grows but does not shrink: with 100 bytes stored, 20 bytes at offset 90 make it 110,
        // while 20 bytes at offset 10 leave it at 100.
        if (offset + count > file.data.size())
            file.data.resize(offset + count);
        std::memcpy(file.data.data() + offset, files.buffer.data(), count);
        files.result = static_cast<int64_t>(count);
        break;
    }
    case kFileOpDelete:
        if (firmware)
            fail(GENICAM_ERR_ACCESS, "cannot be deleted.");
        if (file.open)
            fail(CORVEX_ERR_RESOURCE_IN_USE, "is open; close it first.");
        file.data.clear();
        break;
    default: fail(GENICAM_ERR_INVALID_ARGUMENT, "unknown operation.");
    }
    files.status = kFileStatusSuccess;
}

// Runs on resetThread without m_mutex and takes the lock only around each change of state. The
// listener is called between those sections, so it can use the locked accessors.
void SimCamera::ResetWithFirmware(std::stop_token stop, std::string version)
{
    FileAccess& files = *m_files;
    auto pause = [&](std::chrono::milliseconds time) {
        std::unique_lock lock(files.resetMutex);
        // The predicate stays false, so the wait ends only when the time is up or a stop is
        // requested, not on a stray wake-up.
        files.resetWake.wait_for(lock, stop, time, [] { return false; });
        return !stop.stop_requested();
    };
    // Cancelled (unplugged, destroyed): nothing is installed and nobody is told.
    if (!pause(kResetDelay))
        return files.resetPending.store(false);
    StopAcquisition(true);
    m_connected.store(false);
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_tlParamsLocked = false;
        m_files->CloseAll();
    }
    if (m_presenceListener)
        m_presenceListener(false);
    // Cancelled here, the camera stays disconnected with its old version; its removal has already
    // been announced.
    if (!pause(kRebootDuration))
        return files.resetPending.store(false);
    {
        std::lock_guard lock(m_mutex);
        // A fresh start: power-up settings and clocks, the new firmware.
        m_firmwareVersion = std::move(version);
        // Loads the set chosen by UserSetDefault, so settings that were changed but not saved are
        // lost as in a power cycle.
        LoadUserSetNoLock(static_cast<int>(m_userSetDefault));
        m_timeBase = m_powerUp = Clock::now();
        m_counterValue = {};
    }
    // Set before the listener is told, so that whoever reacts to the arrival finds the camera
    // connected.
    m_connected.store(true);
    if (m_presenceListener)
        m_presenceListener(true);
    files.resetPending.store(false);
}

// Must not be called with m_mutex held: the thread needs that lock to finish, and the join would
// wait for it without end. A call from the reset thread itself, such as from the listener, returns
// at once because a thread cannot join itself.
void SimCamera::CancelFirmwareReset()
{
    if (!m_files || m_files->resetThread.get_id() == std::this_thread::get_id())
        return;
    m_files->resetThread.request_stop();
    if (m_files->resetThread.joinable())
        m_files->resetThread.join();
}

}  // namespace Corvex::transport::sim
