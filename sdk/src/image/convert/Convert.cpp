/*
 * Converts images between pixel formats and unpacks losslessly compressed ones. ConvertImage
 * validates the source, decompresses it first if needed, and allocates the result; ConvertPixels
 * then decides whether the pair of formats is allowed and takes either a direct path or the
 * general one. The general path decodes into a Canvas of 16-bit components, changes its channels
 * and depth there, and encodes it into the destination, so each format needs only a decoder and an
 * encoder rather than code per pair. WriteResult hands a finished result to an existing image.
 */
#include "image/convert/Convert.h"

#include "Internal.h"
#include "image/PixelFormatTable.h"
#include "image/convert/Demosaic.h"
#include "image/convert/LosslessCodec.h"
#include "image/convert/Pack.h"
#include "image/convert/Parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Corvex::internal
{
namespace
{

// What a format means to the converter, independent of its packing.
enum class Kind
{
    Gray,   // intensity: Mono, Raw, polarised monochrome
    Data,   // one channel that is not an intensity image (R, G or B plane, range, confidence)
    Bayer,  // colour filter mosaic
    Color,  // RGB(A), any order or packing
    YCbCr,
    None,  // not convertible
};

// Sorts a format by how it may be converted, not by how it is stored. ConvertPixels builds its
// rules on the answer, and Decode and Encode rely on formats classed as None having been turned
// away before they run.
Kind KindOf(const PixelFormatInfo& f)
{
    // The canvas holds unsigned 16-bit components, so signed, floating-point and encoded data have
    // no representation in it. Packings that the pack and unpack routines do not handle are
    // excluded here too.
    if (f.intType == IntType_INT8 || f.intType == IntType_INT16 || f.intType == IntType_FLOAT32 ||
        f.packing == Packing::Float || f.packing == Packing::Compressed || f.endianness != Endianness::Little ||
        !IsComponentPackingSupported(f.packing, f.bitsPerComponent))
        return Kind::None;
    switch (f.layout)
    {
    case PixelLayout::Mono:
    case PixelLayout::Raw: return Kind::Gray;
    // A polariser over a Bayer filter mixes colour and angle in its mosaic, so it counts as plain
    // data and not as a Bayer image that could be demosaiced.
    case PixelLayout::Polarized: return f.polarization == Polarization::Mono ? Kind::Gray : Kind::Data;
    case PixelLayout::Red:
    case PixelLayout::Green:
    case PixelLayout::Blue:
    case PixelLayout::Confidence: return Kind::Data;
    case PixelLayout::Coord3D: return f.channels == 1 ? Kind::Data : Kind::None;
    case PixelLayout::Bayer: return Kind::Bayer;
    case PixelLayout::Rgb:
    case PixelLayout::Bgr:
    case PixelLayout::Rgba:
    case PixelLayout::Bgra: return Kind::Color;
    case PixelLayout::YCbCr:
        // Without equations or a component order the bytes cannot be interpreted. This test also
        // keeps formats with an empty order away from the PixelsPerGroup divisions in Decode and
        // Encode.
        return f.chroma != ChromaCoding::None && !f.componentOrder.empty() ? Kind::YCbCr : Kind::None;
    default: return Kind::None;
    }
}

[[noreturn]] void NotSupported(const PixelFormatInfo& from, const PixelFormatInfo& to, const std::string& why)
{
    Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
         "Conversion from " + std::string(from.name) + " to " + std::string(to.name) + " is not supported: " + why);
}

// Decoded pixels: rows of width * channels components of the given depth, in
// R, G, B(, A) order for colour.
struct Canvas
{
    size_t width = 0;
    size_t height = 0;
    unsigned channels = 1;
    // Significant bits per component. Values sit in the low bits of each uint16_t, so a 10-bit
    // canvas runs from 0 to 1023.
    unsigned bits = 8;
    std::vector<uint16_t> data;

    // Rows follow each other without padding. In a canvas 640 wide with 3 channels, row 2 starts
    // at element 2 * 640 * 3 = 3840.
    uint16_t* Row(size_t y) noexcept { return data.data() + y * width * channels; }
    const uint16_t* Row(size_t y) const noexcept { return data.data() + y * width * channels; }
    void Allocate(size_t w, size_t h, unsigned c, unsigned b)
    {
        width = w, height = h, channels = c, bits = b;
        data.assign(w * h * c, 0);
    }
};

// Borrowed read access to the source pixels; the buffer must outlive the conversion. The stride is
// in bytes, and Decode ignores it for planar colour formats, whose planes are taken as tightly
// packed.
struct View
{
    const PixelFormatInfo* info;
    const std::byte* data;
    size_t stride;
    size_t width;
    size_t height;
};

// Borrowed write access to the destination. It has no size of its own: Encode takes width and
// height from the canvas, and the buffer must already be large enough.
struct Target
{
    const PixelFormatInfo* info;
    std::byte* data;
    size_t stride;
};

// Component indexes (into R, G, B, A) in memory order of an interleaved colour layout.
std::array<int, 4> ChannelOrder(PixelLayout layout)
{
    // Swapping indexes 0 and 2 is its own inverse, so one table serves both ways: Decode uses it
    // to find where a stored component goes, Encode to find where it comes from.
    switch (layout)
    {
    case PixelLayout::Bgr: return {2, 1, 0, 3};
    case PixelLayout::Bgra: return {2, 1, 0, 3};
    default: return {0, 1, 2, 3};
    }
}

bool HasAlpha(PixelLayout layout)
{
    return layout == PixelLayout::Rgba || layout == PixelLayout::Bgra;
}

bool IsPlanar(Packing p)
{
    return p == Packing::Planar || p == Packing::PlanarLsb;
}

// Counts the luma samples, one for each pixel: "UYVY" gives 2. The result is used as a divisor, so
// the order must contain a Y.
size_t PixelsPerGroup(std::string_view order)
{
    return static_cast<size_t>(std::ranges::count(order, 'Y'));
}

// Bytes from one row to the next of a freshly allocated image, and of one plane row.
size_t PlaneRowBytes(const PixelFormatInfo& f, size_t width)
{
    return PackedBytes(f.packing, f.bitsPerComponent, width);
}

size_t RowBytesOf(const PixelFormatInfo& f, size_t width)
{
    // For planar formats this is the row of a single plane. Callers multiply by the channel count
    // to get the whole image.
    if (IsPlanar(f.packing))
        return PlaneRowBytes(f, width);
    // For "UYVY" at width 640 this is 640 / 2 * 4 = 1280 components. A width that is no multiple
    // of the group is rounded down here, and ConvertPixels refuses it before any pixel is touched.
    if (f.layout == PixelLayout::YCbCr)
        return PackedBytes(f.packing, f.bitsPerComponent,
                           width / PixelsPerGroup(f.componentOrder) * f.componentOrder.size());
    return RowBytes(f, width);
}

// ---- YCbCr equations ----

struct YcbcrCoefficients
{
    // Luma weights of red and blue. Green's weight is the remainder to 1, so it is derived where
    // needed and not stored.
    float kr, kb;
    bool limited;
};

YcbcrCoefficients CoefficientsOf(ChromaCoding coding)
{
    switch (coding)
    {
    case ChromaCoding::Bt709: return {0.2126f, 0.0722f, true};
    case ChromaCoding::Bt601: return {0.299f, 0.114f, true};
    default: return {0.299f, 0.114f, false};
    }
}

// Full range: Y in [0, max], chroma centred on half range. Limited: Y in
// [16, 235] and chroma in [16, 240], scaled to the depth.
struct YcbcrCodec
{
    YcbcrCoefficients k;
    float max;     // largest component value of the depth
    float scale;   // 2^(bits-8)
    float centre;  // chroma zero

    // At 8 bits this gives max 255, scale 1 and centre 128; at 10 bits 1023, 4 and 512.
    YcbcrCodec(ChromaCoding coding, unsigned bits)
        : k(CoefficientsOf(coding)), max(static_cast<float>((1u << bits) - 1)),
          scale(static_cast<float>(1u << bits) / 256.0f), centre(static_cast<float>(1u << (bits - 1)))
    {
    }

    // Results are unrounded and can pass the range slightly. Full-range red (255, 0, 0) at 8 bits
    // has luma 76.245 and pr = 178.755 / 1.402 = 127.5, so cr is 255.5, which Quantise brings back
    // to 255.
    void ToYcc(float r, float g, float b, float& y, float& cb, float& cr) const
    {
        const float kg = 1 - k.kr - k.kb;
        const float luma = k.kr * r + kg * g + k.kb * b;  // [0, max]
        const float pb = (b - luma) / (2 * (1 - k.kb));   // [-max/2, max/2]
        const float pr = (r - luma) / (2 * (1 - k.kr));
        if (k.limited)
        {
            // At 8 bits, white has luma 255 and becomes 16 + 219 = 235, while black becomes 16.
            // Chroma of 127.5 shrinks to 112, which gives the upper limit 128 + 112 = 240.
            y = 16 * scale + luma * 219 / 255;
            cb = centre + pb * 224 / 255;
            cr = centre + pr * 224 / 255;
        }
        else
        {
            y = luma;
            cb = centre + pb;
            cr = centre + pr;
        }
    }

    // Undoes ToYcc. Red and blue follow directly from their colour differences; green is then
    // solved from the luma equation, so it has to be computed last. Unusual chroma can give values
    // below 0 or above max, which callers clamp through Quantise.
    void ToRgb(float y, float cb, float cr, float& r, float& g, float& b) const
    {
        float luma = y, pb = cb - centre, pr = cr - centre;
        if (k.limited)
        {
            luma = (y - 16 * scale) * 255 / 219;
            pb = pb * 255 / 224;
            pr = pr * 255 / 224;
        }
        r = luma + 2 * (1 - k.kr) * pr;
        b = luma + 2 * (1 - k.kb) * pb;
        g = (luma - k.kr * r - k.kb * b) / (1 - k.kr - k.kb);
    }
};

inline uint16_t Quantise(float v, float max)
{
    // Clamping comes before the rounding: a negative float must not reach the unsigned cast, and
    // max + 0.5 still truncates to max.
    return static_cast<uint16_t>(std::clamp(v, 0.0f, max) + 0.5f);
}

// ---- Decoding into a canvas ----

// 5-6-5 to 8 bits by bit replication.
void Expand565(uint16_t* rgb, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
    {
        uint16_t* p = rgb + 3 * i;
        // The top bits are repeated in the freed low bits so that full scale stays full scale: 31
        // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Green has six bits, so 63 becomes
        // 252 | 3 = 255.
        p[0] = static_cast<uint16_t>(p[0] << 3 | p[0] >> 2);
        p[1] = static_cast<uint16_t>(p[1] << 2 | p[1] >> 4);
        p[2] = static_cast<uint16_t>(p[2] << 3 | p[2] >> 2);
    }
}

// Fills the canvas at the source's own depth and leaves depth changes to Rescale. YCbCr comes out
// as RGB, colour in R, G, B(, A) order, and the remaining kinds as one channel; a Bayer image
// stays a mosaic at this point.
void Decode(const View& src, Kind kind, Canvas& out, unsigned threads)
{
    const PixelFormatInfo& f = *src.info;
    const size_t w = src.width;
    if (kind == Kind::YCbCr)
    {
        const std::string_view order = f.componentOrder;
        const size_t group = PixelsPerGroup(order);
        out.Allocate(w, src.height, 3, f.bitsPerComponent);
        const YcbcrCodec codec(f.chroma, f.bitsPerComponent);
        ParallelRows(src.height, threads, [&](size_t y0, size_t y1) {
            // One scratch row for each range of rows, so concurrent ranges share nothing but the
            // canvas, where each writes its own rows.
            std::vector<uint16_t> comps(w / group * order.size());
            for (size_t y = y0; y < y1; ++y)
            {
                UnpackComponents(src.data + y * src.stride, f.packing, f.bitsPerComponent, comps.size(), comps.data());
                uint16_t* row = out.Row(y);
                for (size_t g = 0; g < w / group; ++g)
                {
                    const uint16_t* c = comps.data() + g * order.size();
                    // Room for four luma samples, so a component order may hold at most four Y
                    // entries.
                    float ys[4] = {};
                    float cb = 0, cr = 0;
                    size_t n = 0;
                    for (size_t i = 0; i < order.size(); ++i)
                    {
                        if (order[i] == 'Y')
                            ys[n++] = c[i];
                        else if (order[i] == 'U')
                            cb = c[i];
                        else
                            cr = c[i];
                    }
                    // Each pixel of the group has its own luma but shares the one chroma pair.
                    // With "UYVY", group 3 fills pixels 6 and 7 from the same cb and cr.
                    for (size_t p = 0; p < group; ++p)
                    {
                        float r, gg, b;
                        codec.ToRgb(ys[p], cb, cr, r, gg, b);
                        uint16_t* px = row + 3 * (g * group + p);
                        px[0] = Quantise(r, codec.max);
                        px[1] = Quantise(gg, codec.max);
                        px[2] = Quantise(b, codec.max);
                    }
                }
            }
        });
        return;
    }
    if (kind == Kind::Color)
    {
        const bool is565 = f.packing == Packing::Rgb565;
        const unsigned srcChannels = f.channels;
        // 5-6-5 components have unequal depths, which a canvas cannot express, so they are widened
        // to 8 bits in Expand565 once the row is in place.
        out.Allocate(w, src.height, srcChannels, is565 ? 8 : f.bitsPerComponent);
        const auto order = ChannelOrder(f.layout);
        const size_t planeRow = PlaneRowBytes(f, w);
        ParallelRows(src.height, threads, [&](size_t y0, size_t y1) {
            std::vector<uint16_t> comps(w * srcChannels);
            for (size_t y = y0; y < y1; ++y)
            {
                uint16_t* row = out.Row(y);
                if (IsPlanar(f.packing))
                {
                    for (unsigned c = 0; c < srcChannels; ++c)
                    {
                        // Planes lie one after another, each src.height rows long. For 640x480 at
                        // one byte per component, row 2 of the second plane starts at (480 + 2) *
                        // 640 = 308480.
                        UnpackComponents(src.data + (c * src.height + y) * planeRow, f.packing, f.bitsPerComponent, w,
                                         comps.data());
                        for (size_t x = 0; x < w; ++x)
                            row[x * srcChannels + c] = comps[x];
                    }
                    continue;
                }
                UnpackComponents(src.data + y * src.stride, f.packing, f.bitsPerComponent, comps.size(), comps.data());
                for (size_t x = 0; x < w; ++x)
                    for (unsigned c = 0; c < srcChannels; ++c)
                        row[x * srcChannels + order[c]] = comps[x * srcChannels + c];
                if (is565)
                    Expand565(row, w);
            }
        });
        return;
    }
    // Gray, data and Bayer rows have one component per pixel and need no reordering, so they are
    // unpacked straight into the canvas without a scratch row.
    out.Allocate(w, src.height, 1, f.bitsPerComponent);
    ParallelRows(src.height, threads, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            UnpackComponents(src.data + y * src.stride, f.packing, f.bitsPerComponent, w, out.Row(y));
    });
}

// ---- Transformations on canvases ----

void ToLuma(Canvas& c, unsigned threads)
{
    // A separate canvas is needed because the channel count, and with it the position of every
    // pixel, changes. The input is replaced only after the parallel loop has returned, as the loop
    // still reads from it.
    Canvas out;
    out.Allocate(c.width, c.height, 1, c.bits);
    ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
        {
            // The weights add up to 256, so white stays white: (256 * 255 + 128) >> 8 = 255. The
            // 128 rounds to nearest, and even 16-bit components fit the 32-bit sum. A fourth
            // channel is skipped, so alpha has no influence.
            const uint16_t* __restrict in = c.Row(y);
            uint16_t* __restrict o = out.Row(y);
            for (size_t x = 0; x < c.width; ++x)
            {
                const uint16_t* p = in + x * c.channels;
                // BT.601 luma weights in 1/256.
                o[x] = static_cast<uint16_t>((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
            }
        }
    });
    c = std::move(out);
}

// Copies the single channel into R, G and B, which gives a neutral grey at the same depth. Expects
// a one-channel canvas, since it reads one value per pixel.
void Replicate(Canvas& c, unsigned threads)
{
    Canvas out;
    out.Allocate(c.width, c.height, 3, c.bits);
    ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 0; x < c.width; ++x)
                std::fill_n(out.Row(y) + 3 * x, 3, c.Row(y)[x]);
    });
    c = std::move(out);
}

void DemosaicCanvas(Canvas& c, PixelColorFilterEnums cfa, ColorProcessingAlgorithm algorithm, unsigned threads)
{
    Canvas out;
    out.Allocate(c.width, c.height, 3, c.bits);
    // Both strides are counted in components, not bytes: width for the one-channel mosaic and
    // width * 3 for the RGB result.
    Demosaic<uint16_t>(c.data.data(), c.width, c.width, c.height, cfa, (1u << c.bits) - 1, algorithm, out.data.data(),
                       c.width * 3, threads);
    c = std::move(out);
}

// Full-scale depth change: up by bit replication (the largest value stays the
// largest), down by dropping low bits.
void Rescale(Canvas& c, unsigned bits, unsigned threads)
{
    if (bits == c.bits)
        return;
    const unsigned from = c.bits;
    std::vector<uint16_t> table;
    if (bits > from)
    {
        // One entry for each possible input value, which replaces a division per component by a
        // lookup.
        table.resize(size_t{1} << from);
        const uint32_t maxFrom = (1u << from) - 1, maxTo = (1u << bits) - 1;
        // Scales with rounding so that 0 and the maximum map to 0 and the maximum: from 8 to 16
        // bits, 1 becomes 257 and 255 becomes 65535. From 1 bit to 8, the values 0 and 1 become 0
        // and 255.
        for (uint32_t v = 0; v <= maxFrom; ++v)
            table[v] = static_cast<uint16_t>((v * maxTo + maxFrom / 2) / maxFrom);
    }
    ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
        const size_t n = c.width * c.channels;
        for (size_t y = y0; y < y1; ++y)
        {
            uint16_t* __restrict row = c.Row(y);
            if (bits < from)
            {
                // Going from 12 to 8 bits shifts by 4: 4095 becomes 255, and 2056 becomes 128.
                const unsigned shift = from - bits;
                for (size_t i = 0; i < n; ++i)
                    row[i] = static_cast<uint16_t>(row[i] >> shift);
            }
            else
            {
                // The mask keeps the index inside the table should a 16-bit container carry bits
                // above its nominal depth.
                for (size_t i = 0; i < n; ++i)
                    row[i] = table[row[i] & ((1u << from) - 1)];
            }
        }
    });
    // The depth must follow the data, because Encode derives the opaque alpha value from it.
    c.bits = bits;
}

// ---- Encoding a canvas into the destination ----

void Encode(const Canvas& c, const Target& dst, unsigned threads)
{
    // Expects a canvas that already has the destination's depth, or 8 bits for 5-6-5, and for
    // YCbCr exactly three channels. ConvertPixels establishes both before calling; nothing is
    // rescaled here.
    const PixelFormatInfo& f = *dst.info;
    const size_t w = c.width;
    if (f.layout == PixelLayout::YCbCr)
    {
        const std::string_view order = f.componentOrder;
        const size_t group = PixelsPerGroup(order);
        const YcbcrCodec codec(f.chroma, f.bitsPerComponent);
        ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
            std::vector<uint16_t> comps(w / group * order.size());
            for (size_t y = y0; y < y1; ++y)
            {
                const uint16_t* row = c.Row(y);
                for (size_t g = 0; g < w / group; ++g)
                {
                    float ys[4] = {};
                    float cb = 0, cr = 0;
                    for (size_t p = 0; p < group; ++p)
                    {
                        const uint16_t* px = row + 3 * (g * group + p);
                        float pcb, pcr;
                        codec.ToYcc(px[0], px[1], px[2], ys[p], pcb, pcr);
                        cb += pcb;
                        cr += pcr;
                    }
                    // Chroma is averaged over the pixels that share it: cb values of 100 and 140
                    // in a two-pixel group are stored as 120. Luma is kept for each pixel.
                    cb /= static_cast<float>(group);
                    cr /= static_cast<float>(group);
                    uint16_t* out = comps.data() + g * order.size();
                    size_t n = 0;
                    // Luma samples are consumed in pixel order as the Y entries come up, which
                    // mirrors how Decode collects them.
                    for (size_t i = 0; i < order.size(); ++i)
                        out[i] = Quantise(order[i] == 'Y' ? ys[n++] : (order[i] == 'U' ? cb : cr), codec.max);
                }
                PackComponents(comps.data(), comps.size(), f.packing, f.bitsPerComponent, dst.data + y * dst.stride);
            }
        });
        return;
    }
    // Serves monochrome and Bayer destinations; a mosaic passes through unchanged because its
    // filter matches the destination's.
    if (c.channels == 1)
    {
        ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
            for (size_t y = y0; y < y1; ++y)
                PackComponents(c.Row(y), w, f.packing, f.bitsPerComponent, dst.data + y * dst.stride);
        });
        return;
    }
    const unsigned outChannels = f.channels;
    const auto order = ChannelOrder(f.layout);
    const bool alpha = HasAlpha(f.layout);
    const bool is565 = f.packing == Packing::Rgb565;
    const auto opaque = static_cast<uint16_t>((1u << c.bits) - 1);
    const size_t planeRow = PlaneRowBytes(f, w);
    ParallelRows(c.height, threads, [&](size_t y0, size_t y1) {
        std::vector<uint16_t> comps(w * outChannels);
        std::vector<uint16_t> plane(IsPlanar(f.packing) ? w : 0);
        for (size_t y = y0; y < y1; ++y)
        {
            const uint16_t* row = c.Row(y);
            for (size_t x = 0; x < w; ++x)
            {
                const uint16_t* px = row + x * c.channels;
                uint16_t* o = comps.data() + x * outChannels;
                for (unsigned k = 0; k < outChannels; ++k)
                {
                    const int source = order[k];
                    // Index 3 is alpha. It is copied when the canvas has one and is otherwise set
                    // to full scale, so formats without alpha turn fully opaque; at 8 bits that is
                    // 255.
                    o[k] = source == 3 ? (c.channels == 4 && alpha ? px[3] : opaque) : px[source];
                }
                if (is565)
                {
                    // Drops the low bits that Expand565 would add: 255 gives 31 for red and blue
                    // and 63 for green. The shifts assume 8-bit components.
                    o[0] = static_cast<uint16_t>(o[0] >> 3);
                    o[1] = static_cast<uint16_t>(o[1] >> 2);
                    o[2] = static_cast<uint16_t>(o[2] >> 3);
                }
            }
            if (IsPlanar(f.packing))
            {
                for (unsigned k = 0; k < outChannels; ++k)
                {
                    for (size_t x = 0; x < w; ++x)
                        plane[x] = comps[x * outChannels + k];
                    // Plane k starts after k * c.height full rows, the same layout Decode reads.
                    // The target's stride plays no part for planar output.
                    PackComponents(plane.data(), w, f.packing, f.bitsPerComponent,
                                   dst.data + (k * c.height + y) * planeRow);
                }
                continue;
            }
            PackComponents(comps.data(), comps.size(), f.packing, f.bitsPerComponent, dst.data + y * dst.stride);
        }
    });
}

// ---- Direct paths that skip the canvas ----

bool TryDirect(const View& src, const Target& dst, ColorProcessingAlgorithm algorithm, unsigned threads)
{
    // Returns false without having written anything when no shortcut fits, and the caller then
    // takes the canvas route. ConvertPixels must run its checks first, as this function does not
    // repeat the size limits for demosaicing.
    const PixelFormatInfo& s = *src.info;
    const PixelFormatInfo& d = *dst.info;
    // Bayer straight into RGB of the same depth and container.
    if (s.layout == PixelLayout::Bayer && s.packing == Packing::None && d.layout == PixelLayout::Rgb &&
        d.packing == Packing::None && d.bitsPerComponent == s.bitsPerComponent && algorithm != NO_COLOR_PROCESSING)
    {
        const unsigned maxValue = (1u << s.bitsPerComponent) - 1;
        // Demosaic counts strides in components. Eight-bit data can pass its byte strides as they
        // are, while data in 16-bit containers has them halved.
        if (s.bitsPerComponent == 8)
            Demosaic<uint8_t>(reinterpret_cast<const uint8_t*>(src.data), src.stride, src.width, src.height,
                              s.colorFilter, maxValue, algorithm, reinterpret_cast<uint8_t*>(dst.data), dst.stride,
                              threads);
        else
            Demosaic<uint16_t>(reinterpret_cast<const uint16_t*>(src.data), src.stride / 2, src.width, src.height,
                               s.colorFilter, maxValue, algorithm, reinterpret_cast<uint16_t*>(dst.data),
                               dst.stride / 2, threads);
        return true;
    }
    // 10p/12p single-channel rows straight into 16-bit containers of the full range.
    const bool sameFilter = s.colorFilter == d.colorFilter && s.layout == d.layout;
    // Layout and colour filter must be equal, so this changes only packing and depth and the
    // meaning of each sample stays the same.
    if (sameFilter && s.channels == 1 && s.packing == Packing::Lsb && d.packing == Packing::None &&
        d.bitsPerComponent == 16 && (s.bitsPerComponent == 12 || s.bitsPerComponent == 10) &&
        (s.layout == PixelLayout::Mono || s.layout == PixelLayout::Bayer))
    {
        ParallelRows(src.height, threads, [&](size_t y0, size_t y1) {
            for (size_t y = y0; y < y1; ++y)
            {
                auto* out = reinterpret_cast<uint16_t*>(dst.data + y * dst.stride);
                if (s.bitsPerComponent == 12)
                    UnpackLsb12To16(src.data + y * src.stride, src.width, out);
                else
                    UnpackLsb10To16(src.data + y * src.stride, src.width, out);
            }
        });
        return true;
    }
    return false;
}

// Rejects unsupported pairs first and only then touches pixels, so a refused conversion writes
// nothing. On the general path the order of steps matters: demosaic, adjust channels, drop alpha,
// rescale, encode.
void ConvertPixels(const View& src, const Target& dst, ColorProcessingAlgorithm algorithm, unsigned threads)
{
    const PixelFormatInfo& s = *src.info;
    const PixelFormatInfo& d = *dst.info;
    const Kind from = KindOf(s);
    const Kind to = KindOf(d);
    if (from == Kind::None)
        NotSupported(s, d, "the source format cannot be decoded.");
    if (to == Kind::None || to == Kind::Data)
        NotSupported(s, d, "the destination format cannot be produced by conversion.");
    // Repacking must keep each sample under its own colour, so both filters have to match. Turning
    // RGB or grey into a mosaic is refused as well.
    if (to == Kind::Bayer && !(from == Kind::Bayer && s.colorFilter == d.colorFilter))
        NotSupported(s, d, "a Bayer image can only be repacked into the same colour filter.");
    if (from == Kind::Data && to != Kind::Gray)
        NotSupported(s, d, "a single-channel data format converts only to monochrome.");
    // Bayer to monochrome remains possible without colour processing: the mosaic samples are then
    // passed on as grey values.
    if (from == Kind::Bayer && (to == Kind::Color || to == Kind::YCbCr) && algorithm == NO_COLOR_PROCESSING)
        NotSupported(s, d,
                     "NO_COLOR_PROCESSING keeps the raw mosaic; choose a demosaicing algorithm for a colour result.");
    // A group's chroma is shared by all its pixels, so a row has to end on a group boundary. For
    // "UYVY", width 641 is refused.
    if (to == Kind::YCbCr && src.width % PixelsPerGroup(d.componentOrder) != 0)
        NotSupported(s, d, "the width is not a multiple of the format's chroma subsampling.");
    if (from == Kind::YCbCr && src.width % PixelsPerGroup(s.componentOrder) != 0)
        NotSupported(s, d, "the width is not a multiple of the format's chroma subsampling.");
    if (from == Kind::Bayer && to != Kind::Bayer && algorithm != NO_COLOR_PROCESSING &&
        (src.width < 2 || src.height < 2))
        NotSupported(s, d, "demosaicing needs at least 2x2 pixels.");

    if (TryDirect(src, dst, algorithm, threads))
        return;

    Canvas canvas;
    Decode(src, from, canvas, threads);
    const bool colourOut = to == Kind::Color || to == Kind::YCbCr;
    // Interpolation runs at the source depth, before Rescale can discard low bits.
    if (from == Kind::Bayer && to != Kind::Bayer && algorithm != NO_COLOR_PROCESSING)
        DemosaicCanvas(canvas, s.colorFilter, algorithm, threads);
    // A demosaiced image bound for a monochrome format is reduced to luma here, while a grey
    // source bound for colour gets three equal channels.
    if (canvas.channels >= 3 && !colourOut)
        ToLuma(canvas, threads);
    else if (canvas.channels == 1 && colourOut)
        Replicate(canvas, threads);
    // The YCbCr encoder steps through the canvas three components at a time, so an alpha channel
    // has to be removed before it runs.
    if (to == Kind::YCbCr && canvas.channels == 4)
    {
        Canvas rgb;
        rgb.Allocate(canvas.width, canvas.height, 3, canvas.bits);
        for (size_t i = 0; i < canvas.width * canvas.height; ++i)
            std::copy_n(canvas.data.data() + 4 * i, 3, rgb.data.data() + 3 * i);
        canvas = std::move(rgb);
    }
    // 5-6-5 is prepared at 8 bits because Encode makes its shifts from that depth.
    Rescale(canvas, d.packing == Packing::Rgb565 ? 8 : d.bitsPerComponent, threads);
    Encode(canvas, dst, threads);
}

}  // namespace

// Returns a new image that owns its pixels and leaves the source unchanged. Failures are thrown,
// and the partly built result is then freed with its unique_ptr.
std::unique_ptr<internal::ImageState> ConvertImage(const internal::ImageState& source, PixelFormatEnums destination,
                                                   ColorProcessingAlgorithm algorithm, unsigned threads)
{
    const PixelFormatInfo* dstInfo = FindPixelFormat(destination);
    if (dstInfo == nullptr)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Pixel format " + std::to_string(static_cast<int>(destination)) + " is not a known destination format.");
    if (source.released.load())
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image has been released; its buffer belongs to the stream again.");
    if (source.data == nullptr || source.width == 0 || source.height == 0)
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image holds no pixel data to convert.");
    const PixelFormatInfo* srcInfo = FindPixelFormat(source.pixelFormat);
    if (srcInfo == nullptr)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
             "Conversion to " + std::string(dstInfo->name) + " is not supported: the image's pixel format is unknown.");
    // DEFAULT is refused along with values outside the enumeration, so the caller has to settle on
    // a concrete algorithm beforehand.
    if (algorithm == DEFAULT || algorithm < DEFAULT || algorithm > WEIGHTED_DIRECTIONAL_FILTER)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour processing algorithm.");
    if (source.compressed)
    {
        // Decompression keeps the pixel format. If that is already the requested one the decoded
        // image is the answer; otherwise it goes through this function again as an ordinary
        // source, which expects the decoded state not to be marked compressed.
        auto decoded = DecompressImage(source, threads);
        if (destination == decoded->pixelFormat)
            return decoded;
        return ConvertImage(*decoded, destination, algorithm, threads);
    }

    const size_t width = source.width;
    const size_t height = source.height;
    const size_t srcRow = RowBytesOf(*srcInfo, width);
    // A stride smaller than one row, including 0 for "not set", falls back to the tight row size.
    // Planar images use the tight size in any case.
    const size_t srcStride = IsPlanar(srcInfo->packing) ? srcRow : std::max(source.stride, srcRow);
    // The last row needs no padding after it. With 960-byte rows, a stride of 1024 and 480 rows,
    // this is 1024 * 479 + 960 = 491456 bytes.
    const size_t srcNeeded =
        IsPlanar(srcInfo->packing) ? srcRow * height * srcInfo->channels : srcStride * (height - 1) + srcRow;
    const size_t srcAvailable = std::max(source.imageSize, source.bufferSize);
    if (srcAvailable != 0 && srcAvailable < srcNeeded)
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image's buffer (" + std::to_string(srcAvailable) +
                                            " bytes) is smaller than its geometry requires (" +
                                            std::to_string(srcNeeded) + " bytes).");

    auto result = std::make_unique<internal::ImageState>();
    const size_t dstRow = RowBytesOf(*dstInfo, width);
    const size_t dstSize = dstRow * height * (IsPlanar(dstInfo->packing) ? dstInfo->channels : 1);
    // The buffer starts uninitialised and is filled by ConvertPixels. Rows are tightly packed,
    // whatever padding the source had.
    result->ownedData = std::make_unique_for_overwrite<std::byte[]>(dstSize);
    result->data = result->ownedData.get();

    const View view{srcInfo, source.data, srcStride, width, height};
    const Target target{dstInfo, result->data, dstRow};
    ConvertPixels(view, target, algorithm, std::max(1u, threads));

    result->width = width;
    result->height = height;
    result->offsetX = source.offsetX;
    result->offsetY = source.offsetY;
    result->stride = dstRow;
    result->pixelFormat = destination;
    // The transport-layer code has to describe the new format, not the source's. A table entry
    // without a PFNC code has 0 here and is tagged with the unknown namespace.
    result->tlPixelFormat = dstInfo->pfnc;
    result->tlPixelFormatNamespace =
        dstInfo->pfnc != 0 ? CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT : CORVEX_PIXELFORMAT_NAMESPACE_UNKNOWN;
    result->payloadType = source.payloadType;
    // Assigns only the FrameOrigin base part, so the pixel description set above and below is not
    // overwritten by the source's.
    static_cast<internal::FrameOrigin&>(*result) = source;
    result->bufferSize = dstSize;
    result->imageSize = dstSize;
    result->validPayloadSize = dstSize;
    // Records the algorithm only where a mosaic was turned into something else; repacking Bayer to
    // Bayer, or converting other formats, reports NO_COLOR_PROCESSING.
    result->colorProcessing = srcInfo->layout == PixelLayout::Bayer && dstInfo->layout != PixelLayout::Bayer
                                  ? algorithm
                                  : NO_COLOR_PROCESSING;
    return result;
}

// Decodes the payload into a new tightly packed image of the same pixel format. The geometry comes
// from the source's description, and the decoder is told to produce exactly that many rows of that
// size.
std::unique_ptr<internal::ImageState> DecompressImage(const internal::ImageState& source, unsigned threads)
{
    if (source.released.load())
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image has been released; its buffer belongs to the stream again.");
    const PixelFormatInfo* info = FindPixelFormat(source.pixelFormat);
    if (info == nullptr || source.data == nullptr || source.width == 0 || source.height == 0)
        Fail(CORVEX_ERR_IM_DECOMPRESSION, "The compressed image has no pixel format, geometry or payload to decode.");
    const size_t rowBytes = RowBytes(*info, source.width);
    // Dividing instead of multiplying tests for overflow without causing it. The height is known
    // to be non-zero from the check above.
    if (rowBytes > std::numeric_limits<size_t>::max() / source.height)
        Fail(CORVEX_ERR_IM_DECOMPRESSION, "The compressed image's geometry is too large.");
    auto result = std::make_unique<internal::ImageState>();
    const size_t size = rowBytes * source.height;
    result->ownedData = std::make_unique_for_overwrite<std::byte[]>(size);
    result->data = result->ownedData.get();
    // The payload is the image's bytes (its buffer may be larger), never more than the buffer holds.
    size_t payload = source.imageSize != 0 ? source.imageSize : source.bufferSize;
    if (source.bufferSize != 0)
        payload = std::min(payload, source.bufferSize);
    DecodeLossless(source.data, payload, rowBytes, source.height, result->data, std::max(1u, threads));

    result->width = source.width;
    result->height = source.height;
    result->offsetX = source.offsetX;
    result->offsetY = source.offsetY;
    result->stride = rowBytes;
    result->pixelFormat = source.pixelFormat;
    result->tlPixelFormat = source.tlPixelFormat;
    result->tlPixelFormatNamespace = source.tlPixelFormatNamespace;
    // The decoded image is no longer compressed, so its payload type changes to the plain
    // counterpart; types without one are carried over.
    switch (source.payloadType)
    {
    case PAYLOAD_TYPE_LOSSLESS_COMPRESSED: result->payloadType = PAYLOAD_TYPE_IMAGE; break;
    case PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED: result->payloadType = PAYLOAD_TYPE_EXTENDED_CHUNK; break;
    default: result->payloadType = source.payloadType; break;
    }
    static_cast<internal::FrameOrigin&>(*result) = source;
    result->bufferSize = result->imageSize = result->validPayloadSize = size;
    result->colorProcessing = source.colorProcessing;
    return result;
}

// Moves a finished result into an existing image object, so the pixels change owner without being
// copied. Afterwards the result no longer has a buffer and must not be used as an image.
void WriteResult(Image& destination, internal::ImageState& result)
{
    // Releasing first lets the destination give up what it held before its state is overwritten.
    // The result must not depend on that old buffer; those made by ConvertImage and
    // DecompressImage own theirs.
    destination.Release();
    internal::ImageState& target = destination.State();
    static_cast<internal::ImageDescription&>(target) = std::move(result);
    target.ownedData = std::move(result.ownedData);
    // Points data at the buffer that the target now owns, so the two members agree whatever the
    // description assignment left there.
    target.data = target.ownedData.get();
    // Clears the mark of an earlier release; ConvertImage and DecompressImage refuse an image that
    // still carries it.
    target.released.store(false);
    result.data = nullptr;
}

// Returns the concrete Image behind the pointer. Another implementation of the interface fails the
// dynamic_cast and is refused, because WriteResult needs access to the internal state. The
// operation name only prefixes the error text.
Image& CheckedDestination(const ImagePtr& destination, const char* operation)
{
    if (!destination)
        Fail(CORVEX_ERR_INVALID_PARAMETER, std::string(operation) + ": the destination image pointer is null.");
    auto* image = dynamic_cast<Image*>(destination.get());
    if (image == nullptr)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             std::string(operation) + ": the destination must be an image made by the library.");
    return *image;
}

// The destination is checked before the other overload runs, so a bad pointer throws while the
// result still owns its pixels.
void WriteResult(const ImagePtr& destination, internal::ImageState& result, const char* operation)
{
    WriteResult(CheckedDestination(destination, operation), result);
}

}  // namespace Corvex::internal
