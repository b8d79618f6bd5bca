// libFuzzer target for firmware files: the input is the file. Each input is
// checked twice, as it is and with its last four bytes made its correct
// checksum, so that mutations reach the header fields behind the checksum.

#include "update/FirmwareImage.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace
{

void Check(std::span<const std::byte> file)
{
    const auto check = Corvex::update::CheckFirmwareImage(file);
    if (!check)
        return;
    const auto& image = check.image;
    image.Fits("Corvex", "Corvex Virtual M");
    image.TargetList();
    Corvex::update::CompareFirmwareVersions(image.version, "2.8.0.3");
    // What a caller reads next: the payload, which must lie inside the file.
    if (image.payloadOffset + image.payloadSize > file.size())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(std::as_bytes(std::span(data, size)));
    if (size < Corvex::update::kFirmwareChecksumSize)
        return 0;
    std::vector<uint8_t> sealed(data, data + size);
    const size_t covered = size - Corvex::update::kFirmwareChecksumSize;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), sealed.data(), static_cast<uInt>(covered));
    for (size_t i = 0; i < Corvex::update::kFirmwareChecksumSize; ++i)
        sealed[covered + i] = static_cast<uint8_t>(crc >> (8 * i));
    Check(std::as_bytes(std::span(sealed)));
    // Versions are compared as text from anywhere, not only from valid files.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto split = text.find('\0');
    Corvex::update::CompareFirmwareVersions(text.substr(0, split),
                                            split == std::string_view::npos ? "" : text.substr(split + 1));
    return 0;
}
