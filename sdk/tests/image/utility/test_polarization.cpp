// Polarisation products from hand-made super-pixels (90 45 / 135 0).

#include "Corvex/ImageUtility.h"

#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Corvex;
using utility_test::Components;
using utility_test::EmptyImage;
using utility_test::ErrorOf;
using utility_test::MakeImage;
using P = ImageUtilityPolarization;

namespace
{

// Braced lists follow this order, 0, 45, 90, 135, which is not the order of the pixels in a
// super-pixel. Doubles allow the intensities to be scaled without rounding first.
struct Angles
{
    double i0, i45, i90, i135;
};

// The documented products on intensities already scaled to 0..m.
double Expected(int product, const Angles& a, double m)
{
    // The four intensities hold the total light twice, hence the half. With inputs in 0..m, s0
    // reaches 2m, while s1 and s2 run from -m to m; the cases below bring each back to 0..m.
    const double s0 = (a.i0 + a.i45 + a.i90 + a.i135) / 2, s1 = a.i0 - a.i90, s2 = a.i45 - a.i135;
    // The product numbers are the positions in kProducts and kDestinationProducts, so the three
    // must keep the same order.
    switch (product)
    {
    case 0: {
        // atan2 covers -180..180 and the half angle -90..90; adding 180 to negatives gives 0..180.
        // Intensities {100, 0, 100, 200} give s1 = 0 and s2 = -200, so -45 becomes 135 degrees,
        // and 135 / 180 * 255 = 191.25.
        double degrees = std::atan2(s2, s1) / 2 * 180 / std::numbers::pi;
        degrees = degrees < 0 ? degrees + 180 : degrees;
        // An angle of 180 is the same direction as 0. It can appear when a tiny negative angle
        // plus 180 rounds up.
        return degrees >= 180 ? 0 : degrees / 180 * m;
    }
    // A black super-pixel would divide zero by zero, so it counts as unpolarised. The cap is
    // needed for intensities no real light gives: {255, 255, 0, 0} has s0 = 255 and a length of
    // about 360.6, a ratio of 1.41.
    case 1: return s0 == 0 ? 0 : std::min(1.0, std::hypot(s1, s2) / s0) * m;
    case 2: return s0 / 2;
    // S1 and S2 are signed, so they are shifted: -m becomes 0, zero becomes m / 2 and m stays m.
    case 3: return (s1 + m) / 2;
    default: return (s2 + m) / 2;
    }
}

using Maker = ImagePtr (*)(const ImagePtr&, ColorProcessingAlgorithm);
using DestinationMaker = void (*)(const ImagePtr&, ImagePtr&, ColorProcessingAlgorithm);
// The pointer types pick the right overload of each name. Calls through them carry no default
// argument, so the algorithm is passed explicitly.
const Maker kProducts[] = {&P::CreateAolp, &P::CreateDolp, &P::CreateStokesS0, &P::CreateStokesS1, &P::CreateStokesS2};
const DestinationMaker kDestinationProducts[] = {&P::CreateAolp, &P::CreateDolp, &P::CreateStokesS0, &P::CreateStokesS1,
                                                 &P::CreateStokesS2};

// A mono polarised image from super-pixels laid out as 90 45 / 135 0.
std::vector<uint32_t> Mosaic(const std::vector<Angles>& superPixels, size_t across)
{
    const size_t down = superPixels.size() / across;
    // superPixels must fill whole rows of the given width; a partial last row would be written
    // past the end of this vector.
    std::vector<uint32_t> raw(4 * superPixels.size());
    const size_t width = 2 * across;
    for (size_t i = 0; i < superPixels.size(); ++i)
    {
        // x and y are the top left pixel of the super-pixel. With across = 4, super-pixel 5 starts
        // at (2, 2) in rows of 8, so 90 goes to index 18, 45 to 19, 135 to 26 and 0 to 27.
        const size_t x = 2 * (i % across), y = 2 * (i / across);
        const Angles& a = superPixels[i];
        raw[y * width + x] = static_cast<uint32_t>(a.i90);
        raw[y * width + x + 1] = static_cast<uint32_t>(a.i45);
        raw[(y + 1) * width + x] = static_cast<uint32_t>(a.i135);
        raw[(y + 1) * width + x + 1] = static_cast<uint32_t>(a.i0);
    }
    (void)down;
    return raw;
}

// Packs values into a 10-bit little-endian bit stream per row.
std::vector<uint32_t> Pack10(const std::vector<uint32_t>& values, size_t width, size_t height)
{
    // Rounded up so that a new row begins on a byte boundary: 6 pixels are 60 bits and take 8
    // bytes.
    const size_t rowBytes = (width * 10 + 7) / 8;
    // Each element holds one byte of the stream, which is why the image is later made with one
    // byte per component.
    std::vector<uint32_t> bytes(rowBytes * height, 0);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            for (size_t bit = 0; bit < 10; ++bit)
                if (values[y * width + x] & (1u << bit))
                {
                    // The lowest bit goes first. Pixel 1 covers bits 10 to 19: its low six bits
                    // fill bits 2 to 7 of byte 1 and its high four the bottom of byte 2.
                    const size_t at = x * 10 + bit;
                    bytes[y * rowBytes + at / 8] |= 1u << (at % 8);
                }
    return bytes;
}

}  // namespace

TEST(Polarization, MonoProductsFollowTheStokesFormulas)
{
    // The first four are fully polarised at 0, 90, 45 and 135 degrees, then come an unpolarised, a
    // black, a physically impossible and an irregular one. The last has s1 = -80 and s2 = 207,
    // about 55.6 degrees, which scales to 79.
    const std::vector<Angles> superPixels = {
        {200, 100, 0, 100}, {0, 100, 200, 100}, {100, 200, 100, 0}, {100, 0, 100, 200},
        {50, 50, 50, 50},   {0, 0, 0, 0},       {255, 255, 0, 0},   {10, 240, 90, 33},
    };
    const std::vector<uint32_t> raw = Mosaic(superPixels, 4);
    ImagePtr image = MakeImage(8, 4, PixelFormat_Polarized8, raw, 1);
    for (int product = 0; product < 5; ++product)
    {
        SCOPED_TRACE(product);
        std::vector<uint32_t> expected;
        for (const Angles& a : superPixels)
            expected.push_back(static_cast<uint32_t>(std::clamp(std::round(Expected(product, a, 255)), 0.0, 255.0)));
        ImagePtr result = kProducts[product](image, DEFAULT);
        EXPECT_EQ(result->GetPixelFormat(), PixelFormat_Mono8);
        EXPECT_EQ(result->GetWidth(), 4u);
        EXPECT_EQ(result->GetHeight(), 2u);
        EXPECT_EQ(Components(result), expected);
        ImagePtr destination = EmptyImage();
        // A different algorithm than in the call above is passed on purpose to the comparison: a
        // mono source has no colour to process, so both must give the same pixels.
        kDestinationProducts[product](image, destination, NO_COLOR_PROCESSING);
        EXPECT_EQ(Components(destination), expected);
    }
    // Known angles: horizontal polarisation 0 degrees, vertical 90, diagonal 45 and 135.
    EXPECT_EQ(Components(P::CreateAolp(image)), (std::vector<uint32_t>{0, 128, 64, 191, 0, 0, 32, 79}));
    EXPECT_EQ(Components(P::CreateDolp(image))[0], 255u);  // fully polarised
    EXPECT_EQ(Components(P::CreateDolp(image))[4], 0u);    // unpolarised

    struct Quad
    {
        P::PolarizationQuadrant quadrant;
        // A pointer to member lets one loop read the intensity that belongs to each quadrant.
        double Angles::*angle;
    };
    const Quad quads[] = {{P::QUADRANT_I0, &Angles::i0},
                          {P::QUADRANT_I45, &Angles::i45},
                          {P::QUADRANT_I90, &Angles::i90},
                          {P::QUADRANT_I135, &Angles::i135}};
    // The glare-reduced value is the darkest of the four intensities in a super-pixel.
    std::vector<uint32_t> glare;
    for (const Angles& a : superPixels)
        glare.push_back(static_cast<uint32_t>(std::min({a.i0, a.i45, a.i90, a.i135})));
    EXPECT_EQ(Components(P::CreateGlareReduced(image)), glare);
    for (const Quad& q : quads)
    {
        std::vector<uint32_t> expected;
        for (const Angles& a : superPixels)
            expected.push_back(static_cast<uint32_t>(a.*q.angle));
        ImagePtr quadrant = P::ExtractPolarQuadrant(image, q.quadrant);
        EXPECT_EQ(quadrant->GetPixelFormat(), PixelFormat_Mono8);
        EXPECT_EQ(Components(quadrant), expected) << q.quadrant;
        ImagePtr destination = EmptyImage();
        P::ExtractPolarQuadrant(image, destination, q.quadrant);
        EXPECT_EQ(Components(destination), expected) << q.quadrant;
    }
}

TEST(Polarization, PackedAndWideSourcesKeepTheirRange)
{
    const std::vector<Angles> superPixels = {{1023, 512, 0, 511}, {3, 1000, 700, 9}, {0, 0, 0, 0}};
    const std::vector<uint32_t> values = Mosaic(superPixels, 3);
    ImagePtr packed = MakeImage(6, 2, PixelFormat_Polarized10p, Pack10(values, 6, 2), 1);
    ImagePtr quadrant = P::ExtractPolarQuadrant(packed, P::QUADRANT_I45);
    // Extraction only picks pixels, so the 10-bit values come out unscaled in a 10-bit format.
    EXPECT_EQ(quadrant->GetPixelFormat(), PixelFormat_Mono10);
    EXPECT_EQ(Components(quadrant), (std::vector<uint32_t>{512, 1000, 0}));
    EXPECT_EQ(P::CreateGlareReduced(packed)->GetPixelFormat(), PixelFormat_Mono10);
    // Products of sources wider than 8 bits are 16-bit, scaled to 0..65535.
    ImagePtr s0 = P::CreateStokesS0(packed);
    EXPECT_EQ(s0->GetPixelFormat(), PixelFormat_Mono16);
    std::vector<uint32_t> expected;
    for (const Angles& a : superPixels)
    {
        // Scaling comes before the formula, so rounding happens once, at the end. For {3, 1000,
        // 700, 9} half of S0 is the mean 428, and 428 * 65535 / 1023 = 27418.4 gives 27418.
        const double k = 65535.0 / 1023;
        expected.push_back(
            static_cast<uint32_t>(std::round(Expected(2, {a.i0 * k, a.i45 * k, a.i90 * k, a.i135 * k}, 65535))));
    }
    EXPECT_EQ(Components(s0), expected);

    // The same small numbers in a 16-bit format must not be stretched to the full range.
    ImagePtr wide = MakeImage(6, 2, PixelFormat_Polarized16, values, 2);
    EXPECT_EQ(Components(P::ExtractPolarQuadrant(wide, P::QUADRANT_I0)), (std::vector<uint32_t>{1023, 3, 0}));
}

TEST(Polarization, ColourSourcesGiveBayerQuadrantsAndDemosaicedProducts)
{
    // 4 x 4 super-pixels behind an RG Bayer pattern; every quadrant holds one value per colour.
    const double v[4][3] = {{200, 120, 40}, {150, 60, 20}, {0, 0, 0}, {50, 90, 30}};  // I0, I45, I90, I135
    std::vector<Angles> superPixels;
    for (size_t y = 0; y < 4; ++y)
        for (size_t x = 0; x < 4; ++x)
        {
            // The Bayer pattern repeats over super-pixels, not raw pixels: even column and row is
            // red, odd column and row is blue, the rest green. The four pixels of a super-pixel
            // thus share one colour.
            const int c = (x % 2 == 0 && y % 2 == 0) ? 0 : (x % 2 == 1 && y % 2 == 1) ? 2 : 1;
            superPixels.push_back({v[0][c], v[1][c], v[2][c], v[3][c]});
        }
    ImagePtr image = MakeImage(8, 8, PixelFormat_BayerRGPolarized8, Mosaic(superPixels, 4), 1);

    ImagePtr i0 = P::ExtractPolarQuadrant(image, P::QUADRANT_I0);
    EXPECT_EQ(i0->GetPixelFormat(), PixelFormat_BayerRG8);
    std::vector<uint32_t> expectedI0;
    for (const Angles& a : superPixels)
        expectedI0.push_back(static_cast<uint32_t>(a.i0));
    EXPECT_EQ(Components(i0), expectedI0);

    for (int product = 0; product < 5; ++product)
    {
        SCOPED_TRACE(product);
        // Without colour processing the products keep the Bayer pattern.
        ImagePtr raw = kProducts[product](image, NO_COLOR_PROCESSING);
        // One value is left per super-pixel, still behind its own colour filter, so the 8 x 8
        // source gives a 4 x 4 Bayer image.
        EXPECT_EQ(raw->GetPixelFormat(), PixelFormat_BayerRG8);
        std::vector<uint32_t> expectedRaw;
        for (const Angles& a : superPixels)
            expectedRaw.push_back(static_cast<uint32_t>(std::round(Expected(product, a, 255))));
        EXPECT_EQ(Components(raw), expectedRaw);
        // Demosaiced: uniform colour planes, so every pixel has the per-colour product.
        for (ColorProcessingAlgorithm algorithm : {DEFAULT, BILINEAR, HQ_LINEAR})
        {
            // Interpolating a constant plane returns the constant, so the three algorithms must
            // agree, at the borders too. For S0 each pixel is the mean per colour: 100, 67.5 and
            // 22.5, rounded to 100, 68 and 23.
            ImagePtr rgb = kProducts[product](image, algorithm);
            EXPECT_EQ(rgb->GetPixelFormat(), PixelFormat_RGB8);
            std::vector<uint32_t> expectedRgb;
            for (int pixel = 0; pixel < 16; ++pixel)
                for (int c = 0; c < 3; ++c)
                    expectedRgb.push_back(static_cast<uint32_t>(
                        std::round(Expected(product, {v[0][c], v[1][c], v[2][c], v[3][c]}, 255))));
            EXPECT_EQ(Components(rgb), expectedRgb) << algorithm;
        }
    }
    ImagePtr glare = P::CreateGlareReduced(image);
    // Called without an algorithm, a colour source gives a demosaiced result; 48 is 16 pixels of
    // three components.
    EXPECT_EQ(glare->GetPixelFormat(), PixelFormat_RGB8);
    EXPECT_EQ(Components(glare), std::vector<uint32_t>(48, 0));  // I90 is dark everywhere
}

TEST(Polarization, NonPolarisedOrBrokenInputsAreRefused)
{
    ImagePtr polarized = MakeImage(2, 2, PixelFormat_Polarized8, {1, 2, 3, 4}, 1);
    // The destination parameter is a non-const reference, so a null one has to be a named
    // variable.
    ImagePtr null;
    struct Refusal
    {
        const char* what;
        std::function<void()> call;
        Error code;
    };
    // A format without polarisation is reported as not supported. A single row has the right
    // format but cannot hold a 2 x 2 super-pixel, so it counts as an invalid parameter. The
    // unknown algorithm is refused even for a mono source, where valid algorithms make no
    // difference.
    const Refusal refusals[] = {
        {"mono source",
         [] {
             P::CreateAolp(MakeImage(2, 2, PixelFormat_Mono8, {1, 2, 3, 4}, 1));
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"Bayer source",
         [] {
             P::CreateGlareReduced(MakeImage(2, 2, PixelFormat_BayerRG8, {1, 2, 3, 4}, 1));
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"one row",
         [] {
             P::CreateDolp(MakeImage(4, 1, PixelFormat_Polarized8, {1, 2, 3, 4}, 1));
         },
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown quadrant", [&] { P::ExtractPolarQuadrant(polarized, static_cast<P::PolarizationQuadrant>(4)); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown algorithm", [&] { P::CreateAolp(polarized, static_cast<ColorProcessingAlgorithm>(11)); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"null source", [&] { P::CreateStokesS0(null); }, CORVEX_ERR_INVALID_PARAMETER},
        {"null destination", [&] { P::CreateStokesS1(polarized, null); }, CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf(r.call), r.code) << r.what;
}
