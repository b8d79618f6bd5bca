#pragma once

// Row-level packing and unpacking of pixel components: the memory forms of
// the pixel-format table (byte and 16-bit containers, LSB-first bit streams,
// the three-bytes-for-two GigE packing, 10-bit triples in 32-bit words, 5-6-5).
// Components travel as uint16_t holding the component's own bit depth.

#include "image/PixelFormatTable.h"

#include <cstddef>
#include <cstdint>

namespace Corvex::internal
{

// Whether UnpackComponents/PackComponents handle this packing and depth.
bool IsComponentPackingSupported(Packing packing, unsigned bits) noexcept;

// Reads count components of the given depth starting at src. For Rgb565 the
// depth is ignored (components are 5, 6, 5 bits) and count is a multiple of 3;
// for Lsb32 count is a multiple of 3.
void UnpackComponents(const std::byte* src, Packing packing, unsigned bits, size_t count, uint16_t* out);

// Writes count components; bits beyond the depth are ignored. Partial bytes at
// the end of a bit stream are zero-filled.
void PackComponents(const uint16_t* in, size_t count, Packing packing, unsigned bits, std::byte* dst);

// Bytes that count components occupy in this packing.
size_t PackedBytes(Packing packing, unsigned bits, size_t count) noexcept;

// Mono12p / Mono10p rows straight into 16-bit components scaled to the full
// 16-bit range: the hot path of 12p/10p -> 16-bit conversions.
void UnpackLsb12To16(const std::byte* src, size_t count, uint16_t* out);
void UnpackLsb10To16(const std::byte* src, size_t count, uint16_t* out);

}  // namespace Corvex::internal
