/*
 * Checks a firmware file held in memory and answers which cameras it is meant for and how its
 * version compares with another. CheckFirmwareImage works from the outside in: magic, fixed
 * fields, total length, checksum, and then the version and target texts, which Reader takes from
 * the variable part of the header. The first failed step returns through Problem, so the image is
 * filled in completely only when every step passed. The payload is not copied: the result holds
 * its offset and size, so the caller must keep the file bytes to use it.
 */
#include "update/FirmwareImage.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Corvex::update
{

namespace
{

// Reads little-endian fields and length-prefixed texts; fails instead of reading past the end.
class Reader
{
public:
    // Needs begin <= end <= bytes.size(). The reads keep m_pos <= m_end, so the unsigned
    // subtraction m_end - m_pos in them cannot wrap.
    Reader(std::span<const std::byte> bytes, size_t end, size_t begin = 0) : m_bytes(bytes), m_end(end), m_pos(begin) {}

    bool Number(uint64_t& value, size_t width)
    {
        if (m_end - m_pos < width)
            return false;
        // The lowest byte comes first: 16 00 00 00 (hex) with width 4 gives 0x16 = 22. A width
        // above 8 would shift past the 64 bits of value.
        value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<uint64_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += width;
        return true;
    }

    bool Text(std::string& text)
    {
        uint64_t length = 0;
        // One length byte limits a text to 255 bytes. Length 0 is accepted and gives an empty
        // text, so callers that need content must test for it.
        if (!Number(length, 1) || m_end - m_pos < length)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        return true;
    }

    size_t Position() const { return m_pos; }

private:
    std::span<const std::byte> m_bytes;
    size_t m_end;
    size_t m_pos = 0;
};

FirmwareCheck Problem(FirmwareProblem problem, std::string message)
{
    FirmwareCheck check;
    check.problem = problem;
    check.message = std::move(message);
    return check;
}

bool IsVersionText(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '.'; }) &&
           text.front() != '.' && text.back() != '.' && text.find("..") == std::string_view::npos;
}

}  // namespace

bool FirmwareTarget::Matches(std::string_view deviceVendor, std::string_view deviceModel) const
{
    // The vendor has to match exactly, including case; the wildcard is honoured in the model only.
    if (deviceVendor != vendor)
        return false;
    // For "M*" the prefix is "M", so "M" and "M200" match. A lone "*" leaves an empty prefix and
    // matches every model of this vendor.
    if (!model.empty() && model.back() == '*')
        return deviceModel.starts_with(std::string_view(model).substr(0, model.size() - 1));
    return deviceModel == model;
}

bool FirmwareImage::Fits(std::string_view deviceVendor, std::string_view deviceModel) const
{
    return std::ranges::any_of(targets, [&](const auto& t) { return t.Matches(deviceVendor, deviceModel); });
}

std::string FirmwareImage::TargetList() const
{
    std::string list;
    for (const auto& target : targets)
        list += (list.empty() ? "" : ", ") + target.vendor + " " + target.model;
    return list;
}

FirmwareCheck CheckFirmwareImage(std::span<const std::byte> file)
{
    if (file.size() < sizeof kFirmwareMagic || std::memcmp(file.data(), kFirmwareMagic, sizeof kFirmwareMagic) != 0)
        return Problem(FirmwareProblem::NotFirmware, "This is not a Corvex firmware file (its first bytes are not "
                                                     "\"CVXFWIMG\").");
    if (file.size() < kFirmwareFixedHeaderSize)
        return Problem(FirmwareProblem::Truncated, "The firmware file is truncated: it ends inside its header.");
    // The results of these reads can be ignored: the size test above guarantees 22 bytes, and the
    // widths 8+2+2+4+4+2 add up to exactly that. Magic and flags are read to move the position to
    // the next field.
    Reader fixed(file, kFirmwareFixedHeaderSize);
    uint64_t magic, format, flags, headerLength, payloadLength, targetCount;
    fixed.Number(magic, 8);
    fixed.Number(format, 2);
    fixed.Number(flags, 2);
    fixed.Number(headerLength, 4);
    fixed.Number(payloadLength, 4);
    fixed.Number(targetCount, 2);
    if (format != kFirmwareFormatVersion)
        return Problem(FirmwareProblem::UnsupportedFormat,
                       "The firmware file has format version " + std::to_string(format) +
                           "; this library reads version " + std::to_string(kFirmwareFormatVersion) + ".");
    if (headerLength < kFirmwareFixedHeaderSize)
        return Problem(FirmwareProblem::Malformed, "The firmware file's header length is too small.");
    // Both lengths come from 4-byte fields, so this 64-bit sum cannot overflow. With a 40-byte
    // header and a 1000-byte payload the file must have exactly 40+1000+4 = 1044 bytes. Later
    // steps rely on this equality to stay inside the file.
    const uint64_t expected = headerLength + payloadLength + kFirmwareChecksumSize;
    if (file.size() < expected)
        return Problem(FirmwareProblem::Truncated, "The firmware file is truncated: it has " +
                                                       std::to_string(file.size()) + " bytes, its header announces " +
                                                       std::to_string(expected) + ".");
    if (file.size() > expected)
        return Problem(FirmwareProblem::Malformed, "The firmware file has " + std::to_string(file.size() - expected) +
                                                       " unexpected bytes after its checksum.");
    // The checksum first: a damaged header must not be reported as something more specific.
    const size_t covered = static_cast<size_t>(headerLength + payloadLength);
    const auto* data = reinterpret_cast<const Bytef*>(file.data());
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < covered;)
    {
        // zlib takes the length as uInt, while two 4-byte lengths can add up to nearly 8 GiB, so
        // the data goes in steps of at most 1 GiB and crc carries over from one to the next.
        const auto step = static_cast<uInt>(std::min<size_t>(covered - done, 1u << 30));
        crc = crc32(crc, data + done, step);
        done += step;
    }
    Reader trailer(file.subspan(covered), kFirmwareChecksumSize);
    uint64_t stored = 0;
    trailer.Number(stored, 4);
    if (stored != crc)
        return Problem(FirmwareProblem::ChecksumMismatch,
                       "The firmware file is damaged: its checksum does not match its contents.");

    FirmwareCheck check;
    // The variable part of the header, after the fixed fields read above.
    Reader header(file, static_cast<size_t>(headerLength), kFirmwareFixedHeaderSize);
    // The order of reads is the order in the file: version first, then the vendor and model of
    // each target.
    if (!header.Text(check.image.version) || !IsVersionText(check.image.version))
        return Problem(FirmwareProblem::Malformed, "The firmware file's version is missing or not a dotted number.");
    if (targetCount == 0)
        return Problem(FirmwareProblem::Malformed, "The firmware file names no camera model it is meant for.");
    for (uint64_t i = 0; i < targetCount; ++i)
    {
        FirmwareTarget target;
        if (!header.Text(target.vendor) || !header.Text(target.model))
            return Problem(FirmwareProblem::Malformed,
                           "The firmware file's list of camera models overruns its header.");
        check.image.targets.push_back(std::move(target));
    }
    if (header.Position() != headerLength)
        return Problem(FirmwareProblem::Malformed, "The firmware file's header length does not match its contents.");
    check.image.payloadOffset = static_cast<size_t>(headerLength);
    check.image.payloadSize = static_cast<size_t>(payloadLength);
    check.image.fileSize = file.size();
    return check;
}

int CompareFirmwareVersions(std::string_view a, std::string_view b)
{
    // Cuts the first number off the text and returns it. An empty text yields 0 and stays empty,
    // which lets the shorter version run on against the longer one.
    auto next = [](std::string_view& text) {
        uint64_t number = 0;
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        std::from_chars(part.data(), part.data() + part.size(), number);
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
        return number;
    };
    // "2.10" against "2.9" ties on 2, then 10 > 9 gives 1. "2.8" against "2.8.0" compares 0 with 0
    // in the third round and gives 0.
    while (!a.empty() || !b.empty())
    {
        const uint64_t x = next(a);
        const uint64_t y = next(b);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace Corvex::update
