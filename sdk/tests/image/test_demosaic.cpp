// Demosaicing quality: a known colour scene is mosaicked, demosaicked and
// compared with the truth. The figures order the algorithms as their designs
// promise, for every filter phase and sample depth. Bilinear is also held to
// its pixel-by-pixel definition on random mosaics, fast paths included.

#include "ImageTestSupport.h"

#include "image/convert/Demosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <type_traits>

using namespace Corvex;
using namespace Corvex::internal;
using Corvex::testing::MakeImage;
using Corvex::testing::Pixels;

namespace
{

// Samples a synthetic RGB scene through a Bayer pattern, rebuilds the colours and measures how far
// they land from the scene. ColorAt settles which channel a pixel keeps, and both sides rest on
// it: DemosaicPsnr uses it to make mosaics, BilinearByDefinition to interpolate them. The quality
// tests go through Image::Convert and judge a PSNR, so their bounds are margins in dB; the
// exactness test calls Demosaic directly on random data and wants equal samples. The side of 256
// fixes the scene's detail in pixels, so changing it moves the figures that the bounds are
// compared with.
constexpr size_t kSize = 256;

// A smooth colour field modulated by luminance structure: a slanted step
// edge, a dark disc, diagonal stripes and a zone plate of rising frequency.
// Values in [0, 1]. The Python comparison with other implementations uses the
// same scene.
std::vector<double> Scene(size_t w, size_t h)
{
    // Interleaved RGB, row by row: channel c of pixel (x, y) is at (y * w + x) * 3 + c. The colour
    // factors are positive and reach at most 0.75 while lum stays at or below 1, so no value needs
    // clipping.
    std::vector<double> rgb(w * h * 3);
    const auto n = static_cast<double>(w);
    for (size_t yi = 0; yi < h; ++yi)
        for (size_t xi = 0; xi < w; ++xi)
        {
            const double x = static_cast<double>(xi) / n, y = static_cast<double>(yi) / static_cast<double>(h);
            // The order of the conditions below matters: the disc replaces the step's 0.45, the
            // stripes halve whatever lum is by then, and the zone plate replaces it outright.
            double lum = 1.0;
            if (x + 0.3 * y > 0.9)
                lum = 0.45;
            if ((x - 0.3) * (x - 0.3) + (y - 0.3) * (y - 0.3) < 0.03)
                lum = 0.3;
            // With w equal to h, (x + y) * n is column plus row, so a stripe is 5 pixels wide
            // along a row: sums 200 to 204 give 40, even and dark, and 205 to 209 give 41, left
            // bright.
            if (y > 0.65 && x < 0.5 && static_cast<int>((x + y) * n / 5) % 2 == 0)
                lum *= 0.5;
            if (y > 0.65 && x >= 0.5)
            {
                const double r2 = (x - 0.75) * (x - 0.75) + (y - 0.82) * (y - 0.82);
                // The pattern has 2 * r / 3 cycles per pixel at distance r from its centre, about
                // 0.2 in the farthest corner where r is 0.31. That is close to the limit of 0.25
                // for red and blue, whose samples lie two pixels apart. lum swings between 0.25
                // and 0.95.
                lum = 0.6 + 0.35 * std::cos(2 * std::numbers::pi * r2 * n / 3);
            }
            double* p = &rgb[(yi * w + xi) * 3];
            p[0] = (0.25 + 0.5 * x) * lum;
            p[1] = (0.3 + 0.45 * y) * lum;
            p[2] = (0.75 - 0.5 * x * y) * lum;
        }
    return rgb;
}

int ColorAt(PixelColorFilterEnums cfa, size_t x, size_t y)
{
    // Column and row parity of the red samples; blue sits where both parities differ, green where
    // just one does. For BayerGR, rx is 1 and ry 0, so (0, 0) is green, (1, 0) red and (0, 1)
    // blue. BayerRG takes the default. The result doubles as the channel's offset in an RGB
    // triple.
    int rx = 0, ry = 0;
    switch (cfa)
    {
    case PixelColorFilter_BayerGR: rx = 1; break;
    case PixelColorFilter_BayerGB: ry = 1; break;
    case PixelColorFilter_BayerBG: rx = ry = 1; break;
    default: break;
    }
    const bool xr = static_cast<int>(x & 1) == rx, yr = static_cast<int>(y & 1) == ry;
    return xr && yr ? 0 : (!xr && !yr ? 2 : 1);
}

PixelFormatEnums BayerFormat(PixelColorFilterEnums cfa, unsigned bits)
{
    static const std::map<std::pair<int, unsigned>, PixelFormatEnums> formats = {
        {{PixelColorFilter_BayerRG, 8}, PixelFormat_BayerRG8},
        {{PixelColorFilter_BayerGR, 8}, PixelFormat_BayerGR8},
        {{PixelColorFilter_BayerGB, 8}, PixelFormat_BayerGB8},
        {{PixelColorFilter_BayerBG, 8}, PixelFormat_BayerBG8},
        {{PixelColorFilter_BayerRG, 12}, PixelFormat_BayerRG12},
        {{PixelColorFilter_BayerGR, 12}, PixelFormat_BayerGR12},
        {{PixelColorFilter_BayerGB, 12}, PixelFormat_BayerGB12},
        {{PixelColorFilter_BayerBG, 12}, PixelFormat_BayerBG12},
        {{PixelColorFilter_BayerRG, 16}, PixelFormat_BayerRG16},
    };
    // at() throws for a pair that is not in the table, such as BayerGR with 16 bits, so a test of
    // a new combination needs its entry first.
    return formats.at({cfa, bits});
}

// PSNR in dB of a demosaicked scene against the truth, 8 pixels of border excluded.
double DemosaicPsnr(PixelColorFilterEnums cfa, unsigned bits, ColorProcessingAlgorithm algorithm,
                    PixelFormatEnums packedAs = UNKNOWN_PIXELFORMAT)
{
    const auto truth = Scene(kSize, kSize);
    // Full scale of the sample depth: 255, 4095 or 65535. Samples of 12 bits occupy the low bits
    // of their 16-bit words, so a truth of 0.5 is stored as 2048.
    const double max = static_cast<double>((1u << bits) - 1);
    std::vector<uint16_t> mosaic(kSize * kSize);
    for (size_t y = 0; y < kSize; ++y)
        for (size_t x = 0; x < kSize; ++x)
            mosaic[y * kSize + x] =
                static_cast<uint16_t>(std::lround(truth[(y * kSize + x) * 3 + ColorAt(cfa, x, y)] * max));
    ImagePtr image;
    if (bits == 8)
    {
        // Values are at most 255 at this depth, so narrowing them loses nothing.
        std::vector<uint8_t> bytes(mosaic.begin(), mosaic.end());
        image = MakeImage(kSize, kSize, BayerFormat(cfa, 8), bytes);
    }
    else
    {
        image = MakeImage(kSize, kSize, BayerFormat(cfa, bits), mosaic);
    }
    // Repacking comes before demosaicing, so the demosaic starts from the packed form. Going from
    // 12 bits to a 10-bit format also cuts 4096 levels to 1024, which the caller's tolerance has
    // to absorb.
    if (packedAs != UNKNOWN_PIXELFORMAT)
        image = image->Convert(packedAs);
    // RGB16 is requested whatever the mosaic's depth, so one division by 65535 brings all results
    // back to the scale of the truth.
    const auto out = Pixels<uint16_t>(image->Convert(PixelFormat_RGB16, algorithm));
    double sum = 0;
    size_t n = 0;
    constexpr size_t border = 8;
    for (size_t y = border; y < kSize - border; ++y)
        for (size_t x = border; x < kSize - border; ++x)
            for (size_t c = 0; c < 3; ++c)
            {
                const double d = out[(y * kSize + x) * 3 + c] / 65535.0 - truth[(y * kSize + x) * 3 + c];
                sum += d * d;
                ++n;
            }
    // The peak is 1, so a mean squared error of 0.001 gives 30 dB. The mean covers 240 * 240 * 3 =
    // 172800 samples, and a perfect match would give infinity.
    return 10 * std::log10(1.0 / (sum / static_cast<double>(n)));
}

TEST(DemosaicQuality, AlgorithmsRankAsDesigned)
{
    // Indexing the map with an algorithm that was not run would insert 0 dB instead of failing, so
    // each one compared below must also be in the loop's list.
    std::map<ColorProcessingAlgorithm, double> psnr;
    for (auto algorithm : {NEAREST_NEIGHBOR, NEAREST_NEIGHBOR_AVG, BILINEAR, EDGE_SENSING, HQ_LINEAR, IPP,
                           DIRECTIONAL_FILTER, RIGOROUS, WEIGHTED_DIRECTIONAL_FILTER})
    {
        psnr[algorithm] = DemosaicPsnr(PixelColorFilter_BayerRG, 8, algorithm);
        std::printf("  algorithm %2d: %6.2f dB\n", algorithm, psnr[algorithm]);
    }
    EXPECT_LT(psnr[NEAREST_NEIGHBOR], psnr[BILINEAR]);
    EXPECT_LT(psnr[NEAREST_NEIGHBOR_AVG], psnr[BILINEAR]);
    EXPECT_LT(psnr[BILINEAR], psnr[EDGE_SENSING]);
    EXPECT_GT(psnr[BILINEAR], 27.0);
    // A lead of 2 dB means that bilinear's mean squared error is at least about 1.58 times as
    // large.
    for (auto better : {HQ_LINEAR, IPP, DIRECTIONAL_FILTER, RIGOROUS, WEIGHTED_DIRECTIONAL_FILTER})
        EXPECT_GT(psnr[better], psnr[BILINEAR] + 2.0) << better;
}

TEST(DemosaicQuality, EveryFilterPhaseAndDepthMatches)
{
    // The scene is not symmetric, so the four phases give slightly different
    // figures; a phase mix-up costs many dB.
    for (auto algorithm :
         {NEAREST_NEIGHBOR, BILINEAR, HQ_LINEAR, DIRECTIONAL_FILTER, RIGOROUS, WEIGHTED_DIRECTIONAL_FILTER})
    {
        // The 8-bit BayerRG figure is the yardstick for the other phases, depths and packings. The
        // tolerance of 1.5 dB allows the squared error to differ by a factor of about 1.4 either
        // way.
        const double reference = DemosaicPsnr(PixelColorFilter_BayerRG, 8, algorithm);
        for (auto cfa : {PixelColorFilter_BayerGR, PixelColorFilter_BayerGB, PixelColorFilter_BayerBG})
            EXPECT_NEAR(DemosaicPsnr(cfa, 8, algorithm), reference, 1.5) << algorithm << " cfa " << cfa;
        EXPECT_NEAR(DemosaicPsnr(PixelColorFilter_BayerRG, 12, algorithm), reference, 1.5) << algorithm;
        EXPECT_NEAR(DemosaicPsnr(PixelColorFilter_BayerRG, 16, algorithm), reference, 1.5) << algorithm;
        // Packed mosaics demosaic as their unpacked twins.
        EXPECT_NEAR(DemosaicPsnr(PixelColorFilter_BayerRG, 12, algorithm, PixelFormat_BayerRG12p), reference, 1.5);
        EXPECT_NEAR(DemosaicPsnr(PixelColorFilter_BayerRG, 12, algorithm, PixelFormat_BayerRG10Packed), reference, 1.5);
    }
}

TEST(DemosaicQuality, FlatFieldStaysFlatAtTheBorders)
{
    // A uniform grey must come out uniform everywhere, edges included.
    for (auto algorithm : {NEAREST_NEIGHBOR, NEAREST_NEIGHBOR_AVG, BILINEAR, EDGE_SENSING, HQ_LINEAR,
                           DIRECTIONAL_FILTER, RIGOROUS, WEIGHTED_DIRECTIONAL_FILTER})
        for (size_t w : {2u, 3u, 5u, 17u})
        {
            // At width 2 both columns are borders, so an interpolation has to cope with neighbours
            // missing on either side of a row. Weights that do not sum to one there would move the
            // result away from 77.
            const std::vector<uint8_t> flat(w * 7, 77);
            const auto out = Corvex::testing::Bytes(
                MakeImage(w, 7, PixelFormat_BayerBG8, flat)->Convert(PixelFormat_RGB8, algorithm));
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], 77) << algorithm << " width " << w << " at " << i;
        }
}

// Bilinear by its definition, one pixel at a time with mirrored borders: the
// mean (rounded half up) of the nearest samples of each missing colour.
template <class T>
std::vector<T> BilinearByDefinition(const std::vector<T>& mosaic, size_t w, size_t h, PixelColorFilterEnums cfa)
{
    // Mirrors around the edge sample without repeating it: -1 becomes 1, and n becomes n - 2. Both
    // steps keep the parity, so a mirrored sample has the colour the position outside would have
    // had. It needs n of at least 2, since with n = 1 the index -1 would map to 1, past the end.
    auto reflect = [](ptrdiff_t i, size_t n) {
        const auto last = static_cast<ptrdiff_t>(n) - 1;
        return static_cast<size_t>(i < 0 ? -i : (i > last ? 2 * last - i : i));
    };
    // Returning unsigned gives the sums below room: four 16-bit samples plus 2 reach 262142, which
    // would not fit in T.
    auto at = [&](ptrdiff_t x, ptrdiff_t y) -> unsigned { return mosaic[reflect(y, h) * w + reflect(x, w)]; };
    std::vector<T> rgb(w * h * 3);
    for (size_t yi = 0; yi < h; ++yi)
        for (size_t xi = 0; xi < w; ++xi)
        {
            const auto x = static_cast<ptrdiff_t>(xi), y = static_cast<ptrdiff_t>(yi);
            const int color = ColorAt(cfa, xi, yi);
            T* out = &rgb[(yi * w + xi) * 3];
            out[color] = static_cast<T>(at(x, y));
            // Adding half the divisor before dividing rounds half up: neighbours summing to 6 have
            // the mean 1.5, and (6 + 2) / 4 gives 2.
            const auto cross = static_cast<T>((at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4);
            const auto diag =
                static_cast<T>((at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1) + 2) / 4);
            const auto horiz = static_cast<T>((at(x - 1, y) + at(x + 1, y) + 1) / 2);
            const auto vert = static_cast<T>((at(x, y - 1) + at(x, y + 1) + 1) / 2);
            if (color == 1)
            {
                // The left and right neighbours have the colour of the row's chroma samples.
                const int rowChroma = ColorAt(cfa, xi ^ 1, yi);
                // rowChroma is 0 or 2, so 2 - rowChroma is the other chroma, found above and
                // below. In the last column of an odd width xi ^ 1 lies one past the row, which
                // works because ColorAt looks at parity alone.
                out[rowChroma] = horiz;
                out[2 - rowChroma] = vert;
            }
            else
            {
                // At a red or blue pixel the four edge neighbours are green, and the four diagonal
                // ones carry the opposite chroma.
                out[1] = cross;
                out[2 - color] = diag;
            }
        }
    return rgb;
}

// Nearest neighbour by its definition: every pixel of a 2x2 cell takes the
// cell's red and blue samples and the green of its own row, or with averaging
// the mean (rounded half up) of the cell's two greens; mirrored past the edges.
template <class T>
std::vector<T> NearestByDefinition(const std::vector<T>& mosaic, size_t w, size_t h, PixelColorFilterEnums cfa,
                                   bool averageGreen)
{
    auto reflect = [](size_t i, size_t n) { return i > n - 1 ? 2 * (n - 1) - i : i; };
    auto at = [&](size_t x, size_t y) -> unsigned { return mosaic[reflect(y, h) * w + reflect(x, w)]; };
    // The sample of a colour in the cell's row dy, at the cell's column offset that holds it.
    auto inCell = [&](size_t cx, size_t cy, size_t dy, int color) {
        for (size_t dx = 0; dx < 2; ++dx)
            if (ColorAt(cfa, dx, dy) == color)
                return at(cx + dx, cy + dy);
        return 0u;
    };
    std::vector<T> rgb(w * h * 3);
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
        {
            const size_t cx = x & ~size_t{1}, cy = y & ~size_t{1}, dy = y & 1;
            const size_t redRow = ColorAt(cfa, 0, 0) == 0 || ColorAt(cfa, 1, 0) == 0 ? 0 : 1;
            T* out = &rgb[(y * w + x) * 3];
            out[0] = static_cast<T>(inCell(cx, cy, redRow, 0));
            out[2] = static_cast<T>(inCell(cx, cy, 1 - redRow, 2));
            const unsigned own = inCell(cx, cy, dy, 1), other = inCell(cx, cy, 1 - dy, 1);
            out[1] = static_cast<T>(averageGreen ? (own + other + 1) / 2 : own);
        }
    return rgb;
}

TEST(DemosaicExactness, BilinearMatchesItsDefinitionOnRandomMosaics)
{
    // Widths around the fast path's 32-pixel steps and odd ones, every phase,
    // 8 and 16 bits, one and several threads, rows padded past the width.
    std::mt19937 random(20261215);
    for (size_t w : {2u, 3u, 31u, 33u, 34u, 35u, 64u, 65u, 66u, 67u, 97u, 130u, 1920u})
        for (auto cfa :
             {PixelColorFilter_BayerRG, PixelColorFilter_BayerGR, PixelColorFilter_BayerGB, PixelColorFilter_BayerBG})
        {
            // Heights run from 2 to 41; the lower limit is what the mirroring in
            // BilinearByDefinition needs.
            const size_t h = 2 + random() % 40;
            const size_t stride = w + random() % 7;
            // The padding is filled with random values too, so an implementation that read past
            // the width would show wrong colours.
            std::vector<uint8_t> mosaic8(stride * h);
            std::vector<uint16_t> mosaic16(stride * h);
            for (size_t i = 0; i < mosaic8.size(); ++i)
            {
                mosaic8[i] = static_cast<uint8_t>(random());
                mosaic16[i] = static_cast<uint16_t>(random());
            }
            // Drops the padding, because BilinearByDefinition takes rows that follow each other
            // directly. It is generic so that both sample types share it.
            auto tight = [&](const auto& padded) {
                std::remove_cvref_t<decltype(padded)> rows(w * h);
                for (size_t y = 0; y < h; ++y)
                    std::copy_n(padded.begin() + static_cast<ptrdiff_t>(y * stride), w,
                                rows.begin() + static_cast<ptrdiff_t>(y * w));
                return rows;
            };
            const auto expected8 = BilinearByDefinition(tight(mosaic8), w, h, cfa);
            const auto expected16 = BilinearByDefinition(tight(mosaic16), w, h, cfa);
            for (unsigned threads : {1u, 2u, 5u})
            {
                SCOPED_TRACE(::testing::Message()
                             << "width " << w << " height " << h << " cfa " << cfa << " threads " << threads);
                std::vector<uint8_t> out8(w * h * 3);
                // Both strides count samples, not bytes, which is why the 16-bit call below passes
                // the same numbers. Five threads can exceed the number of rows.
                Demosaic(mosaic8.data(), stride, w, h, cfa, 255, BILINEAR, out8.data(), w * 3, threads);
                EXPECT_EQ(out8, expected8);
                std::vector<uint16_t> out16(w * h * 3);
                Demosaic(mosaic16.data(), stride, w, h, cfa, 65535, BILINEAR, out16.data(), w * 3, threads);
                EXPECT_EQ(out16, expected16);
            }
        }
}

TEST(DemosaicExactness, NearestNeighbourMatchesItsDefinitionOnRandomMosaics)
{
    // Even and odd widths and heights (a half-cut last cell mirrors), every phase, padded rows.
    std::mt19937 random(20270103);
    for (size_t w : {2u, 3u, 5u, 16u, 33u, 640u})
        for (auto cfa :
             {PixelColorFilter_BayerRG, PixelColorFilter_BayerGR, PixelColorFilter_BayerGB, PixelColorFilter_BayerBG})
            for (bool average : {false, true})
            {
                const size_t h = 2 + random() % 9;
                const size_t stride = w + random() % 5;
                std::vector<uint16_t> padded(stride * h), tight(w * h);
                for (size_t i = 0; i < padded.size(); ++i)
                    padded[i] = static_cast<uint16_t>(random());
                for (size_t y = 0; y < h; ++y)
                    std::copy_n(padded.begin() + static_cast<ptrdiff_t>(y * stride), w,
                                tight.begin() + static_cast<ptrdiff_t>(y * w));
                SCOPED_TRACE(::testing::Message()
                             << "width " << w << " height " << h << " cfa " << cfa << " average " << average);
                std::vector<uint16_t> out(w * h * 3);
                Demosaic(padded.data(), stride, w, h, cfa, 65535, average ? NEAREST_NEIGHBOR_AVG : NEAREST_NEIGHBOR,
                         out.data(), w * 3, 2);
                EXPECT_EQ(out, NearestByDefinition(tight, w, h, cfa, average));
            }
}

}  // namespace
