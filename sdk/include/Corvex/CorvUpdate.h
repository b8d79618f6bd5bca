#pragma once

/*
 * Firmware update (libCorvUpdate): installs a Corvex firmware file (made by
 * tools/make_firmware.py; layout in sdk/src/update/FirmwareImage.h) on one
 * camera through the file-access features of its node map.
 *
 * Arguments, the same for the three entry points:
 *
 *   --serial N, -s N    the camera with serial number N
 *   --index I, -i I     the I-th camera of the system's camera list (from 0)
 *   --file PATH, -f PATH, or PATH alone
 *                       the firmware file
 *   --force             install even an older version than the camera runs
 *   --timeout SECONDS   how long to wait for the camera to come back after its
 *                       reset (default 10)
 *
 * "--name=value" works as well as "--name value". Exactly one camera must be
 * chosen and one file given. Arguments are data: no part of them is handed
 * to a shell or expanded.
 *
 * UpdateFirmware takes the arguments as a vector. UpdateFirmwareConsole takes
 * a console argument vector: argv[0] is the program's name and is skipped,
 * argv[argc] is null. UpdateFirmwareGUI takes them as one command-line text,
 * split at blanks outside quotes ("..." or '...'; a backslash takes the next
 * character literally); it shows no window and otherwise works as the console
 * form.
 *
 * The update runs on the calling thread: the file is read and checked, the
 * camera found (and opened if the program has not opened it), the image
 * written block by block, the file closed; the camera checks the image,
 * resets (it is removed and arrives again) and comes back running the new
 * firmware. The camera keeps its old firmware when anything fails before it
 * accepts the image.
 *
 * Hooks, process-wide, called on the updating thread while an update runs:
 *   progress(stage, percent, step, total): stage is the text of the current
 *     stage, percent how much of that stage is done (0..100), step its number
 *     (1..total) and total the number of stages (kUpdateStages). A non-zero
 *     result cancels the update (result kUpdateCancelled) until the image is
 *     written; the camera then keeps its old firmware. Once the camera has
 *     accepted the image, the update runs to its end.
 *   message(text): one line for the user per event of note, failures included.
 *     Its result is ignored.
 * A null hook is not called. The strings are valid only during the call.
 */

#include <string>
#include <vector>

namespace CorvUpdate
{

using UpdatorProgressCallback = int (*)(const char* stage, unsigned int percent, int step, int total);
using UpdatorMessageCallback = int (*)(const char* message);

// Results of the update functions.
enum UpdateResult : int
{
    kUpdateSuccess = 0,
    kUpdateUsageError = 1,        // arguments missing, unknown or contradictory
    kUpdateFileUnreadable = 2,    // the file does not exist or cannot be read
    kUpdateNotFirmware = 3,       // not a firmware file, or one of an unknown format
    kUpdateTruncatedFile = 4,     // the file is shorter than its header says
    kUpdateChecksumMismatch = 5,  // the file's contents do not match its checksum
    kUpdateNoSuchCamera = 6,      // no camera with that serial number or index
    kUpdateWrongModel = 7,        // the firmware is not meant for that camera's model
    kUpdateDowngradeRefused = 8,  // older than what the camera runs, without --force
    kUpdateCameraBusy = 9,        // the camera is streaming
    kUpdateTransferFailed = 10,   // the camera refused the transfer or the image
    kUpdateResetTimeout = 11,     // the camera did not come back in time after its reset
    kUpdateCancelled = 12,        // the progress hook asked to stop
};

// Stages reported to the progress hook, in order.
inline constexpr int kUpdateStages = 5;  // Checking file, Opening camera, Writing firmware, Resetting camera, Done

void SetProgressCallback(UpdatorProgressCallback callback);
void SetMessageCallback(UpdatorMessageCallback callback);

int UpdateFirmware(std::vector<std::string> args);
int UpdateFirmwareGUI(std::string commandLine);
int UpdateFirmwareConsole(unsigned int argc, char** argv);

// The text of the last failed update of this process, or null when the last
// update succeeded or none ran. Valid until the next update starts.
const char* GetErrorMessage();

}  // namespace CorvUpdate
