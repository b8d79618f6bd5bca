#pragma once

/*
 * The lossless compression of camera payloads (ImageCompressionMode
 * Lossless): a left predictor, zigzag residuals and per-block bit packing,
 * over horizontal strips that are coded independently so that several
 * threads can decode one frame.
 *
 * Payload layout, all integers little endian:
 *
 *   0   4 bytes  magic "CVL1"
 *   4   u8       sample size in bytes: 1, or 2 for 16-bit containers
 *   5   u8       predictor distance d in samples (1..8)
 *   6   u16      strip count n (1..height)
 *   8   u32      bytes per row (a whole number of samples)
 *   12  u32      rows
 *   16  n x u32  coded length of each strip; the strips follow the table
 *                back to back, strip s holding rows [s*rows/n, (s+1)*rows/n)
 *
 * A strip is its samples row by row, each replaced by its residual: the
 * difference to the sample d places to the left, or for the first d samples
 * of a row to the sample above (zero in the strip's first row), modulo the
 * sample size, zigzag-mapped (0, -1, 1, -2 ... to 0, 1, 2, 3 ...). Residuals
 * go in blocks of 16 (the strip's last block may be shorter): one byte giving
 * the bit width w of the block's largest residual (0..8 * sample size), then
 * the residuals in w bits each, least significant bit first, padded to a
 * whole byte. A strip's coded length accounts for all its blocks exactly.
 */

#include <cstddef>
#include <cstdint>

namespace Corvex::internal
{

struct LosslessLayout
{
    size_t rowBytes = 0;
    size_t rows = 0;
    unsigned sampleBytes = 1;  // 1 or 2
    unsigned distance = 1;     // predictor distance in samples
    unsigned strips = 1;
};

// The most bytes EncodeLossless can write for that layout.
size_t LosslessBound(const LosslessLayout& layout) noexcept;

// Codes layout.rows rows of layout.rowBytes bytes into out (LosslessBound
// bytes available); returns the coded size.
size_t EncodeLossless(const LosslessLayout& layout, const std::byte* rows, std::byte* out);

// Decodes a payload of size bytes into rows of rowBytes bytes each (the
// image's geometry, which the payload must match), threads strips at a time.
// A payload that is damaged, truncated or of another geometry raises
// CORVEX_ERR_IM_DECOMPRESSION; nothing is read or written out of bounds.
void DecodeLossless(const std::byte* payload, size_t size, size_t rowBytes, size_t rows, std::byte* out,
                    unsigned threads);

}  // namespace Corvex::internal
