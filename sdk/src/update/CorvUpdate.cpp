// libCorvUpdate: installs firmware files on cameras through their file-access features.

#include "Corvex/CorvUpdate.h"

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/EventHandler.h"
#include "Corvex/Exception.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/IEnumEntry.h"
#include "Corvex/GenApi/IEnumeration.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IRegister.h"
#include "Corvex/GenApi/IString.h"
#include "Corvex/System.h"
#include "update/FirmwareImage.h"
#include "update/UpdateArguments.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>

namespace CorvUpdate
{

namespace
{

using namespace Corvex;
using Corvex::update::UpdateOptions;

// The process-wide hooks and the last failure's text, as the interface promises.
std::atomic<UpdatorProgressCallback> g_progress{nullptr};
std::atomic<UpdatorMessageCallback> g_message{nullptr};
// Guards g_lastError alone; the two hooks are atomics and need no lock.
std::mutex g_errorMutex;
// Empty means that the last run did not fail, which GetErrorMessage reports as a null pointer.
std::optional<std::string> g_lastError;

// The numbers are passed to the progress hook and also index the texts in StageText, so both have
// to keep the same order.
enum Stage
{
    kStageCheckFile = 1,
    kStageOpenCamera,
    kStageWrite,
    kStageReset,
    kStageDone,
};

// Index 0 is a filler because the stages count from 1. The argument is not range-checked, so it
// has to be a Stage value.
const char* StageText(int stage)
{
    static const char* const texts[] = {
        "", "Checking file", "Opening camera", "Writing firmware", "Resetting camera", "Done"};
    return texts[stage];
}

// A failure that ends the update with its result code and text.
struct UpdateFailure
{
    // One of the kUpdate result codes; Run returns it to the caller unchanged.
    int code;
    std::string message;
};

// UpdateFailure has no base class, so handlers for Corvex::Exception or std::exception do not
// catch it. Code that must tidy up on the way out needs a handler of its own for it, as the write
// loop in Update has.
[[noreturn]] void Abort(int code, std::string message)
{
    throw UpdateFailure{code, std::move(message)};
}

void Say(const std::string& text)
{
    // The hook is loaded once into a local, so clearing it from another thread between the test
    // and the call cannot lead to a call through null.
    if (auto hook = g_message.load())
        hook(text.c_str());
}

// Once the camera has accepted the image, asking to stop changes nothing: it installs it anyway.
void Progress(int stage, unsigned int percent)
{
    // A nonzero answer from the hook asks to stop. It is obeyed in the first three stages by
    // throwing, so each call of Progress up to the end of writing is a point where the update can
    // end.
    if (auto hook = g_progress.load())
        if (hook(StageText(stage), percent, stage, kUpdateStages) != 0 && stage <= kStageWrite)
            Abort(kUpdateCancelled, "The update was cancelled.");
}

// Reads the whole file into memory, since the image has to be checked in full before the first
// byte goes to a camera.
std::vector<std::byte> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Abort(kUpdateFileUnreadable, "Cannot open the firmware file \"" + path + "\": " + std::strerror(errno) + ".");
    std::vector<std::byte> bytes;
    char block[65536];
    // The last, shorter block makes read fail although bytes arrived, hence the second test. A
    // file of 100000 bytes gives 65536, then 34464 with a failed read, then 0, which ends the
    // loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
    {
        const auto* first = reinterpret_cast<const std::byte*>(block);
        bytes.insert(bytes.end(), first, first + in.gcount());
        // The limit is 64 MiB, tested after each block, so a huge file is given up early and not
        // read to its end.
        if (bytes.size() > (64u << 20))
            Abort(kUpdateNotFirmware, "The file \"" + path + "\" is far too large to be firmware.");
    }
    // The loop ends the same way at the end of the file and on a read error; only bad() tells the
    // two apart.
    if (in.bad())
        Abort(kUpdateFileUnreadable, "Cannot read the firmware file \"" + path + "\".");
    return bytes;
}

// Truncation and a wrong checksum have codes of their own; other problems count as not being
// firmware.
int CodeOf(update::FirmwareProblem problem)
{
    switch (problem)
    {
    case update::FirmwareProblem::Truncated: return kUpdateTruncatedFile;
    case update::FirmwareProblem::ChecksumMismatch: return kUpdateChecksumMismatch;
    default: return kUpdateNotFirmware;
    }
}

template <class Node>
Node& NodeOf(GenApi::INodeMap& map, const char* name)
{
    // A missing node and a node of another type both end up as null here and are reported alike.
    auto* node = dynamic_cast<Node*>(map.GetNode(name));
    if (node == nullptr)
        Abort(kUpdateTransferFailed,
              std::string("The camera has no file-access feature ") + name + "; it cannot take firmware updates.");
    return *node;
}

// The camera's file-access features, driven as a host program would drive them by hand.
class FirmwareFile
{
public:
    // Looks up all the nodes before it writes to one, so a camera that lacks a feature is turned
    // down before its file is opened. The references belong to the node map, which has to outlive
    // this object.
    explicit FirmwareFile(GenApi::INodeMap& map)
        : m_selector(NodeOf<GenApi::IEnumeration>(map, "FileSelector")),
          m_operation(NodeOf<GenApi::IEnumeration>(map, "FileOperationSelector")),
          m_mode(NodeOf<GenApi::IEnumeration>(map, "FileOpenMode")),
          m_execute(NodeOf<GenApi::ICommand>(map, "FileOperationExecute")),
          m_buffer(NodeOf<GenApi::IRegister>(map, "FileAccessBuffer")),
          m_offset(NodeOf<GenApi::IInteger>(map, "FileAccessOffset")),
          m_length(NodeOf<GenApi::IInteger>(map, "FileAccessLength")),
          m_result(NodeOf<GenApi::IInteger>(map, "FileOperationResult"))
    {
        auto* firmware = m_selector.GetEntryByName("Firmware");
        if (firmware == nullptr)
            Abort(kUpdateTransferFailed, "The camera offers no Firmware file; it cannot take firmware updates.");
        m_selector.SetIntValue(firmware->GetValue());
    }

    // A block has to fit both the buffer and the largest length the camera accepts, so the smaller
    // of the two decides.
    size_t BlockSize() { return static_cast<size_t>(std::min(m_buffer.GetLength(), m_length.GetMax())); }

    void Open()
    {
        // The mode has to be set before the operation runs, because the camera reads it when Open
        // is executed.
        Select(m_mode, "Write");
        Run("Open");
    }

    // Data, offset and length are set first, since executing the operation uses whatever stands in
    // them at that moment.
    void Write(const std::byte* data, size_t size, size_t offset)
    {
        m_buffer.Set(reinterpret_cast<const uint8_t*>(data), static_cast<int64_t>(size));
        m_offset.SetValue(static_cast<int64_t>(offset));
        m_length.SetValue(static_cast<int64_t>(size));
        Run("Write");
        // A short count ends the update. The caller places the next block by the size it sent, so
        // carrying on would leave a hole in the image.
        if (m_result.GetValue() != static_cast<int64_t>(size))
            Abort(kUpdateTransferFailed, "The camera took " + std::to_string(m_result.GetValue()) + " of " +
                                             std::to_string(size) + " bytes at offset " + std::to_string(offset) + ".");
    }

    void Close() { Run("Close"); }

private:
    // Goes by the entry's name and takes the number from the camera, so no numeric values are
    // assumed here.
    static void Select(GenApi::IEnumeration& node, const char* entry)
    {
        auto* e = node.GetEntryByName(entry);
        if (e == nullptr)
            Abort(kUpdateTransferFailed, std::string("The camera's file access lacks the entry ") + entry + ".");
        node.SetIntValue(e->GetValue());
    }

    // A failed operation shows up as an exception from the camera, which this class passes on to
    // Update.
    void Run(const char* operation)
    {
        Select(m_operation, operation);
        m_execute.Execute();
    }

    GenApi::IEnumeration& m_selector;
    GenApi::IEnumeration& m_operation;
    GenApi::IEnumeration& m_mode;
    GenApi::ICommand& m_execute;
    GenApi::IRegister& m_buffer;
    GenApi::IInteger& m_offset;
    GenApi::IInteger& m_length;
    GenApi::IInteger& m_result;
};

// Waits for the camera's reset: its removal, then its arrival.
class ResetWatch final : public InterfaceEventHandler
{
public:
    // Registration comes last, in the body, so the lock and the flags already exist if an event
    // arrives at once on another thread.
    ResetWatch(SystemPtr system, uint64_t serial) : m_system(std::move(system)), m_serial(serial)
    {
        m_system->RegisterInterfaceEventHandler(*this, false);
    }

    ~ResetWatch() override
    {
        // An exception leaving a destructor would end the program, so it is stopped here.
        try
        {
            m_system->UnregisterInterfaceEventHandler(*this);
        }
        catch (const Corvex::Exception&)
        {
            // Already gone with the system; nothing more will be delivered.
        }
    }

    void OnDeviceRemoval(uint64_t serial) override { Record(serial, m_removed); }
    void OnDeviceArrival(uint64_t serial) override { Record(serial, m_arrived); }

    // Returns at once if both events have already come, so nothing is lost when the camera resets
    // before the wait begins. The result is false when the time runs out first.
    bool WaitUntilBack(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_removed && m_arrived; });
    }

private:
    // The flag's address tells the two events apart. An arrival on its own is ignored; a removal
    // followed by an arrival sets both flags and releases the wait.
    void Record(uint64_t serial, bool& flag)
    {
        if (serial != m_serial)
            return;
        std::lock_guard lock(m_mutex);
        // An arrival counts only after the removal that precedes it.
        if (&flag == &m_removed || m_removed)
            flag = true;
        m_changed.notify_all();
    }

    SystemPtr m_system;
    uint64_t m_serial;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_removed = false;
    bool m_arrived = false;
};

// A missing feature, or one that is not a string, gives an empty text and no error.
std::string ReadText(GenApi::INodeMap& map, const char* name)
{
    auto* node = dynamic_cast<GenApi::IString*>(map.GetNode(name));
    return node == nullptr ? std::string() : std::string(node->GetValue().c_str());
}

// Opens the camera for the update unless the program has; closes it again only if it opened it.
class CameraSession
{
public:
    // The test reads the member because the parameter has been moved from by then. This relies on
    // m_camera being declared before m_opened, as members are initialised in that order.
    explicit CameraSession(CameraPtr camera) : m_camera(std::move(camera)), m_opened(!m_camera->IsInitialized())
    {
        if (m_opened)
            m_camera->Init();
    }
    ~CameraSession() { Close(); }

    void Close() noexcept
    {
        if (!m_opened)
            return;
        // Cleared before DeInit, so the destructor's call after an explicit Close does nothing.
        m_opened = false;
        try
        {
            m_camera->DeInit();
        }
        catch (const Corvex::Exception&)
        {
            // The camera may already be resetting; there is nothing left to release.
        }
    }

    GenApi::INodeMap& Map() { return m_camera->GetNodeMap(); }

private:
    CameraPtr m_camera;
    bool m_opened;
};

// A serial number takes precedence over an index. The index is dereferenced without a test, so
// options without a serial number must carry one.
CameraPtr FindCamera(ISystem& system, const UpdateOptions& options)
{
    const CameraList cameras = system.GetCameras();
    if (options.serialNumber)
    {
        CameraPtr camera = cameras.GetBySerial(*options.serialNumber);
        if (!camera)
            Abort(kUpdateNoSuchCamera, "There is no camera with serial number " + *options.serialNumber + ".");
        return camera;
    }
    // Indices count from 0: with two cameras, 0 and 1 are accepted and 2 is refused.
    if (*options.index >= cameras.GetSize())
        Abort(kUpdateNoSuchCamera, "There is no camera at index " + std::to_string(*options.index) + "; " +
                                       std::to_string(cameras.GetSize()) + " camera(s) found.");
    return cameras.GetByIndex(*options.index);
}

// Runs the whole update in a fixed order: check the file, open the camera, write, wait for the
// reset, then read the version back. It returns only on success; every failure leaves as an
// exception for Run to turn into a code.
void Update(const UpdateOptions& options)
{
    Progress(kStageCheckFile, 0);
    const std::vector<std::byte> file = ReadFile(options.file);
    const auto check = update::CheckFirmwareImage(file);
    if (!check)
        Abort(CodeOf(check.problem), "\"" + options.file + "\": " + check.message);
    const auto& image = check.image;
    Progress(kStageCheckFile, 100);

    Progress(kStageOpenCamera, 0);
    SystemPtr system = System::GetInstance();
    CameraPtr camera = FindCamera(*system.get(), options);
    // Asked before the session opens the camera, so a streaming camera is left as it was found.
    if (camera->IsStreaming())
        Abort(kUpdateCameraBusy, "The camera is streaming; end its acquisition before updating its firmware.");
    CameraSession session(camera);
    GenApi::INodeMap& map = session.Map();
    const std::string vendor = ReadText(map, "DeviceVendorName");
    const std::string model = ReadText(map, "DeviceModelName");
    const std::string serial = ReadText(map, "DeviceSerialNumber");
    const std::string current = ReadText(map, "DeviceFirmwareVersion");
    if (!image.Fits(vendor, model))
        Abort(kUpdateWrongModel, "The firmware " + image.version + " is meant for " + image.TargetList() +
                                     ", not for the " + vendor + " " + model + " with serial number " + serial + ".");
    // Only an older version needs the force option; installing the same version again is allowed.
    if (update::CompareFirmwareVersions(image.version, current) < 0 && !options.force)
        Abort(kUpdateDowngradeRefused, "The camera runs firmware " + current + ", newer than " + image.version +
                                           "; give --force to install the older version.");
    Say("Updating camera " + serial + " (" + vendor + " " + model + ") from firmware " + current + " to " +
        image.version + ".");
    Progress(kStageOpenCamera, 100);

    Progress(kStageWrite, 0);
    FirmwareFile target(map);
    const size_t block = target.BlockSize();
    // Watching from before the camera may leave, so that its removal cannot be missed.
    ResetWatch watch(system, std::stoull(serial));
    try
    {
        target.Open();
    }
    catch (const Corvex::Exception& e)
    {
        // Busy gets its own code because the caller can do something about it: stop the
        // acquisition, or wait for a reset already under way.
        Abort(e.GetError() == CORVEX_ERR_BUSY ? kUpdateCameraBusy : kUpdateTransferFailed, e.GetErrorMessage());
    }
    bool closed = false;
    // An incomplete image is never installed: closing the file makes the camera discard it.
    auto abandon = [&] {
        if (closed)
            return;
        try
        {
            target.Close();
        }
        catch (const Corvex::Exception&)
        {
            // Refused, as it should be; the camera keeps its firmware either way.
        }
    };
    try
    {
        // With blocks of 4096 and a file of 10000 bytes, the writes are 4096, 4096 and 1808 bytes
        // long and the progress goes 40, 81, 100.
        for (size_t offset = 0; offset < file.size(); offset += block)
        {
            const size_t size = std::min(block, file.size() - offset);
            target.Write(file.data() + offset, size, offset);
            Progress(kStageWrite, static_cast<unsigned int>((offset + size) * 100 / file.size()));
        }
        // Set before the call: if the camera rejects the image in Close, abandon must not close
        // the file a second time.
        closed = true;
        target.Close();
    }
    catch (const Corvex::Exception& e)
    {
        abandon();
        Abort(kUpdateTransferFailed, std::string("The camera refused the firmware: ") + e.GetErrorMessage());
    }
    catch (const UpdateFailure&)
    {
        // Reached when the progress hook cancels or the camera takes too few bytes. The file is
        // closed first, and then the same failure goes on to Run.
        abandon();
        throw;
    }
    // A camera opened here is released before it goes away for its reset. Nothing below uses map
    // or target any more.
    session.Close();
    Say("The camera accepted firmware " + image.version + " and resets to install it.");

    Progress(kStageReset, 0);
    if (!watch.WaitUntilBack(options.resetTimeout))
        Abort(kUpdateResetTimeout, "The camera " + serial + " did not come back within " +
                                       std::to_string(options.resetTimeout.count() / 1000) + " s after its reset.");
    // Looked up afresh in a new list, as the camera has left and come back since the first search.
    CameraPtr back = system->GetCameras().GetBySerial(serial);
    if (!back)
        Abort(kUpdateResetTimeout, "The camera " + serial + " came back but is not listed.");
    CameraSession verify(back);
    const std::string installed = ReadText(verify.Map(), "DeviceFirmwareVersion");
    // An arrival alone does not prove the installation, so success is reported only when the
    // version read back equals the image's exactly.
    if (installed != image.version)
        Abort(kUpdateTransferFailed,
              "The camera came back running firmware " + installed + ", not " + image.version + ".");
    Progress(kStageReset, 100);
    Say("Camera " + serial + " now runs firmware " + installed + ".");
    Progress(kStageDone, 100);
}

// The one place where exceptions become result codes. The old error text is cleared first, so a
// successful run does not leave the previous failure's text behind.
int Run(const std::vector<std::string>& args)
{
    {
        std::lock_guard lock(g_errorMutex);
        g_lastError.reset();
    }
    int code = kUpdateSuccess;
    std::string message;
    try
    {
        std::string error;
        const auto options = update::ParseUpdateArguments(args, error);
        if (!options)
            Abort(kUpdateUsageError, error);
        Update(*options);
    }
    catch (const UpdateFailure& failure)
    {
        code = failure.code;
        message = failure.message;
    }
    catch (const Corvex::Exception& e)
    {
        code = kUpdateTransferFailed;
        message = std::string("The camera failed during the update: ") + e.GetErrorMessage();
    }
    catch (const std::exception& e)
    {
        code = kUpdateTransferFailed;
        message = std::string("The update failed: ") + e.what();
    }
    if (code != kUpdateSuccess)
    {
        {
            // The lock ends with this inner block, before Say. The message hook may call
            // GetErrorMessage, which takes the same mutex and would otherwise deadlock.
            std::lock_guard lock(g_errorMutex);
            g_lastError = message;
        }
        Say(message);
    }
    return code;
}

}  // namespace

// Takes effect from the next report, even during a running update; null turns the reports off.
void SetProgressCallback(UpdatorProgressCallback callback)
{
    g_progress.store(callback);
}

void SetMessageCallback(UpdatorMessageCallback callback)
{
    g_message.store(callback);
}

int UpdateFirmware(std::vector<std::string> args)
{
    return Run(args);
}

// A command line that cannot be split does not reach Run, so the error text is stored and reported
// here in the same way.
int UpdateFirmwareGUI(std::string commandLine)
{
    std::string error;
    const auto args = update::SplitCommandLine(commandLine, error);
    if (!args)
    {
        {
            std::lock_guard lock(g_errorMutex);
            g_lastError = error;
        }
        Say(error);
        return kUpdateUsageError;
    }
    return Run(*args);
}

int UpdateFirmwareConsole(unsigned int argc, char** argv)
{
    std::vector<std::string> args;
    // argv[0] names the program; a null entry ends the vector early, as in a C main.
    for (unsigned int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i)
        args.emplace_back(argv[i]);
    return Run(args);
}

// The pointer leads into the stored text, which the next update clears or replaces, so a caller
// that needs it longer has to copy it first.
const char* GetErrorMessage()
{
    std::lock_guard lock(g_errorMutex);
    return g_lastError ? g_lastError->c_str() : nullptr;
}

}  // namespace CorvUpdate
