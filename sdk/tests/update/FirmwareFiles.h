/*
 * Produces a little-endian image made of a fixed header, the version and target texts, a payload
 * and a closing CRC-32. The texts are collected first, because the header stores the position
 * where the payload begins. The content depends only on the arguments, so tests can build the same
 * image again.
 */
#pragma once

// Builds firmware files for the tests, byte for byte as tools/make_firmware.py does.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace firmware_test
{

using Targets = std::vector<std::pair<std::string, std::string>>;

// Appends the lowest byte first: 0x0102 with width 2 gives 02 01. Higher bytes that do not fit the
// width are dropped.
inline void PutLE(std::vector<std::byte>& out, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<std::byte>(value >> (8 * i)));
}

// A single length byte comes before the characters, with no terminator, so a text must not be
// longer than 255 bytes.
inline void PutText(std::vector<std::byte>& out, const std::string& text)
{
    out.push_back(static_cast<std::byte>(text.size()));
    for (char c : text)
        out.push_back(static_cast<std::byte>(c));
}

// The seed is fixed, so equal sizes give equal bytes and a test can compare what it reads back.
// The unsigned arithmetic wraps by design.
inline std::vector<std::byte> Payload(size_t size)
{
    std::vector<std::byte> payload(size);
    uint32_t state = 12345;
    for (auto& b : payload)
    {
        state = state * 1103515245u + 12345u;
        b = static_cast<std::byte>(state >> 24);
    }
    return payload;
}

inline std::vector<std::byte> MakeFirmware(const std::string& version, size_t payloadSize = 10000,
                                           const Targets& targets = {{"Corvex", "Corvex Virtual *"}},
                                           uint16_t format = 1)
{
    std::vector<std::byte> variable;
    PutText(variable, version);
    for (const auto& [vendor, model] : targets)
    {
        PutText(variable, vendor);
        PutText(variable, model);
    }
    std::vector<std::byte> file;
    for (char c : std::string("CVXFWIMG"))
        file.push_back(static_cast<std::byte>(c));
    PutLE(file, format, 2);
    PutLE(file, 0, 2);
    // 22 is the size of the fixed header: 8 + 2 + 2 + 4 + 4 + 2. With version "3.0" and the
    // default target the texts take 4 + 7 + 17 = 28 bytes, so the payload starts at 50.
    PutLE(file, 22 + variable.size(), 4);
    PutLE(file, payloadSize, 4);
    PutLE(file, targets.size(), 2);
    file.insert(file.end(), variable.begin(), variable.end());
    const auto payload = Payload(payloadSize);
    file.insert(file.end(), payload.begin(), payload.end());
    // The checksum covers everything before it, so it must be computed after the payload and
    // before its own four bytes are appended.
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(file.data()), static_cast<uInt>(file.size()));
    PutLE(file, crc, 4);
    return file;
}

}  // namespace firmware_test
