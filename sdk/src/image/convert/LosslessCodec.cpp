/*
 * Compresses rows of 8- or 16-bit samples without loss and restores them. The encoder cuts the
 * image into strips of whole rows, replaces each sample by its zigzag-mapped difference from an
 * earlier one, and packs these in blocks of up to 16 at the smallest bit width that fits the
 * block. A header and a table of strip lengths come first, so the decoder can locate a strip
 * without decoding those before it. No prediction crosses a strip boundary, which lets strips
 * decode in parallel. The encoder receives no output capacity, so the buffer must be sized
 * beforehand from LosslessBound.
 */
#include "image/convert/LosslessCodec.h"

#include "Internal.h"
#include "image/convert/Parallel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace Corvex::internal
{
namespace
{

constexpr std::byte kMagic[4] = {std::byte{'C'}, std::byte{'V'}, std::byte{'L'}, std::byte{'1'}};
// Signature 4 bytes, sample size 1, distance 1, strip count 2, row bytes 4, row count 4.
constexpr size_t kHeaderBytes = 16;
// Being a multiple of 8, this makes a full block end on a byte boundary at every width. The
// decoder's fast path relies on that and is written for two halves of 8.
constexpr size_t kBlock = 16;
// Counted in samples, not bytes: with 3 interleaved samples per pixel, a distance of 3 predicts
// from the same channel of the previous pixel.
constexpr unsigned kMaxDistance = 8;
// The whole-block fast path reads the little-endian bit stream straight into an integer.
static_assert(std::endian::native == std::endian::little);

// Does not return, so code after a check may rely on the tested value.
[[noreturn]] void Damaged(const std::string& why)
{
    Fail(CORVEX_ERR_IM_DECOMPRESSION, "The compressed image cannot be decoded: " + why);
}

// Stores the low byte first, one byte at a time, so the field needs no alignment.
void Put16(std::byte* out, uint32_t v)
{
    out[0] = static_cast<std::byte>(v);
    out[1] = static_cast<std::byte>(v >> 8);
}

void Put32(std::byte* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::byte>(v >> (8 * i));
}

uint32_t Get16(const std::byte* in)
{
    return std::to_integer<uint32_t>(in[0]) | std::to_integer<uint32_t>(in[1]) << 8;
}

uint32_t Get32(const std::byte* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::to_integer<uint32_t>(in[i]) << (8 * i);
    return v;
}

// Strip boundaries are not stored, so encoder and decoder must both use this formula. Neighbouring
// strips meet without gap or overlap: 10 rows in 4 strips begin at 0, 2, 5 and 7, with 10 as the
// end. The strip count must not be 0.
size_t StripBegin(size_t strip, size_t strips, size_t rows)
{
    return rows * strip / strips;
}

// Moves the sign into the lowest bit so that small differences of either sign become small
// numbers. For 8 bits, 1 becomes 2, and 255 (meaning -1) becomes 254 ^ 255 = 1.
template <class T>
T Zigzag(T residual)
{
    constexpr unsigned bits = 8 * sizeof(T);
    return static_cast<T>(static_cast<T>(residual << 1) ^ static_cast<T>(0 - (residual >> (bits - 1))));
}

// Exact inverse of Zigzag: for 8 bits, 1 gives 0 ^ 255 = 255, which acts as -1 when added modulo
// 256.
template <class T>
T Unzigzag(T z)
{
    return static_cast<T>((z >> 1) ^ static_cast<T>(0 - (z & 1)));
}

// Residuals of one strip's samples, in order.
template <class T>
void Residuals(const T* samples, size_t perRow, size_t rows, size_t distance, std::vector<T>& out)
{
    out.resize(perRow * rows);
    for (size_t y = 0; y < rows; ++y)
    {
        const T* row = samples + y * perRow;
        const T* above = y > 0 ? row - perRow : nullptr;
        T* z = out.data() + y * perRow;
        // The first samples of a row have no neighbour that far to the left, so they are predicted
        // from the row above, or from 0 in the strip's first row. Differences wrap: 10 after 250
        // gives 16 in 8 bits, and 250 + 16 wraps back to 10.
        const size_t head = std::min(distance, perRow);
        for (size_t x = 0; x < head; ++x)
            z[x] = Zigzag(static_cast<T>(row[x] - (above ? above[x] : 0)));
        for (size_t x = head; x < perRow; ++x)
            z[x] = Zigzag(static_cast<T>(row[x] - row[x - distance]));
    }
}

// Writes each block as a width byte followed by its residuals, lowest bits first, and returns the
// bytes written. Sixteen 8-bit samples whose largest residual is 5 need width 3, so 1 + 6 bytes.
template <class T>
size_t EncodeStrip(const T* samples, size_t perRow, size_t rows, size_t distance, std::byte* out)
{
    std::vector<T> z;
    Residuals(samples, perRow, rows, distance, z);
    std::byte* o = out;
    for (size_t i = 0; i < z.size(); i += kBlock)
    {
        const size_t count = std::min(kBlock, z.size() - i);
        // The OR of all residuals has the same highest set bit as the largest of them, so its bit
        // width fits every one: 3, 0 and 9 give 11, width 4.
        T all = 0;
        for (size_t k = 0; k < count; ++k)
            all = static_cast<T>(all | z[i + k]);
        const auto width = static_cast<unsigned>(std::bit_width(static_cast<unsigned>(all)));
        *o++ = static_cast<std::byte>(width);
        uint64_t acc = 0;
        unsigned have = 0;
        for (size_t k = 0; k < count; ++k)
        {
            // At most 7 bits are left over here, so with a 16-bit residual the accumulator never
            // holds more than 23.
            acc |= static_cast<uint64_t>(z[i + k]) << have;
            have += width;
            while (have >= 8)
            {
                *o++ = static_cast<std::byte>(acc);
                acc >>= 8;
                have -= 8;
            }
        }
        // Only a short last block can leave a partial byte; its upper bits stay zero.
        if (have > 0)
            *o++ = static_cast<std::byte>(acc);
    }
    return static_cast<size_t>(o - out);
}

// Decodes one strip into rows of perRow samples; in and its length come from the strip table.
template <class T>
void DecodeStrip(const std::byte* in, size_t length, size_t perRow, size_t rows, size_t distance, T* out)
{
    constexpr unsigned maxWidth = 8 * sizeof(T);
    const std::byte* p = in;
    const std::byte* const end = in + length;
    const size_t total = perRow * rows;
    // First the zigzag residuals, in place...
    for (size_t i = 0; i < total; i += kBlock)
    {
        const size_t count = std::min(kBlock, total - i);
        if (p == end)
            Damaged("a strip ends early.");
        const auto width = std::to_integer<unsigned>(*p++);
        if (width > maxWidth)
            Damaged("a block has an impossible bit width (" + std::to_string(width) + ").");
        // Checking the whole block's size here lets both unpacking paths read without further
        // bounds checks. Five residuals of width 3 take 15 bits, so 2 bytes.
        const size_t bytes = (count * width + 7) / 8;
        if (static_cast<size_t>(end - p) < bytes)
            Damaged("a strip ends early.");
        // Width 0 gives mask 0: the block has no packed bytes and decodes to zeros.
        const uint64_t mask = (uint64_t{1} << width) - 1;
        if (count == kBlock)
        {
            // A whole block is two halves of 8 residuals, each exactly width bytes.
            for (size_t half = 0; half < 2; ++half, p += width)
            {
                // Eight residuals of at most 16 bits fill at most 128 bits. The variable starts at
                // zero because the copy sets only its low width bytes.
                unsigned __int128 bits = 0;
                std::memcpy(&bits, p, width);
                for (size_t k = 0; k < 8; ++k)
                    out[i + 8 * half + k] = static_cast<T>(static_cast<uint64_t>(bits >> (k * width)) & mask);
            }
            continue;
        }
        uint64_t acc = 0;
        unsigned have = 0;
        for (size_t k = 0; k < count; ++k)
        {
            while (have < width)
            {
                acc |= std::to_integer<uint64_t>(*p++) << have;
                have += 8;
            }
            out[i + k] = static_cast<T>(acc & mask);
            acc >>= width;
            have -= width;
        }
    }
    if (p != end)
        Damaged("a strip is longer than its pixels.");
    // ...then the samples, each from its already decoded predictor.
    for (size_t y = 0; y < rows; ++y)
    {
        T* row = out + y * perRow;
        const T* above = y > 0 ? row - perRow : nullptr;
        // Must mirror the predictor choice in Residuals. Rows go downwards and samples left to
        // right, since each sum overwrites a residual with the sample that later ones need.
        const size_t head = std::min(distance, perRow);
        for (size_t x = 0; x < head; ++x)
            row[x] = static_cast<T>(Unzigzag(row[x]) + (above ? above[x] : 0));
        for (size_t x = head; x < perRow; ++x)
            row[x] = static_cast<T>(Unzigzag(row[x]) + row[x - distance]);
    }
}

}  // namespace

// Worst case for a layout with at least one strip: every block at full width plus its width byte,
// and one spare byte per strip. 100 samples of 8 bits count as 7 + 100 + 1 = 108.
size_t LosslessBound(const LosslessLayout& layout) noexcept
{
    size_t size = kHeaderBytes + 4 * size_t{layout.strips};
    for (size_t s = 0; s < layout.strips; ++s)
    {
        const size_t rows = StripBegin(s + 1, layout.strips, layout.rows) - StripBegin(s, layout.strips, layout.rows);
        const size_t samples = rows * layout.rowBytes / layout.sampleBytes;
        size += (samples + kBlock - 1) / kBlock + samples * layout.sampleBytes + 1;
    }
    return size;
}

size_t EncodeLossless(const LosslessLayout& layout, const std::byte* rows, std::byte* out)
{
    // No more strips than rows, so none is empty unless the image is; an image without rows still
    // gets one strip.
    const unsigned strips =
        std::clamp<unsigned>(layout.strips, 1, static_cast<unsigned>(std::max<size_t>(layout.rows, 1)));
    if ((layout.sampleBytes != 1 && layout.sampleBytes != 2) || layout.rowBytes % layout.sampleBytes != 0 ||
        layout.distance < 1 || layout.distance > kMaxDistance || strips > 0xFFFF)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "Unsupported layout for lossless compression.");
    std::memcpy(out, kMagic, 4);
    out[4] = static_cast<std::byte>(layout.sampleBytes);
    out[5] = static_cast<std::byte>(layout.distance);
    Put16(out + 6, strips);
    Put32(out + 8, static_cast<uint32_t>(layout.rowBytes));
    Put32(out + 12, static_cast<uint32_t>(layout.rows));
    std::byte* table = out + kHeaderBytes;
    std::byte* o = table + 4 * size_t{strips};
    const size_t perRow = layout.rowBytes / layout.sampleBytes;
    for (unsigned s = 0; s < strips; ++s)
    {
        const size_t first = StripBegin(s, strips, layout.rows);
        const size_t count = StripBegin(s + 1, strips, layout.rows) - first;
        const std::byte* strip = rows + first * layout.rowBytes;
        const size_t length =
            layout.sampleBytes == 1
                ? EncodeStrip(reinterpret_cast<const uint8_t*>(strip), perRow, count, layout.distance, o)
                : EncodeStrip(reinterpret_cast<const uint16_t*>(strip), perRow, count, layout.distance, o);
        // The length is known only after encoding, so the table entry is filled in afterwards.
        Put32(table + 4 * size_t{s}, static_cast<uint32_t>(length));
        o += length;
    }
    return static_cast<size_t>(o - out);
}

void DecodeLossless(const std::byte* payload, size_t size, size_t rowBytes, size_t rows, std::byte* out,
                    unsigned threads)
{
    if (payload == nullptr || size < kHeaderBytes)
        Damaged("the payload is shorter than its header.");
    if (std::memcmp(payload, kMagic, 4) != 0)
        Damaged("the payload does not start with the codec's signature.");
    const unsigned sampleBytes = std::to_integer<unsigned>(payload[4]);
    const unsigned distance = std::to_integer<unsigned>(payload[5]);
    const size_t strips = Get16(payload + 6);
    if (sampleBytes != 1 && sampleBytes != 2)
        Damaged("the sample size " + std::to_string(sampleBytes) + " is not 1 or 2 bytes.");
    if (distance < 1 || distance > kMaxDistance)
        Damaged("the predictor distance " + std::to_string(distance) + " is out of range.");
    if (Get32(payload + 8) != rowBytes || Get32(payload + 12) != rows)
        Damaged("the payload holds " + std::to_string(Get32(payload + 12)) + " rows of " +
                std::to_string(Get32(payload + 8)) + " bytes, the image " + std::to_string(rows) + " of " +
                std::to_string(rowBytes) + ".");
    if (rowBytes % sampleBytes != 0)
        Damaged("a row is not a whole number of samples.");
    // Accepts the same range the encoder's clamp produces, and keeps 0 away from the division in
    // StripBegin.
    if (strips < 1 || strips > std::max<size_t>(rows, 1))
        Damaged("the strip count " + std::to_string(strips) + " does not fit " + std::to_string(rows) + " rows.");
    if (size - kHeaderBytes < 4 * strips)
        Damaged("the strip table is truncated.");
    // Running sum of the strip lengths, with one extra entry so that each length is the difference
    // of two neighbours.
    std::vector<size_t> offsets(strips + 1);
    offsets[0] = kHeaderBytes + 4 * strips;
    for (size_t s = 0; s < strips; ++s)
    {
        offsets[s + 1] = offsets[s] + Get32(payload + kHeaderBytes + 4 * s);
        // Checked for every strip before decoding starts, so no task reads past the payload. Bytes
        // after the last strip are ignored.
        if (offsets[s + 1] > size)
            Damaged("the payload is truncated (" + std::to_string(size) + " bytes, the strips need at least " +
                    std::to_string(offsets[s + 1]) + ").");
    }
    const size_t perRow = rowBytes / sampleBytes;
    // Each task reads its own byte range and writes its own rows, so the tasks need no locking.
    ParallelTasks(strips, threads, [&](size_t s) {
        const size_t first = StripBegin(s, strips, rows);
        const size_t count = StripBegin(s + 1, strips, rows) - first;
        std::byte* strip = out + first * rowBytes;
        const std::byte* in = payload + offsets[s];
        const size_t length = offsets[s + 1] - offsets[s];
        if (sampleBytes == 1)
            DecodeStrip(in, length, perRow, count, distance, reinterpret_cast<uint8_t*>(strip));
        else
            DecodeStrip(in, length, perRow, count, distance, reinterpret_cast<uint16_t*>(strip));
    });
}

}  // namespace Corvex::internal
