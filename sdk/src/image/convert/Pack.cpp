/*
 * Converts rows of components between their packed memory forms and one uint16_t each.
 * UnpackComponents and PackComponents choose a branch by packing; bit streams of 10 and 12 bits
 * are read by 64-bit loads with a generic tail, and depths that fill whole bytes go back through
 * the plain container branch. The two packers that build bytes by OR clear the destination first,
 * sized by PackedBytes. The 16-bit widening functions sit beside that dispatch and share its
 * stream layout. Nothing is kept between calls except a cached CPU feature flag.
 */
#include "image/convert/Pack.h"

#include <cstring>

#include <immintrin.h>

namespace Corvex::internal
{
namespace
{

// The memcpy permits any alignment. On this little-endian platform p[0] lands in the lowest bits,
// which the LSB-first shifts of the callers depend on.
inline uint64_t Load64(const std::byte* p) noexcept
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Generic LSB-first bit stream of any depth from 1 to 16.
void UnpackLsbGeneric(const std::byte* src, unsigned bits, size_t count, uint16_t* __restrict out)
{
    // With bits at most 16 the shift stays well inside 32 bits; a depth of 16 gives 0xFFFF.
    const uint32_t mask = (1u << bits) - 1;
    size_t bitPos = 0;
    for (size_t i = 0; i < count; ++i, bitPos += bits)
    {
        const size_t byte = bitPos >> 3;
        const unsigned shift = bitPos & 7;
        // Up to 16 + 7 bits span at most three bytes.
        uint32_t v = std::to_integer<uint32_t>(src[byte]);
        // The next bytes are touched only when the component reaches into them, so the last one
        // never reads past the stream. At 14 bits, component 1 starts at bit 14: byte 1, shift 6,
        // 20 bits in all, hence bytes 1 to 3.
        if (shift + bits > 8)
            v |= std::to_integer<uint32_t>(src[byte + 1]) << 8;
        if (shift + bits > 16)
            v |= std::to_integer<uint32_t>(src[byte + 2]) << 16;
        out[i] = static_cast<uint16_t>((v >> shift) & mask);
    }
}

void PackLsbGeneric(const uint16_t* in, unsigned bits, size_t count, std::byte* dst)
{
    // The loop only ORs bits in, because neighbouring components share bytes. Old contents would
    // otherwise mix into the result, and the padding bits of the last byte would not be zero.
    std::memset(dst, 0, PackedBytes(Packing::Lsb, bits, count));
    const uint32_t mask = (1u << bits) - 1;
    size_t bitPos = 0;
    for (size_t i = 0; i < count; ++i, bitPos += bits)
    {
        // Without the mask, bits above the depth would run into the next component's place in the
        // stream.
        const uint32_t v = (in[i] & mask) << (bitPos & 7);
        const size_t byte = bitPos >> 3;
        dst[byte] |= static_cast<std::byte>(v & 0xFF);
        if ((bitPos & 7) + bits > 8)
            dst[byte + 1] |= static_cast<std::byte>((v >> 8) & 0xFF);
        if ((bitPos & 7) + bits > 16)
            dst[byte + 2] |= static_cast<std::byte>((v >> 16) & 0xFF);
    }
}

// 12p: two components in three bytes, the first in the low 12 bits.
template <unsigned Shift>
void UnpackLsb12(const std::byte* __restrict src, size_t count, uint16_t* __restrict out)
{
    // Invariant: i is a multiple of 4, so i / 2 * 3 is the exact byte where component i starts. A
    // step consumes 6 bytes but loads 8, hence the second loop condition. With count 8 (12 bytes)
    // the first step needs 8 bytes and runs; the second would need 14, so the last four components
    // go to the tail.
    size_t i = 0;
    // Four components (six bytes) per step from one 64-bit load while eight bytes remain readable.
    for (; i + 4 <= count && (i / 2) * 3 + 8 <= (count * 12 + 7) / 8; i += 4)
    {
        const uint64_t v = Load64(src + i / 2 * 3);
        for (unsigned k = 0; k < 4; ++k)
        {
            const auto c = static_cast<uint16_t>((v >> (12 * k)) & 0xFFF);
            // Shift acts only as a switch between native depth and full range; the amounts are
            // fixed. Repeating the top bits at the bottom maps 0 to 0 and 0xFFF to 0xFFFF, and
            // 0xABC becomes 0xABCA.
            out[i + k] = Shift ? static_cast<uint16_t>(c << 4 | c >> 8) : c;
        }
    }
    if (i < count)
    {
        // The tail starts on a byte boundary, so the generic reader can begin at bit 0. It
        // delivers 12-bit values, which the loop below widens in place; that loop must come
        // second.
        UnpackLsbGeneric(src + i / 2 * 3, 12, count - i, out + i);
        if (Shift)
            for (; i < count; ++i)
                out[i] = static_cast<uint16_t>(out[i] << 4 | out[i] >> 8);
    }
}

// 10p: four components in five bytes.
template <unsigned Shift>
void UnpackLsb10(const std::byte* __restrict src, size_t count, uint16_t* __restrict out)
{
    // The row's size in bytes limits the 8-byte loads, of which each step uses 5. With count 8 (10
    // bytes) the step at i = 4 would need 13, so only the first four components take the fast
    // path.
    const size_t total = (count * 10 + 7) / 8;
    size_t i = 0;
    for (; i + 4 <= count && i / 4 * 5 + 8 <= total; i += 4)
    {
        const uint64_t v = Load64(src + i / 4 * 5);
        for (unsigned k = 0; k < 4; ++k)
        {
            const auto c = static_cast<uint16_t>((v >> (10 * k)) & 0x3FF);
            // Ten bits are widened by repeating the top six: 0x3FF becomes 0xFFFF and 0x200
            // becomes 0x8020.
            out[i + k] = Shift ? static_cast<uint16_t>(c << 6 | c >> 4) : c;
        }
    }
    if (i < count)
    {
        UnpackLsbGeneric(src + i / 4 * 5, 10, count - i, out + i);
        if (Shift)
            for (; i < count; ++i)
                out[i] = static_cast<uint16_t>(out[i] << 6 | out[i] >> 4);
    }
}

}  // namespace

// The depth is not looked at for Rgb565, whose field widths are fixed. The final return covers
// values outside the enumerators.
bool IsComponentPackingSupported(Packing packing, unsigned bits) noexcept
{
    switch (packing)
    {
    case Packing::None:
    case Packing::Planar: return bits >= 1 && bits <= 16;
    case Packing::Lsb:
    case Packing::PlanarLsb: return bits >= 1 && bits <= 16;
    case Packing::GigE: return bits == 10 || bits == 12;
    case Packing::Lsb32: return bits == 10;
    case Packing::Rgb565: return true;
    case Packing::Float:
    case Packing::Compressed: return false;
    }
    return false;
}

// Sizes round up to whole bytes or whole words. GigE takes 12 bits per component even at depth 10,
// so 3 components need 5 bytes; 4 components in Lsb32 need two words, 8 bytes. Compressed yields 0
// because its size does not follow from the count.
size_t PackedBytes(Packing packing, unsigned bits, size_t count) noexcept
{
    switch (packing)
    {
    case Packing::None:
    case Packing::Planar: return count * (bits <= 8 ? 1 : 2);
    case Packing::Lsb:
    case Packing::PlanarLsb: return (count * bits + 7) / 8;
    case Packing::GigE: return (count * 12 + 7) / 8;
    case Packing::Lsb32: return (count + 2) / 3 * 4;
    case Packing::Rgb565: return (count + 2) / 3 * 2;
    case Packing::Float: return count * 4;
    case Packing::Compressed: return 0;
    }
    return 0;
}

// For Float and Compressed nothing is written to out, and no error is reported;
// IsComponentPackingSupported returns false for both.
void UnpackComponents(const std::byte* src, Packing packing, unsigned bits, size_t count, uint16_t* out)
{
    switch (packing)
    {
    case Packing::None:
    case Packing::Planar:
        if (bits <= 8)
        {
            const auto* s = reinterpret_cast<const uint8_t*>(src);
            for (size_t i = 0; i < count; ++i)
                out[i] = s[i];
        }
        else
        {
            // Containers of 9 to 16 bits are copied as they stand, without masking to the depth.
            std::memcpy(out, src, count * 2);
        }
        return;
    case Packing::Lsb:
    case Packing::PlanarLsb:
        // The template argument 0 keeps the components at their own depth. Depths 8 and 16 have no
        // component that straddles a byte boundary, so a plain copy gives the same result.
        if (bits == 12)
            UnpackLsb12<0>(src, count, out);
        else if (bits == 10)
            UnpackLsb10<0>(src, count, out);
        else if (bits == 8)
            UnpackComponents(src, Packing::None, 8, count, out);
        else if (bits == 16)
            UnpackComponents(src, Packing::None, 16, count, out);
        else
            UnpackLsbGeneric(src, bits, count, out);
        return;
    case Packing::GigE:
        // Byte 0: high 8 bits of the first component, byte 2: of the second;
        // byte 1 holds the low bits of the first in its low nibble and of the
        // second in its high nibble.
        for (size_t i = 0; i < count; ++i)
        {
            const std::byte* p = src + i / 2 * 3;
            const uint32_t high = std::to_integer<uint32_t>(p[(i & 1) ? 2 : 0]);
            const uint32_t lowNibble = std::to_integer<uint32_t>(p[1]) >> ((i & 1) ? 4 : 0);
            // The masks drop the other component's nibble, still present when i is even. At 10
            // bits a high byte 0xA9 with low bits 1 gives 0x2A5.
            out[i] = bits == 12 ? static_cast<uint16_t>(high << 4 | (lowNibble & 0xF))
                                : static_cast<uint16_t>(high << 2 | (lowNibble & 0x3));
        }
        return;
    case Packing::Lsb32:
        for (size_t i = 0; i < count; i += 3)
        {
            // A whole word is read even if fewer than three components remain; its top two bits
            // are ignored.
            uint32_t word;
            std::memcpy(&word, src + i / 3 * 4, 4);
            for (size_t k = 0; k < 3 && i + k < count; ++k)
                out[i + k] = static_cast<uint16_t>((word >> (10 * k)) & 0x3FF);
        }
        return;
    case Packing::Rgb565:
        for (size_t i = 0; i < count; i += 3)
        {
            uint16_t word;
            std::memcpy(&word, src + i / 3 * 2, 2);
            // The first component is in the lowest bits. All three are stored without checking
            // count, which is why it has to be a multiple of 3.
            out[i] = word & 0x1F;
            out[i + 1] = (word >> 5) & 0x3F;
            out[i + 2] = (word >> 11) & 0x1F;
        }
        return;
    case Packing::Float:
    case Packing::Compressed: break;
    }
}

void PackComponents(const uint16_t* in, size_t count, Packing packing, unsigned bits, std::byte* dst)
{
    switch (packing)
    {
    case Packing::None:
    case Packing::Planar:
        if (bits <= 8)
        {
            auto* d = reinterpret_cast<uint8_t*>(dst);
            for (size_t i = 0; i < count; ++i)
                d[i] = static_cast<uint8_t>(in[i]);
        }
        else
        {
            std::memcpy(dst, in, count * 2);
        }
        return;
    case Packing::Lsb:
    case Packing::PlanarLsb:
        if (bits == 8 || bits == 16)
            PackComponents(in, count, Packing::None, bits, dst);
        else
            PackLsbGeneric(in, bits, count, dst);
        return;
    case Packing::GigE:
        // Both components of a pair OR their low bits into the middle byte, so it must start at
        // zero. With an odd count its high nibble stays zero.
        std::memset(dst, 0, PackedBytes(packing, bits, count));
        for (size_t i = 0; i < count; ++i)
        {
            std::byte* p = dst + i / 2 * 3;
            // Either 2 or 4 low bits go to the middle byte. At 10 bits, 0x2A5 is split into 0xA9
            // and 1, the inverse of the unpacking above.
            const unsigned lowBits = bits - 8;
            const uint32_t v = in[i] & ((1u << bits) - 1);
            p[(i & 1) ? 2 : 0] = static_cast<std::byte>(v >> lowBits);
            p[1] |= static_cast<std::byte>((v & ((1u << lowBits) - 1)) << ((i & 1) ? 4 : 0));
        }
        return;
    case Packing::Lsb32:
        for (size_t i = 0; i < count; i += 3)
        {
            // Starting from zero leaves the top two bits, and the fields of absent components,
            // clear.
            uint32_t word = 0;
            for (size_t k = 0; k < 3 && i + k < count; ++k)
                word |= static_cast<uint32_t>(in[i + k] & 0x3FF) << (10 * k);
            std::memcpy(dst + i / 3 * 4, &word, 4);
        }
        return;
    case Packing::Rgb565:
        for (size_t i = 0; i + 2 < count + 2 && i < count; i += 3)
        {
            const auto word =
                static_cast<uint16_t>((in[i] & 0x1F) | (in[i + 1] & 0x3F) << 5 | (in[i + 2] & 0x1F) << 11);
            std::memcpy(dst + i / 3 * 2, &word, 2);
        }
        return;
    case Packing::Float:
    case Packing::Compressed: break;
    }
}

// Pairs of components from byte triples (b0 | (b1 & 0xF) << 8, b1 >> 4 | b2 << 4),
// widened to 16 bits by bit replication.
static void UnpackLsb12To16Scalar(const uint8_t* __restrict s, size_t count, uint16_t* __restrict o)
{
    const size_t pairs = count / 2;
    for (size_t i = 0; i < pairs; ++i)
    {
        const uint32_t b0 = s[3 * i], b1 = s[3 * i + 1], b2 = s[3 * i + 2];
        const uint32_t first = b0 | (b1 & 0xF) << 8;
        const uint32_t second = b1 >> 4 | b2 << 4;
        o[2 * i] = static_cast<uint16_t>(first << 4 | first >> 8);
        o[2 * i + 1] = static_cast<uint16_t>(second << 4 | second >> 8);
    }
    if (count & 1)
    {
        // An odd last component occupies only two bytes. The row ends there (3 components are 5
        // bytes), so the third byte of the triple must not be read.
        const uint32_t last = s[3 * pairs] | (s[3 * pairs + 1] & 0xFu) << 8;
        o[count - 1] = static_cast<uint16_t>(last << 4 | last >> 8);
    }
}

// 16 components from 24 bytes a step: each 128-bit lane loads 16 bytes and uses
// 12 of them, so a step reads 4 bytes past its own; returns the components done.
[[gnu::target("avx2")]] static size_t UnpackLsb12To16Avx2(const uint8_t* s, size_t count, uint16_t* o)
{
    const size_t bytes = (count * 12 + 7) / 8;
    // Bytes (b0, b1) and (b1, b2) of each triple into one 16-bit word each.
    const __m256i pick = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 0, 1, 1, 2, 3, 4, 4, 5, 6,
                                          7, 7, 8, 9, 10, 10, 11);
    const __m256i low12 = _mm256_set1_epi16(0x0FFF);
    size_t i = 0;
    // The bound 28 is the second lane's offset of 12 plus its 16-byte load. With count 32 (48
    // bytes) the first step passes and the second would need 52, leaving 16 components to the
    // scalar code.
    for (; i + 16 <= count && i / 2 * 3 + 28 <= bytes; i += 16)
    {
        const uint8_t* p = s + i / 2 * 3;
        // The byte shuffle works within each 128-bit lane, so the upper lane gets its own load at
        // byte 12, where its first triple begins. The insert also fills the half that the cast
        // leaves undefined.
        const __m256i raw =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        const __m256i words = _mm256_shuffle_epi8(raw, pick);
        // Even words hold the first component in their low 12 bits, odd words the second in their
        // high 12, so the blend takes masked even and shifted odd words. Bytes BC FA DE form
        // 0xFABC and 0xDEFA, giving 0xABC and 0xDEF.
        const __m256i v = _mm256_blend_epi16(_mm256_and_si256(words, low12), _mm256_srli_epi16(words, 4), 0xAA);
        const __m256i wide = _mm256_or_si256(_mm256_slli_epi16(v, 4), _mm256_srli_epi16(v, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), wide);
    }
    return i;
}

void UnpackLsb12To16(const std::byte* src, size_t count, uint16_t* out)
{
    // Checked once per process. The vector function is compiled for AVX2 regardless of the build's
    // baseline, so calling it on a CPU without AVX2 would raise an illegal instruction.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const auto* s = reinterpret_cast<const uint8_t*>(src);
    const size_t done = avx2 ? UnpackLsb12To16Avx2(s, count, out) : 0;  // even: whole triples
    // done is 0 or a multiple of 16, so the scalar code resumes at the start of a triple. It
    // handles the whole row when the vector path did not run.
    UnpackLsb12To16Scalar(s + done / 2 * 3, count - done, out + done);
}

void UnpackLsb10To16(const std::byte* src, size_t count, uint16_t* out)
{
    // Any non-zero argument selects the widening; 6 matches the left shift used there.
    UnpackLsb10<6>(src, count, out);
}

}  // namespace Corvex::internal
