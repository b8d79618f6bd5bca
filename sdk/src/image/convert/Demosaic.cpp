/*
 * Turns a single-channel Bayer mosaic into interleaved RGB by one of several interpolation
 * methods. Demosaic checks the filter and the size, then sends row ranges either to integer
 * kernels, which go straight from source samples to output rows, or to a floating-point route.
 * That route copies the samples into a padded plane, builds whole red, green and blue planes in
 * successive passes, and clamps and rounds them at the end. Phase tells which colour a coordinate
 * holds, and Reflect supplies neighbours beyond the border without changing their colour. A row
 * task writes only its own rows, and a pass that reads neighbours needs its input planes finished
 * and mirrored first.
 */
#include "image/convert/Demosaic.h"

#include "Internal.h"
#include "image/convert/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Corvex::internal
{
namespace
{

// The values double as sample offsets within an RGB pixel, and 2 - color swaps red and blue, so
// the numbering must stay as it is.
enum Channel : int
{
    kRed = 0,
    kGreen = 1,
    kBlue = 2
};

// Where red sits in the 2x2 cell; blue is diagonally opposite, green elsewhere.
struct Phase
{
    // Column and row parity of the red samples, each 0 or 1.
    int rx;
    int ry;

    explicit Phase(PixelColorFilterEnums cfa)
    {
        switch (cfa)
        {
        case PixelColorFilter_BayerRG: rx = 0, ry = 0; break;
        case PixelColorFilter_BayerGR: rx = 1, ry = 0; break;
        case PixelColorFilter_BayerGB: rx = 0, ry = 1; break;
        case PixelColorFilter_BayerBG: rx = 1, ry = 1; break;
        default: Fail(CORVEX_ERR_IM_COLOR_CONVERSION, "The image has no Bayer colour filter to demosaic.");
        }
    }
    // Only parity matters, so coordinates may lie outside the image. With rx = 1 and ry = 0, (0,0)
    // matches the row only and is green, (1,0) matches both and is red, and (0,1) matches neither
    // and is blue.
    int ColorAt(ptrdiff_t x, ptrdiff_t y) const noexcept
    {
        const bool xr = (x & 1) == rx;
        const bool yr = (y & 1) == ry;
        return xr && yr ? kRed : (!xr && !yr ? kBlue : kGreen);
    }
    bool RowHasRed(ptrdiff_t y) const noexcept { return (y & 1) == ry; }
    // Column parity of the red or blue samples in row y.
    int ChromaParity(ptrdiff_t y) const noexcept { return RowHasRed(y) ? rx : 1 - rx; }
};

// Mirror about the edge sample; the period is even, so the CFA phase survives.
inline ptrdiff_t Reflect(ptrdiff_t i, ptrdiff_t n) noexcept
{
    // A single sample would give a period of 0 and a division by zero below.
    if (n == 1)
        return 0;
    // For n = 5 the period is 8: -1 becomes 1, 5 becomes 3 and 6 becomes 2. Indices several
    // periods away also land inside [0, n), which matters for tiny images where the reach of a
    // kernel exceeds the size.
    const ptrdiff_t period = 2 * n - 2;
    i = std::abs(i) % period;
    return i >= n ? period - i : i;
}

// ---------------------------------------------------------------------------
// Integer kernels: nearest neighbour and bilinear straight on the samples.

template <class T>
struct Mosaic
{
    // A view that does not own the samples. The stride counts samples of T, not bytes, because it
    // is added to a typed pointer.
    const T* src;
    size_t stride;
    ptrdiff_t w;
    ptrdiff_t h;
    const T* Row(ptrdiff_t y) const noexcept { return src + Reflect(y, h) * stride; }
};

// Fills rows [y0, y1) without interpolating between cells. Red and blue are the same for both rows
// of a cell; green is the sample of the pixel's own row, or the mean of the cell's two greens when
// averageGreen is set.
template <class T>
void NearestRows(const Mosaic<T>& m, Phase phase, bool averageGreen, T* dst, size_t dstStride, size_t y0, size_t y1)
{
    // Both pixels of a 2x2 cell take the cell's samples. Every cell but a last,
    // half-cut one (odd width, so at least 3) lies inside the row; that one's
    // samples one column past the edge mirror to one column before the cell.
    const ptrdiff_t wholeCells = m.w & ~ptrdiff_t{1};
    for (size_t yy = y0; yy < y1; ++yy)
    {
        const auto y = static_cast<ptrdiff_t>(yy);
        // First row of the cell, so rows 4 and 5 both get 4. With an odd height the last cell's
        // second row lies past the image, and Row mirrors it to the row before the cell, which has
        // the same colours.
        const ptrdiff_t cy = y & ~ptrdiff_t{1};
        // The column of each colour's sample within the cell.
        const int redAt = phase.rx, blueAt = 1 - phase.rx;
        // Green sits in the column the row's red or blue leaves free, and y ^ 1 is the other row
        // of the same cell.
        const int greenAt = 1 - phase.ChromaParity(y), otherAt = 1 - phase.ChromaParity(y ^ 1);
        // The column offset is added to the row pointers once, so indexing them with an even cell
        // start cx yields the wanted sample directly.
        const T* rowR = m.Row(cy + phase.ry) + redAt;
        const T* rowB = m.Row(cy + 1 - phase.ry) + blueAt;
        const T* rowG = m.Row(y) + greenAt;
        const T* rowOther = m.Row(y ^ 1) + otherAt;
        T* out = dst + yy * dstStride;
        const auto cell = [&](ptrdiff_t cx, ptrdiff_t pixels, T red, T green, T greenOther, T blue) {
            // The sum is formed as unsigned so that it can't overflow T, and the added 1 rounds
            // halves up: greens 10 and 13 give 24 / 2 = 12.
            const T g = averageGreen ? static_cast<T>((unsigned{green} + greenOther + 1) / 2) : green;
            for (T* px = out + 3 * cx; px < out + 3 * (cx + pixels); px += 3)
            {
                px[kRed] = red;
                px[kGreen] = g;
                px[kBlue] = blue;
            }
        };
        for (ptrdiff_t cx = 0; cx < wholeCells; cx += 2)
            cell(cx, 2, rowR[cx], rowG[cx], rowOther[cx], rowB[cx]);
        // With width 5 the last cell starts at cx = 4. A colour at offset 1 would be read from
        // column 5; stepping back by 2 reads column 3, just what Reflect gives for 5. A colour at
        // offset 0 stays at column 4.
        if (const ptrdiff_t cx = wholeCells; cx < m.w)
            cell(cx, 1, rowR[cx - 2 * redAt], rowG[cx - 2 * greenAt], rowOther[cx - 2 * otherAt],
                 rowB[cx - 2 * blueAt]);
    }
}

// Handles one pixel with neighbour columns xl and xr chosen by the caller, so that border columns
// can pass mirrored indices. It is the scalar reference for rounding: the row kernels must give
// the same values, or seams would show where they meet.
template <class T>
inline void BilinearPixel(const T* up, const T* mid, const T* dn, ptrdiff_t x, ptrdiff_t xl, ptrdiff_t xr, int color,
                          bool rowHasRed, T* out)
{
    if (color == kGreen)
    {
        // At a green site the left and right neighbours hold the row's own chroma and the ones
        // above and below hold the other, hence the swap on rowHasRed below.
        const auto horiz = static_cast<T>((mid[xl] + mid[xr] + 1u) / 2);
        const auto vert = static_cast<T>((up[x] + dn[x] + 1u) / 2);
        out[kRed] = rowHasRed ? horiz : vert;
        out[kGreen] = mid[x];
        out[kBlue] = rowHasRed ? vert : horiz;
        return;
    }
    // Adding half the divisor rounds to nearest: neighbours 10, 11, 11 and 13 sum to 45, and 47 /
    // 4 gives 11.
    const auto cross = static_cast<T>((up[x] + dn[x] + mid[xl] + mid[xr] + 2u) / 4);
    const auto diag = static_cast<T>((up[xl] + up[xr] + dn[xl] + dn[xr] + 2u) / 4);
    out[color] = mid[x];
    out[kGreen] = cross;
    // The diagonal neighbours of a red site are blue and the reverse; 2 - color maps 0 to 2 and 2
    // to 0.
    out[2 - color] = diag;
}

// One interior row [1, w-1) into planar rows: own chroma X (the colour sampled
// in this row), green, and the other chroma Y. Written as whole-row loops
// without strides so that they vectorise; the site type is a bit mask per
// column (all ones at the row's chroma samples), not a branch.
template <class T>
[[gnu::always_inline]] inline void BilinearPlanarRow(const T* __restrict up, const T* __restrict mid,
                                                     const T* __restrict dn, const T* __restrict chromaMask,
                                                     ptrdiff_t w, T* __restrict own, T* __restrict green,
                                                     T* __restrict other)
{
    using Wide = std::conditional_t<sizeof(T) == 1, uint16_t, uint32_t>;
    // Column 0 and column w - 1 lack a neighbour and stay unwritten in all three planes;
    // BilinearRows computes them with BilinearPixel. For w = 2 the loop does nothing.
    for (ptrdiff_t x = 1; x < w - 1; ++x)
    {
        // Wide must hold four samples plus the rounding term: 4 * 255 + 2 = 1022 fits 16 bits,
        // while four 16-bit samples need 32. Keeping it this narrow leaves more lanes per vector.
        const Wide left = mid[x - 1], right = mid[x + 1], above = up[x], below = dn[x];
        const Wide corners = Wide(up[x - 1]) + Wide(up[x + 1]) + Wide(dn[x - 1]) + Wide(dn[x + 1]);
        const auto horiz = static_cast<T>((left + right + 1) >> 1);
        const auto vert = static_cast<T>((above + below + 1) >> 1);
        const auto cross = static_cast<T>((left + right + above + below + 2) >> 2);
        const auto diag = static_cast<T>((corners + 2) >> 2);
        const T m = chromaMask[x];
        const T c = mid[x];
        // Both candidates are always computed and the mask picks one: all ones keeps the sample in
        // own, zero takes the horizontal mean. The same mask makes the opposite choice for green,
        // which is a sample exactly where own is not.
        own[x] = static_cast<T>((c & m) | (horiz & ~m));
        green[x] = static_cast<T>((cross & m) | (c & ~m));
        other[x] = static_cast<T>((diag & m) | (vert & ~m));
    }
}

template <class T>
[[gnu::always_inline]] inline void Interleave(const T* __restrict r, const T* __restrict g, const T* __restrict b,
                                              ptrdiff_t from, ptrdiff_t to, T* __restrict out)
{
    // Columns are absolute in both planes and output, so a partial range leaves the pixels outside
    // [from, to) untouched.
    for (ptrdiff_t x = from; x < to; ++x)
    {
        out[3 * x] = r[x];
        out[3 * x + 1] = g[x];
        out[3 * x + 2] = b[x];
    }
}

// Compiled for AVX2 as well as the baseline; the loader picks per machine.
[[gnu::target_clones("avx2", "default")]] void BilinearPlanarRow8(const uint8_t* up, const uint8_t* mid,
                                                                  const uint8_t* dn, const uint8_t* mask, ptrdiff_t w,
                                                                  uint8_t* own, uint8_t* green, uint8_t* other)
{
    // The shared loop is forced inline, so each clone compiles its own copy for its instruction
    // set.
    BilinearPlanarRow(up, mid, dn, mask, w, own, green, other);
}

[[gnu::target_clones("avx2", "default")]] void BilinearPlanarRow16(const uint16_t* up, const uint16_t* mid,
                                                                   const uint16_t* dn, const uint16_t* mask,
                                                                   ptrdiff_t w, uint16_t* own, uint16_t* green,
                                                                   uint16_t* other)
{
    BilinearPlanarRow(up, mid, dn, mask, w, own, green, other);
}

[[gnu::target_clones("avx2", "default")]] void Interleave8(const uint8_t* r, const uint8_t* g, const uint8_t* b,
                                                           ptrdiff_t from, ptrdiff_t to, uint8_t* out)
{
    Interleave(r, g, b, from, to, out);
}

[[gnu::target_clones("avx2", "default")]] void Interleave16(const uint16_t* r, const uint16_t* g, const uint16_t* b,
                                                            ptrdiff_t from, ptrdiff_t to, uint16_t* out)
{
    Interleave(r, g, b, from, to, out);
}

#if defined(__x86_64__)
// Byte shuffles that interleave 16 red, 16 green and 16 blue bytes into 48
// bytes of RGB: output block k takes from plane c the bytes shown, 0x80 elsewhere.
struct RgbShuffles
{
    // The alignment makes each 16-byte row of the table start on a 16-byte boundary, as the
    // aligned load in RgbShuffle requires.
    alignas(16) uint8_t mask[3][3][16];  // [output block][plane][byte]

    constexpr RgbShuffles() : mask{}
    {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                for (int t = 0; t < 16; ++t)
                {
                    // j is the position within the 48 output bytes, j % 3 its plane and j / 3 its
                    // pixel. For k = 1, t = 0, j is 16, so the second block starts with the green
                    // byte of pixel 5. An entry of 0x80 makes the shuffle write zero, so the three
                    // planes can be merged with OR.
                    const int j = 16 * k + t;
                    mask[k][c][t] = j % 3 == c ? static_cast<uint8_t>(j / 3) : uint8_t{0x80};
                }
    }
};
// Built at compile time, so the kernels can read it from any thread without initialisation.
constexpr RgbShuffles kRgbShuffles;

// Accepts any alignment, which the loads at x - 1, x and x + 1 depend on. All 32 bytes from p must
// be readable.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load32(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The AVX2 byte shuffle works inside each 128-bit lane, so both lanes need the same 16-byte
// pattern.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RgbShuffle(int block, int plane)
{
    return _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kRgbShuffles.mask[block][plane])));
}

// One 16-byte block of interleaved output per 128-bit lane.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RgbBlock(__m256i red, __m256i green, __m256i blue, int block)
{
    // Each output byte comes from exactly one plane and is zero in the other two shuffles, so OR
    // combines them without loss.
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(red, RgbShuffle(block, 0)),
                                           _mm256_shuffle_epi8(green, RgbShuffle(block, 1))),
                           _mm256_shuffle_epi8(blue, RgbShuffle(block, 2)));
}

// Interior bilinear of an 8-bit row from column x on, 32 pixels a step, for
// as long as the step's right neighbours exist; x must be a column holding the
// row's red or blue. Loaded from such a column, 16-bit lanes hold a chroma
// sample in the low byte and the green sample after it in the high byte, so
// each pixel pair computes only the two estimates it lacks. Same integer
// rounding as BilinearPixel. Returns the first column not written.
[[gnu::target("avx2")]] ptrdiff_t BilinearInterior8Avx2(const uint8_t* up, const uint8_t* mid, const uint8_t* dn,
                                                        ptrdiff_t x, ptrdiff_t w, bool rowHasRed, uint8_t* out)
{
    // Masks the even-offset byte of each 16-bit lane. Widening this way needs no unpacking, and it
    // leaves room for sums of four bytes.
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i two = _mm256_set1_epi16(2);
    // The load at x + 1 reads up to column x + 32, which must exist, hence the strict comparison.
    // With w = 34 and x = 1 one step runs, reads column 33 and returns 33. The load at x - 1
    // requires x to be at least 1. A step of 32 is even, so x stays on a chroma column.
    for (; x + 32 < w; x += 32)
    {
        // Lanes from column x: the low byte at x + 2i (chroma), the high byte at x + 2i + 1 (green); in
        // the rows above and below, green and then the other chroma.
        const __m256i m0 = Load32(mid + x), ml = Load32(mid + x - 1), mr = Load32(mid + x + 1);
        // The rows above and below need no load at x + 1: the right-hand diagonal of a chroma
        // sample is already the high byte of the lane loaded at x.
        const __m256i u0 = Load32(up + x), ul = Load32(up + x - 1);
        const __m256i d0 = Load32(dn + x), dl = Load32(dn + x - 1);
        const __m256i m0Low = _mm256_and_si256(m0, lowBytes);
        const __m256i u0High = _mm256_srli_epi16(u0, 8), d0High = _mm256_srli_epi16(d0, 8);
        // At the chroma samples: green from the cross, the other chroma from the diagonals.
        const __m256i crossSum =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(ml, lowBytes), _mm256_srli_epi16(m0, 8)),
                             _mm256_add_epi16(_mm256_and_si256(u0, lowBytes), _mm256_and_si256(d0, lowBytes)));
        // Left diagonals come from the low bytes of the loads at x - 1, right diagonals from the
        // high bytes of the loads at x.
        const __m256i diagSum = _mm256_add_epi16(_mm256_add_epi16(_mm256_and_si256(ul, lowBytes), u0High),
                                                 _mm256_add_epi16(_mm256_and_si256(dl, lowBytes), d0High));
        const __m256i greenAtChroma = _mm256_srli_epi16(_mm256_add_epi16(crossSum, two), 2);
        const __m256i otherAtChroma = _mm256_srli_epi16(_mm256_add_epi16(diagSum, two), 2);
        // At the green samples: the row's chroma from left and right, the other from above and below.
        const __m256i ownAtGreen = _mm256_avg_epu16(m0Low, _mm256_srli_epi16(mr, 8));
        // The averaging instruction computes (a + b + 1) >> 1, the same rounding as the scalar
        // mean.
        const __m256i otherAtGreen = _mm256_avg_epu16(u0High, d0High);
        // Puts each pair back into one lane: the sample stays in the low byte and the estimate for
        // the green site moves to the high byte. For green the roles are reversed, so there the
        // sample keeps the high byte.
        const __m256i own = _mm256_or_si256(m0Low, _mm256_slli_epi16(ownAtGreen, 8));
        const __m256i green = _mm256_or_si256(_mm256_andnot_si256(lowBytes, m0), greenAtChroma);
        const __m256i other = _mm256_or_si256(otherAtChroma, _mm256_slli_epi16(otherAtGreen, 8));
        const __m256i red = rowHasRed ? own : other;
        const __m256i blue = rowHasRed ? other : own;
        // Each lane interleaves its 16 pixels into three blocks; the lanes' blocks are then put in order.
        const __m256i b0 = RgbBlock(red, green, blue, 0);
        const __m256i b1 = RgbBlock(red, green, blue, 1);
        const __m256i b2 = RgbBlock(red, green, blue, 2);
        auto* to = reinterpret_cast<__m256i*>(out + 3 * x);
        // Each bN holds block N of pixels 0 to 15 in its low lane and block N of pixels 16 to 31
        // in its high lane. Memory needs low 0, low 1, low 2, high 0, high 1, high 2. So 0x20
        // joins the low lanes of b0 and b1, 0x30 the low lane of b2 with the high lane of b0, and
        // 0x31 the high lanes of b1 and b2.
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(b0, b1, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(b2, b0, 0x30));
        _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(b1, b2, 0x31));
    }
    // After at least one step this is at most w - 1, so the last column, which needs a mirrored
    // neighbour, is always left to the caller.
    return x;
}
#endif

// Bilinear for rows [y0, y1). Bytes on a machine with AVX2 go straight to interleaved output; the
// rest goes through planar scratch rows and a separate interleave. Both routes use the same
// rounding, so the result does not depend on the processor.
template <class T>
void BilinearRows(const Mosaic<T>& m, Phase phase, T* dst, size_t dstStride, size_t y0, size_t y1)
{
#if defined(__x86_64__)
    // Looked up once per sample type and then reused. It guards BilinearInterior8Avx2, which has
    // no baseline version and would fault on a processor without AVX2.
    static const bool fastBytes = __builtin_cpu_supports("avx2");
#endif
    // Scratch belongs to this call, so concurrent row ranges share nothing. The three planes are
    // disjoint parts of it, as the restrict-qualified kernel parameters demand.
    std::vector<T> planes(3 * static_cast<size_t>(m.w));
    T* red = planes.data();
    T* green = red + m.w;
    T* blue = green + m.w;
    // Chroma masks for rows whose red/blue samples sit on even and on odd columns.
    std::vector<T> masks(2 * static_cast<size_t>(m.w));
    for (ptrdiff_t x = 0; x < m.w; ++x)
    {
        // The complement of T{0} is computed as int, so the cast back to T is what yields 0xFF or
        // 0xFFFF.
        masks[x] = (x & 1) == 0 ? static_cast<T>(~T{0}) : T{0};
        masks[m.w + x] = static_cast<T>(~masks[x]);
    }
    for (size_t yy = y0; yy < y1; ++yy)
    {
        const auto y = static_cast<ptrdiff_t>(yy);
        // Row mirrors beyond the image: the row above row 0 is row 1, which has the same filter
        // colours as row -1 would.
        const T* up = m.Row(y - 1);
        const T* mid = m.Row(y);
        const T* dn = m.Row(y + 1);
        T* out = dst + yy * dstStride;
        const bool hasRed = phase.RowHasRed(y);
        // The kernels know only the row's own chroma and the other one. Choosing the targets here
        // lets the interleave use a fixed red, green, blue order.
        T* own = hasRed ? red : blue;
        T* other = hasRed ? blue : red;
#if defined(__x86_64__)
        if constexpr (sizeof(T) == 1)
            if (fastBytes)
            {
                // Columns before the first chroma sample past the border, the vector steps, then the rest.
                const ptrdiff_t first = std::min<ptrdiff_t>(m.w, phase.ChromaParity(y) == 0 ? 2 : 1);
                auto scalar = [&](ptrdiff_t from, ptrdiff_t to) {
                    for (ptrdiff_t x = from; x < to; ++x)
                        BilinearPixel(up, mid, dn, x, Reflect(x - 1, m.w), Reflect(x + 1, m.w), phase.ColorAt(x, y),
                                      hasRed, out + 3 * x);
                };
                scalar(0, first);
                // The vector kernel returns where it stopped, and the scalar loop finishes from
                // there. On rows too short for a step it returns first unchanged and the scalar
                // loop does the whole remainder.
                scalar(BilinearInterior8Avx2(up, mid, dn, first, m.w, hasRed, out), m.w);
                continue;
            }
#endif
        // ChromaParity is 0 or 1 and so selects the first or second half of the mask buffer.
        const T* mask = masks.data() + phase.ChromaParity(y) * m.w;
        if constexpr (sizeof(T) == 1)
            BilinearPlanarRow8(up, mid, dn, mask, m.w, own, green, other);
        else
            BilinearPlanarRow16(up, mid, dn, mask, m.w, own, green, other);
        if constexpr (sizeof(T) == 1)
            Interleave8(red, green, blue, 1, m.w - 1, out);
        else
            Interleave16(red, green, blue, 1, m.w - 1, out);
        // The first and last columns mirror their neighbours.
        for (ptrdiff_t x : {ptrdiff_t{0}, m.w - 1})
            BilinearPixel(up, mid, dn, x, Reflect(x - 1, m.w), Reflect(x + 1, m.w), phase.ColorAt(x, y), hasRed,
                          out + 3 * x);
    }
}

// Malvar-He-Cutler in integers: bilinear plus a scaled Laplacian of the
// sample's own colour, all weights in sixteenths. Same planar/mask scheme as
// the bilinear rows; rows y-2..y+2 are given.
template <class T>
[[gnu::always_inline]] inline void MalvarPlanarRow(const T* __restrict u2, const T* __restrict u1,
                                                   const T* __restrict p0, const T* __restrict d1,
                                                   const T* __restrict d2, const T* __restrict chromaMask,
                                                   ptrdiff_t from, ptrdiff_t to, int maxValue, T* __restrict own,
                                                   T* __restrict green, T* __restrict other)
{
    using Wide = std::conditional_t<sizeof(T) == 1, int16_t, int32_t>;
    // Signed, since the negative weights can push a sum below zero. For bytes the sums stay
    // between -12 * 255 = -3060 and 28 * 255 = 7140, well within 16 bits.
    const Wide top = static_cast<Wide>(maxValue);
    // Adding 8 before the shift by 4 rounds sixteenths to nearest. The clamp is needed near sharp
    // edges, where the estimate can overshoot: a sum of -40 shifts to -2 and becomes 0. The upper
    // limit is maxValue rather than the range of T, for samples that use fewer bits.
    auto fit = [top](Wide v) { return static_cast<T>(std::clamp<Wide>(static_cast<Wide>((v + 8) >> 4), 0, top)); };
    // Reads columns x - 2 to x + 2 in the centre row, so the caller must provide two valid samples
    // on both sides of the range.
    for (ptrdiff_t x = from; x < to; ++x)
    {
        const Wide c = p0[x];
        const Wide w = p0[x - 1], e = p0[x + 1], n = u1[x], s = d1[x];
        const Wide w2 = p0[x - 2], e2 = p0[x + 2], n2 = u2[x], s2 = d2[x];
        const Wide diag = static_cast<Wide>(Wide(u1[x - 1]) + Wide(u1[x + 1]) + Wide(d1[x - 1]) + Wide(d1[x + 1]));
        const Wide ring = static_cast<Wide>(w2 + e2 + n2 + s2);
        // At red/blue samples.
        const T g = fit(static_cast<Wide>(8 * c + 4 * (w + e + n + s) - 2 * ring));
        // The weights of each estimate add up to 16, here 12 + 4 * 4 - 3 * 4, so a flat area comes
        // out unchanged: a constant 100 sums to 1600 and gives 100. Any changed weight needs a
        // matching change elsewhere in the same formula.
        const T opposite = fit(static_cast<Wide>(12 * c + 4 * diag - 3 * ring));
        // At green samples: the row's chroma left/right, the other chroma above/below.
        const T rowEst = fit(static_cast<Wide>(10 * c + 8 * (w + e) - 2 * (w2 + e2) - 2 * diag + n2 + s2));
        const T colEst = fit(static_cast<Wide>(10 * c + 8 * (n + s) - 2 * (n2 + s2) - 2 * diag + w2 + e2));
        const T m = chromaMask[x];
        const auto self = static_cast<T>(c);
        own[x] = static_cast<T>((self & m) | (rowEst & ~m));
        green[x] = static_cast<T>((g & m) | (self & ~m));
        other[x] = static_cast<T>((opposite & m) | (colEst & ~m));
    }
}

[[gnu::target_clones("avx2", "default")]] void MalvarPlanarRow8(const uint8_t* u2, const uint8_t* u1, const uint8_t* p0,
                                                                const uint8_t* d1, const uint8_t* d2,
                                                                const uint8_t* mask, ptrdiff_t from, ptrdiff_t to,
                                                                int maxValue, uint8_t* own, uint8_t* green,
                                                                uint8_t* other)
{
    MalvarPlanarRow(u2, u1, p0, d1, d2, mask, from, to, maxValue, own, green, other);
}

[[gnu::target_clones("avx2", "default")]] void MalvarPlanarRow16(const uint16_t* u2, const uint16_t* u1,
                                                                 const uint16_t* p0, const uint16_t* d1,
                                                                 const uint16_t* d2, const uint16_t* mask,
                                                                 ptrdiff_t from, ptrdiff_t to, int maxValue,
                                                                 uint16_t* own, uint16_t* green, uint16_t* other)
{
    MalvarPlanarRow(u2, u1, p0, d1, d2, mask, from, to, maxValue, own, green, other);
}

// Malvar interpolation for rows [y0, y1). It differs from BilinearRows in that every row is first
// copied into a padded buffer, so one kernel call covers the full width with no separate border
// pixels.
template <class T>
void MalvarRows(const Mosaic<T>& m, Phase phase, unsigned maxValue, T* dst, size_t dstStride, size_t y0, size_t y1)
{
    // Rows padded by two mirrored samples on each side, so the kernel needs no edge cases.
    const ptrdiff_t pitch = m.w + 4;
    // Room for rows y - 2 to y + 2. All five are refilled for each output row, so no row depends
    // on the one before it.
    std::vector<T> padded(5 * static_cast<size_t>(pitch));
    std::vector<T> planes(3 * static_cast<size_t>(m.w));
    T* red = planes.data();
    T* green = red + m.w;
    T* blue = green + m.w;
    std::vector<T> masks(2 * static_cast<size_t>(pitch));
    for (ptrdiff_t x = 0; x < pitch; ++x)
    {
        // Padded column x is image column x - 2: same parity.
        masks[x] = (x & 1) == 0 ? static_cast<T>(~T{0}) : T{0};
        masks[pitch + x] = static_cast<T>(~masks[x]);
    }
    for (size_t yy = y0; yy < y1; ++yy)
    {
        const auto y = static_cast<ptrdiff_t>(yy);
        const T* rows[5];
        for (ptrdiff_t k = 0; k < 5; ++k)
        {
            T* row = padded.data() + k * pitch;
            // k = 2 is the current row. Row mirrors where y + k - 2 leaves the image, even at
            // height 2, where row -2 becomes row 0.
            const T* source = m.Row(y + k - 2);
            std::copy_n(source, m.w, row + 2);
            for (ptrdiff_t e = 1; e <= 2; ++e)
            {
                // For e = 1 the slot for column -1 receives column 1, and below it the slot for
                // column w receives column w - 2; in both cases the parity, and so the colour,
                // matches.
                row[2 - e] = source[Reflect(-e, m.w)];
                row[m.w + 1 + e] = source[Reflect(m.w - 1 + e, m.w)];
            }
            // Points at image column 0, so indices -2 to w + 1 are valid.
            rows[k] = row + 2;
        }
        const bool hasRed = phase.RowHasRed(y);
        T* own = hasRed ? red : blue;
        T* other = hasRed ? blue : red;
        // The offset of 2 lines the mask up with image column 0. Being even, it keeps the parity
        // by which the half was selected.
        const T* mask = masks.data() + phase.ChromaParity(y) * pitch + 2;
        if constexpr (sizeof(T) == 1)
            MalvarPlanarRow8(rows[0], rows[1], rows[2], rows[3], rows[4], mask, 0, m.w, static_cast<int>(maxValue), own,
                             green, other);
        else
            MalvarPlanarRow16(rows[0], rows[1], rows[2], rows[3], rows[4], mask, 0, m.w, static_cast<int>(maxValue),
                              own, green, other);
        T* out = dst + yy * dstStride;
        if constexpr (sizeof(T) == 1)
            Interleave8(red, green, blue, 0, m.w, out);
        else
            Interleave16(red, green, blue, 0, m.w, out);
    }
}

// ---------------------------------------------------------------------------
// Floating-point kernels on mirrored, padded planes.

constexpr ptrdiff_t kPad = 4;

// A float image with kPad extra samples on every side, so kernels can read past the border without
// tests. The farthest read in the passes below is three samples out, in WeightedDirectional; a
// kernel reaching beyond kPad would need a larger margin. The padding holds zeros until Mirror
// runs and goes stale when the interior is written again.
class Plane
{
public:
    Plane(ptrdiff_t w, ptrdiff_t h) : m_w(w), m_h(h), m_pitch(w + 2 * kPad), m_v((h + 2 * kPad) * m_pitch) {}
    // Returns the address of column 0, so columns -kPad to m_w + kPad - 1 may be indexed, for rows
    // within the same margin.
    float* Row(ptrdiff_t y) noexcept { return m_v.data() + (y + kPad) * m_pitch + kPad; }
    const float* Row(ptrdiff_t y) const noexcept { return m_v.data() + (y + kPad) * m_pitch + kPad; }
    float At(ptrdiff_t x, ptrdiff_t y) const noexcept { return Row(y)[x]; }
    ptrdiff_t Pitch() const noexcept { return m_pitch; }

    // Fills the padding by mirroring the interior.
    void Mirror()
    {
        // The side columns must come first. The loop after this copies whole padded rows, side
        // columns included, and fills the corners that way; in the opposite order the corners
        // would miss the mirrored values that diagonal reads need.
        for (ptrdiff_t y = 0; y < m_h; ++y)
        {
            float* r = Row(y);
            for (ptrdiff_t x = 1; x <= kPad; ++x)
            {
                r[-x] = r[Reflect(-x, m_w)];
                r[m_w - 1 + x] = r[Reflect(m_w - 1 + x, m_w)];
            }
        }
        for (ptrdiff_t y = 1; y <= kPad; ++y)
        {
            std::copy_n(Row(Reflect(-y, m_h)) - kPad, m_pitch, Row(-y) - kPad);
            std::copy_n(Row(Reflect(m_h - 1 + y, m_h)) - kPad, m_pitch, Row(m_h - 1 + y) - kPad);
        }
    }

private:
    ptrdiff_t m_w;
    ptrdiff_t m_h;
    // Must stay declared before m_v: members are initialised in declaration order and the buffer
    // size is computed from it.
    ptrdiff_t m_pitch;
    std::vector<float> m_v;
};

// Size, filter phase and thread count shared by the floating-point passes.
struct Context
{
    ptrdiff_t w;
    ptrdiff_t h;
    Phase phase;
    unsigned threads;

    template <class Fn>
    void ForRows(Fn&& fn) const
    {
        // Rows may be processed concurrently, so fn should write only to its row y and must not
        // read what the same pass writes in another row. The passes rely on all rows being done
        // when this returns, as they mirror or read the results next.
        ParallelRows(static_cast<size_t>(h), threads, [&](size_t y0, size_t y1) {
            for (auto y = static_cast<ptrdiff_t>(y0); y < static_cast<ptrdiff_t>(y1); ++y)
                fn(y);
        });
    }
};

// Directional green estimates at red/blue sites (Hamilton-Adams form):
// mean of the two greens plus a quarter of the sample colour's second difference.
inline float GreenH(const Plane& m, ptrdiff_t x, ptrdiff_t y)
{
    const float* r = m.Row(y);
    // With greens 100 and 104 and own-colour samples 50, 60, 54 the result is 102 + 0.25 * (120 -
    // 104) = 106. It reaches two samples to each side, so m must be mirrored first.
    return 0.5f * (r[x - 1] + r[x + 1]) + 0.25f * (2 * r[x] - r[x - 2] - r[x + 2]);
}

inline float GreenV(const Plane& m, ptrdiff_t x, ptrdiff_t y)
{
    return 0.5f * (m.At(x, y - 1) + m.At(x, y + 1)) + 0.25f * (2 * m.At(x, y) - m.At(x, y - 2) - m.At(x, y + 2));
}

// Red and blue from a full green plane by bilinear interpolation of colour
// differences (sample minus green) at the sites that hold them.
void ChromaFromGreen(const Context& c, const Plane& m, const Plane& g, Plane& r, Plane& b)
{
    // Reads g one sample away in every direction, so the caller must have mirrored it. The results
    // r and b are left without padding.
    c.ForRows([&](ptrdiff_t y) {
        const float* mr = m.Row(y);
        const float* mu = m.Row(y - 1);
        const float* md = m.Row(y + 1);
        const float* gr = g.Row(y);
        const float* gu = g.Row(y - 1);
        const float* gd = g.Row(y + 1);
        float* rr = r.Row(y);
        float* br = b.Row(y);
        const bool hasRed = c.phase.RowHasRed(y);
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const int color = c.phase.ColorAt(x, y);
            if (color == kGreen)
            {
                const float horiz = 0.5f * ((mr[x - 1] - gr[x - 1]) + (mr[x + 1] - gr[x + 1]));
                const float vert = 0.5f * ((mu[x] - gu[x]) + (md[x] - gd[x]));
                rr[x] = gr[x] + (hasRed ? horiz : vert);
                br[x] = gr[x] + (hasRed ? vert : horiz);
            }
            else
            {
                // The four diagonal neighbours of a red or blue site all hold the opposite chroma,
                // so each term is a true sample minus the green there.
                const float diag = 0.25f * ((mu[x - 1] - gu[x - 1]) + (mu[x + 1] - gu[x + 1]) +
                                            (md[x - 1] - gd[x - 1]) + (md[x + 1] - gd[x + 1]));
                (color == kRed ? rr : br)[x] = mr[x];
                (color == kRed ? br : rr)[x] = gr[x] + diag;
            }
        }
    });
}

// Edge-sensing green: each red or blue site takes the estimate along the direction that changes
// less.
void HamiltonAdamsGreen(const Context& c, const Plane& m, Plane& g)
{
    c.ForRows([&](ptrdiff_t y) {
        float* out = g.Row(y);
        const float* mr = m.Row(y);
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            if (c.phase.ColorAt(x, y) == kGreen)
            {
                out[x] = mr[x];
                continue;
            }
            // Difference of the two greens plus the second difference of the site's own colour.
            // Greens 100 and 104 with samples 50, 60, 54 give 4 + 16 = 20.
            const float dh = std::abs(mr[x - 1] - mr[x + 1]) + std::abs(2 * mr[x] - mr[x - 2] - mr[x + 2]);
            const float dv =
                std::abs(m.At(x, y - 1) - m.At(x, y + 1)) + std::abs(2 * mr[x] - m.At(x, y - 2) - m.At(x, y + 2));
            const float gh = GreenH(m, x, y);
            const float gv = GreenV(m, x, y);
            // Equal gradients, as in flat areas, favour neither direction and take the mean.
            out[x] = dh < dv ? gh : (dv < dh ? gv : 0.5f * (gh + gv));
        }
    });
    // ChromaFromGreen runs next and reads green beyond the border.
    g.Mirror();
}

// Menon, Andriani, Calvagno (2007): directional green chosen by colour-difference
// gradients, then red/blue along rows/columns and along the chosen direction.
void Menon(const Context& c, const Plane& m, Plane& r, Plane& g, Plane& b)
{
    Plane gh(c.w, c.h), gv(c.w, c.h), ch(c.w, c.h), cv(c.w, c.h);
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            if (c.phase.ColorAt(x, y) == kGreen)
            {
                gh.Row(y)[x] = gv.Row(y)[x] = m.At(x, y);
                // Two samples apart always share a filter colour, so with zero here the gradients
                // computed below are zero at green sites and only red and blue sites contribute to
                // the decision.
                ch.Row(y)[x] = cv.Row(y)[x] = 0;
                continue;
            }
            gh.Row(y)[x] = GreenH(m, x, y);
            gv.Row(y)[x] = GreenV(m, x, y);
            ch.Row(y)[x] = m.At(x, y) - gh.Row(y)[x];
            cv.Row(y)[x] = m.At(x, y) - gv.Row(y)[x];
        }
    });
    ch.Mirror();
    cv.Mirror();
    // Gradients of the colour differences two samples apart.
    Plane dh(c.w, c.h), dv(c.w, c.h);
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            dh.Row(y)[x] = std::abs(ch.At(x, y) - ch.At(x + 2, y));
            dv.Row(y)[x] = std::abs(cv.At(x, y) - cv.At(x, y + 2));
        }
    });
    dh.Mirror();
    dv.Mirror();
    // One byte per pixel, so rows handled concurrently write to separate memory locations; packed
    // bits could share a word across rows.
    std::vector<uint8_t> horizontal(static_cast<size_t>(c.w * c.h));
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            // Weighted sum of the gradients around the pixel. A gradient stored at x spans x to x
            // + 2, so the window leans towards -2 to cover both sides of the site evenly. For the
            // vertical gradients transpose swaps the axes, and the lean is then upwards.
            auto window = [&](const Plane& d, bool transpose) {
                auto at = [&](ptrdiff_t dx, ptrdiff_t dy) {
                    return transpose ? d.At(x + dy, y + dx) : d.At(x + dx, y + dy);
                };
                return at(0, 2) + at(-2, 2) + at(-1, 1) + 3 * at(0, 0) + 3 * at(-2, 0) + at(-1, -1) + at(0, -2) +
                       at(-2, -2);
            };
            // A larger vertical sum means the image changes more down the column, so green is
            // taken along the row. Ties go to horizontal.
            const bool useH = window(dv, true) >= window(dh, false);
            // Kept for the last pass, so the missing chroma follows the same direction as green.
            horizontal[y * c.w + x] = useH;
            g.Row(y)[x] = useH ? gh.At(x, y) : gv.At(x, y);
        }
    });
    g.Mirror();
    // Red/blue at green sites from the row's and the column's neighbours.
    c.ForRows([&](ptrdiff_t y) {
        const bool hasRed = c.phase.RowHasRed(y);
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const int color = c.phase.ColorAt(x, y);
            const float gg = g.At(x, y);
            if (color != kGreen)
            {
                (color == kRed ? r : b).Row(y)[x] = m.At(x, y);
                // The opposite chroma at this site is still unset; the last pass fills it once
                // both colours are known at the green sites.
                continue;
            }
            const float horiz = 0.5f * (m.At(x - 1, y) - g.At(x - 1, y) + m.At(x + 1, y) - g.At(x + 1, y));
            const float vert = 0.5f * (m.At(x, y - 1) - g.At(x, y - 1) + m.At(x, y + 1) - g.At(x, y + 1));
            r.Row(y)[x] = gg + (hasRed ? horiz : vert);
            b.Row(y)[x] = gg + (hasRed ? vert : horiz);
        }
    });
    // The side padding also copies sites whose opposite chroma is unset. That does no harm, since
    // the last pass reads only direct neighbours of red and blue sites, and those are green sites
    // with both chromas filled.
    r.Mirror();
    b.Mirror();
    // The missing chroma at red/blue sites along the chosen direction.
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const int color = c.phase.ColorAt(x, y);
            // Green sites already hold all three colours and are read from neighbouring rows
            // during this pass, so they must not be written here.
            if (color == kGreen)
                continue;
            Plane& own = color == kRed ? r : b;
            Plane& other = color == kRed ? b : r;
            float estimate;
            // Averages the difference between the two chromas at the adjacent green sites and adds
            // it to the sample. If blue minus red is 6 and 10 there, a red sample of 50 gets blue
            // 58.
            if (horizontal[y * c.w + x])
                estimate = 0.5f * (other.At(x - 1, y) - own.At(x - 1, y) + other.At(x + 1, y) - own.At(x + 1, y));
            else
                estimate = 0.5f * (other.At(x, y - 1) - own.At(x, y - 1) + other.At(x, y + 1) - own.At(x, y + 1));
            // Written to a separate pass's row: other's value at this site is not read by neighbours.
            other.Row(y)[x] = m.At(x, y) + estimate;
        }
    });
}

// Adaptive homogeneity-directed: two full reconstructions (horizontal and
// vertical green), each pixel taken from the one whose neighbourhood is more
// homogeneous in luminance and opponent colour.
void Homogeneity(const Context& c, const Plane& m, Plane& r, Plane& g, Plane& b)
{
    // In every pair below index 0 is the reconstruction with horizontal green and index 1 the one
    // with vertical green.
    Plane gd[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const bool green = c.phase.ColorAt(x, y) == kGreen;
            gd[0].Row(y)[x] = green ? m.At(x, y) : GreenH(m, x, y);
            gd[1].Row(y)[x] = green ? m.At(x, y) : GreenV(m, x, y);
        }
    });
    Plane rd[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    Plane bd[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    Plane lum[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    Plane ca[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    Plane cb[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    for (int d = 0; d < 2; ++d)
    {
        // ChromaFromGreen needs padded green. rd and bd are later read only at the pixel itself
        // and need no mirroring, unlike lum, ca and cb, which are compared with their neighbours.
        gd[d].Mirror();
        ChromaFromGreen(c, m, gd[d], rd[d], bd[d]);
        c.ForRows([&](ptrdiff_t y) {
            for (ptrdiff_t x = 0; x < c.w; ++x)
            {
                const float rv = rd[d].At(x, y), gv = gd[d].At(x, y), bv = bd[d].At(x, y);
                lum[d].Row(y)[x] = 0.299f * rv + 0.587f * gv + 0.114f * bv;
                ca[d].Row(y)[x] = rv - gv;
                cb[d].Row(y)[x] = bv - gv;
            }
        });
        lum[d].Mirror();
        ca[d].Mirror();
        cb[d].Mirror();
    }
    // Homogeneity maps: neighbours within the adaptive luminance and colour tolerances.
    Plane hom[2] = {Plane(c.w, c.h), Plane(c.w, c.h)};
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            auto dl = [&](int d, ptrdiff_t dx, ptrdiff_t dy) {
                return std::abs(lum[d].At(x, y) - lum[d].At(x + dx, y + dy));
            };
            auto dc = [&](int d, ptrdiff_t dx, ptrdiff_t dy) {
                const float a = ca[d].At(x, y) - ca[d].At(x + dx, y + dy);
                const float bb = cb[d].At(x, y) - cb[d].At(x + dx, y + dy);
                // Left squared, since it is only ever compared with other squared distances.
                return a * a + bb * bb;
            };
            // Each candidate is measured along its own direction, and the smaller of the two
            // maxima becomes the tolerance for both, which keeps their counts comparable.
            // Horizontal steps of 2 and 5 and vertical steps of 3 and 4 give min(5, 4) = 4.
            const float epsL = std::min(std::max(dl(0, -1, 0), dl(0, 1, 0)), std::max(dl(1, 0, -1), dl(1, 0, 1)));
            const float epsC = std::min(std::max(dc(0, -1, 0), dc(0, 1, 0)), std::max(dc(1, 0, -1), dc(1, 0, 1)));
            for (int d = 0; d < 2; ++d)
            {
                int count = 0;
                constexpr ptrdiff_t offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& o : offsets)
                    count += dl(d, o[0], o[1]) <= epsL && dc(d, o[0], o[1]) <= epsC;
                // Between 0 and 4. The comparisons include equality, so a perfectly flat area with
                // zero tolerance still counts all its neighbours.
                hom[d].Row(y)[x] = static_cast<float>(count);
            }
        }
    });
    hom[0].Mirror();
    hom[1].Mirror();
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            // Sums the counts over 3x3 pixels, at most 36. These are small whole numbers, which
            // float holds exactly, so the equality case below is reliable.
            float sum[2] = {0, 0};
            for (int d = 0; d < 2; ++d)
                for (ptrdiff_t dy = -1; dy <= 1; ++dy)
                    for (ptrdiff_t dx = -1; dx <= 1; ++dx)
                        sum[d] += hom[d].At(x + dx, y + dy);
            // The decision depends only on the sums, so all three colours of a pixel come from the
            // same reconstruction, or from the same mean on a tie.
            auto pick = [&](Plane* planes) {
                return sum[0] > sum[1]   ? planes[0].At(x, y)
                       : sum[1] > sum[0] ? planes[1].At(x, y)
                                         : 0.5f * (planes[0].At(x, y) + planes[1].At(x, y));
            };
            r.Row(y)[x] = pick(rd);
            g.Row(y)[x] = pick(gd);
            b.Row(y)[x] = pick(bd);
        }
    });
}

// Four one-sided green estimates blended by inverse squared gradients; red and
// blue from colour-difference residuals weighted the same way.
void WeightedDirectional(const Context& c, const Plane& m, Plane& r, Plane& g, Plane& b)
{
    // Keeps gradients above zero, so that no weight divides by zero in flat areas.
    constexpr float eps = 1e-3f;
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const float cc = m.At(x, y);
            if (c.phase.ColorAt(x, y) == kGreen)
            {
                g.Row(y)[x] = cc;
                continue;
            }
            constexpr ptrdiff_t dirs[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            float num = 0, den = 0;
            for (const auto& d : dirs)
            {
                // Along direction d these are the adjacent green, the green on the opposite side,
                // the site's own colour two samples out and the green three samples out.
                const float g1 = m.At(x + d[0], y + d[1]);
                const float g3 = m.At(x - d[0], y - d[1]);
                const float c2 = m.At(x + 2 * d[0], y + 2 * d[1]);
                const float g3far = m.At(x + 3 * d[0], y + 3 * d[1]);
                // The adjacent green corrected by half the change in the site's own colour: with
                // g1 = 100, cc = 60 and c2 = 50 the estimate is 105.
                const float estimate = g1 + 0.5f * (cc - c2);
                const float grad = std::abs(g1 - g3) + std::abs(cc - c2) + 0.5f * std::abs(g1 - g3far) + eps;
                // The square makes smooth directions dominate: gradients of 2 and 4 get weights of
                // about 1/4 and 1/16, a ratio of 4 to 1.
                const float w = 1.0f / (grad * grad);
                num += w * estimate;
                den += w;
            }
            g.Row(y)[x] = num / den;
        }
    });
    g.Mirror();
    // Residuals (sample - green) where the sample is red or blue.
    Plane res(c.w, c.h);
    // The zeros at green sites never enter an average: the diagonals of a red or blue site and the
    // direct neighbours of a green site all hold red or blue samples.
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
            res.Row(y)[x] = c.phase.ColorAt(x, y) == kGreen ? 0.0f : m.At(x, y) - g.At(x, y);
    });
    res.Mirror();
    // Weights a neighbour by how little green changes towards it, using the plain inverse of the
    // gradient rather than its square. It reads g two samples out, so g must be mirrored before
    // the first use.
    auto weight = [&](ptrdiff_t x, ptrdiff_t y, ptrdiff_t dx, ptrdiff_t dy) {
        const float grad = std::abs(g.At(x + dx, y + dy) - g.At(x, y)) +
                           0.5f * std::abs(g.At(x + 2 * dx, y + 2 * dy) - g.At(x - dx, y - dy)) + eps * 64;
        return 1.0f / grad;
    };
    // Opposite chroma at red/blue sites from the four diagonals.
    Plane full(c.w, c.h);  // residual of the other chroma, filled at red/blue sites
    c.ForRows([&](ptrdiff_t y) {
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            if (c.phase.ColorAt(x, y) == kGreen)
            {
                full.Row(y)[x] = 0;
                continue;
            }
            constexpr ptrdiff_t diag[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            float num = 0, den = 0;
            for (const auto& d : diag)
            {
                const float w = weight(x, y, d[0], d[1]);
                num += w * res.At(x + d[0], y + d[1]);
                den += w;
            }
            // The weights are positive, so den can't be zero.
            full.Row(y)[x] = num / den;
        }
    });
    full.Mirror();
    // Adds the residuals back onto green. Red and blue sites keep their sample and use full for
    // the opposite chroma; green sites interpolate both chromas from res.
    c.ForRows([&](ptrdiff_t y) {
        const bool hasRed = c.phase.RowHasRed(y);
        for (ptrdiff_t x = 0; x < c.w; ++x)
        {
            const int color = c.phase.ColorAt(x, y);
            const float gg = g.At(x, y);
            if (color != kGreen)
            {
                (color == kRed ? r : b).Row(y)[x] = m.At(x, y);
                (color == kRed ? b : r).Row(y)[x] = gg + full.At(x, y);
                continue;
            }
            // Horizontal neighbours hold the row's chroma as samples and the other as estimates.
            const float wl = weight(x, y, -1, 0), wr = weight(x, y, 1, 0);
            const float wu = weight(x, y, 0, -1), wd = weight(x, y, 0, 1);
            // Weighted mean of two residuals: values 4 and 8 with weights 3 and 1 give 20 / 4 = 5.
            // Despite its name, ownV holds the chroma of the rows above and below, which is why
            // hasRed swaps the two further down.
            const float ownH = (wl * res.At(x - 1, y) + wr * res.At(x + 1, y)) / (wl + wr);
            const float ownV = (wu * res.At(x, y - 1) + wd * res.At(x, y + 1)) / (wu + wd);
            r.Row(y)[x] = gg + (hasRed ? ownH : ownV);
            b.Row(y)[x] = gg + (hasRed ? ownV : ownH);
        }
    });
}

// Runs one of the whole-plane algorithms. Values keep the scale of the input samples, so only the
// final clamp needs maxValue.
template <class T>
void FloatDemosaic(const Mosaic<T>& mosaic, Phase phase, unsigned maxValue, ColorProcessingAlgorithm algorithm, T* dst,
                   size_t dstStride, unsigned threads)
{
    const Context c{mosaic.w, mosaic.h, phase, threads};
    Plane m(c.w, c.h);
    c.ForRows([&](ptrdiff_t y) {
        const T* s = mosaic.src + y * mosaic.stride;
        std::copy_n(s, c.w, m.Row(y));
    });
    // Every algorithm below reads m past its borders, so the padding has to be filled before the
    // switch.
    m.Mirror();
    Plane r(c.w, c.h), g(c.w, c.h), b(c.w, c.h);
    switch (algorithm)
    {
    case EDGE_SENSING:
        // Green must be complete first, because the chroma step interpolates differences against
        // it.
        HamiltonAdamsGreen(c, m, g);
        ChromaFromGreen(c, m, g, r, b);
        break;
    case DIRECTIONAL_FILTER: Menon(c, m, r, g, b); break;
    case RIGOROUS: Homogeneity(c, m, r, g, b); break;
    case WEIGHTED_DIRECTIONAL_FILTER: WeightedDirectional(c, m, r, g, b); break;
    default: Fail(CORVEX_ERR_IM_COLOR_CONVERSION, "Unknown demosaicing algorithm.");
    }
    const auto top = static_cast<float>(maxValue);
    c.ForRows([&](ptrdiff_t y) {
        T* out = dst + y * dstStride;
        // The order must match the channel order of the output pixel.
        const float* planes[3] = {r.Row(y), g.Row(y), b.Row(y)};
        // The clamp comes before the added 0.5, and the cast truncates: 12.7 becomes 13.2 and then
        // 13, while a value at top = 255 becomes 255.5 and still 255, without wrapping.
        for (ptrdiff_t x = 0; x < c.w; ++x)
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = static_cast<T>(std::clamp(planes[k][x], 0.0f, top) + 0.5f);
    });
}

}  // namespace

// Strides count samples of T, and a destination row receives 3 * width of them. The output must
// not overlap the source, because rows read neighbouring source rows while others are written.
// maxValue limits the methods that can overshoot; nearest neighbour and bilinear ignore it, as
// their results never exceed the samples they are made from.
template <class T>
void Demosaic(const T* src, size_t srcStride, size_t width, size_t height, PixelColorFilterEnums cfa, unsigned maxValue,
              ColorProcessingAlgorithm algorithm, T* dst, size_t dstStride, unsigned threads)
{
    const Phase phase(cfa);
    // Below 2x2 there is no complete cell, so at least one colour would have no sample to mirror.
    if (width < 2 || height < 2)
        Fail(CORVEX_ERR_IM_COLOR_CONVERSION, "A Bayer image needs at least 2x2 pixels to demosaic.");
    // The sizes become signed because neighbour coordinates go below zero before Reflect folds
    // them back.
    const Mosaic<T> mosaic{src, srcStride, static_cast<ptrdiff_t>(width), static_cast<ptrdiff_t>(height)};
    switch (algorithm)
    {
    case NEAREST_NEIGHBOR:
    case NEAREST_NEIGHBOR_AVG:
        ParallelRows(height, threads, [&](size_t y0, size_t y1) {
            NearestRows(mosaic, phase, algorithm == NEAREST_NEIGHBOR_AVG, dst, dstStride, y0, y1);
        });
        return;
    case BILINEAR:
        ParallelRows(height, threads,
                     [&](size_t y0, size_t y1) { BilinearRows(mosaic, phase, dst, dstStride, y0, y1); });
        return;
    // Both values run the same Malvar kernel.
    case HQ_LINEAR:
    case IPP:
        ParallelRows(height, threads,
                     [&](size_t y0, size_t y1) { MalvarRows(mosaic, phase, maxValue, dst, dstStride, y0, y1); });
        return;
    // Takes the remaining algorithms; a value FloatDemosaic doesn't know ends in its own Fail
    // call.
    default: FloatDemosaic(mosaic, phase, maxValue, algorithm, dst, dstStride, threads); return;
    }
}

// The template is defined in this source file, so these instances are what callers link against.
// The kernels tell types apart only by a size of one byte and pass everything else to uint16_t
// functions, so a further sample type needs more than another line here.
template void Demosaic<uint8_t>(const uint8_t*, size_t, size_t, size_t, PixelColorFilterEnums, unsigned,
                                ColorProcessingAlgorithm, uint8_t*, size_t, unsigned);
template void Demosaic<uint16_t>(const uint16_t*, size_t, size_t, size_t, PixelColorFilterEnums, unsigned,
                                 ColorProcessingAlgorithm, uint16_t*, size_t, unsigned);

}  // namespace Corvex::internal
