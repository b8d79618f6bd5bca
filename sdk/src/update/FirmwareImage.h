#pragma once

/*
 * The firmware file of Corvex cameras: what the update library sends and
 * what a camera accepts through its file-access features.
 *
 * Layout (every number little endian):
 *
 *   offset  size  field
 *   0       8     magic "CVXFWIMG"
 *   8       2     format version (1)
 *   10      2     flags (0; reserved)
 *   12      4     header length H: bytes from the start of the file to the payload
 *   16      4     payload length P
 *   20      2     target count N (at least 1)
 *   22      ...   firmware version: 1 length byte, then that many bytes of text
 *                 (dotted decimal numbers, e.g. "2.8.0.3")
 *   ...     ...   N targets, each a vendor name and a model name, each 1 length
 *                 byte and the text; a model name ending in '*' matches every
 *                 model whose name starts with the text before the '*'
 *   H       P     payload (the firmware itself; opaque here)
 *   H+P     4     CRC-32 (the zlib/PNG polynomial) of the bytes [0, H+P)
 *
 * The file ends right after the checksum. tools/make_firmware.py writes such
 * files.
 */

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvex::update
{

inline constexpr char kFirmwareMagic[8] = {'C', 'V', 'X', 'F', 'W', 'I', 'M', 'G'};
inline constexpr uint16_t kFirmwareFormatVersion = 1;
// Magic, format version, flags, header length, payload length, target count.
inline constexpr size_t kFirmwareFixedHeaderSize = 22;
inline constexpr size_t kFirmwareChecksumSize = 4;

struct FirmwareTarget
{
    std::string vendor;
    std::string model;  // a trailing '*' matches any continuation

    bool Matches(std::string_view deviceVendor, std::string_view deviceModel) const;
};

struct FirmwareImage
{
    std::string version;
    std::vector<FirmwareTarget> targets;
    size_t payloadOffset = 0;
    size_t payloadSize = 0;
    size_t fileSize = 0;

    bool Fits(std::string_view deviceVendor, std::string_view deviceModel) const;
    // "Corvex Corvex Virtual M*, ..." for messages.
    std::string TargetList() const;
};

enum class FirmwareProblem
{
    None,
    NotFirmware,        // no magic: some other file
    UnsupportedFormat,  // a format version this library does not know
    Truncated,          // shorter than its header says
    Malformed,          // header fields that contradict each other, or bytes after the checksum
    ChecksumMismatch,
};

struct FirmwareCheck
{
    FirmwareProblem problem = FirmwareProblem::None;
    std::string message;  // what is wrong, for the user; empty when nothing is
    FirmwareImage image;  // valid only when problem is None

    explicit operator bool() const { return problem == FirmwareProblem::None; }
};

// Reads and checks a whole firmware file held in memory.
FirmwareCheck CheckFirmwareImage(std::span<const std::byte> file);

// Compares dotted decimal versions number by number ("2.10" > "2.9"; a
// missing number counts as 0). Returns <0, 0 or >0.
int CompareFirmwareVersions(std::string_view a, std::string_view b);

}  // namespace Corvex::update
