// Scaling and normalisation checked against reference loops.

#include "Corvex/ImageUtility.h"

#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Corvex;
using utility_test::Components;
using utility_test::EmptyImage;
using utility_test::ErrorOf;
using utility_test::MakeImage;
using utility_test::Pattern;

// Runs each case through both forms of CreateScaled, the one that returns an image and the one
// that fills a destination, and compares them with one reference built pixel by pixel from the
// same source values. The size checks come first because that reference is built for the expected
// size.
TEST(ImageScaling, NearestNeighbourPicksTheSourcePixelUnderEachOutputCentre)
{
    struct Case
    {
        PixelFormatEnums format;
        size_t bytes, channels;
        size_t width, height;
        double factor;
        size_t expectedWidth, expectedHeight;
    };
    // The sizes fix the rounding rule: 5 x 3 at 1.5 gives 7.5 x 4.5 and must become 8 x 5, while 7
    // x 5 at 0.3 gives 2.1 x 1.5 and must become 2 x 2, so halves go up and 2.1 goes down. The
    // last row shows the lower limit: 3 at 0.01 is 0.03, which would round to nothing, yet one
    // pixel must remain.
    const Case cases[] = {
        {PixelFormat_Mono8, 1, 1, 6, 4, 2.0, 12, 8}, {PixelFormat_Mono8, 1, 1, 6, 4, 0.5, 3, 2},
        {PixelFormat_Mono16, 2, 1, 5, 3, 1.5, 8, 5}, {PixelFormat_RGB8, 1, 3, 4, 4, 0.75, 3, 3},
        {PixelFormat_BGRa8, 1, 4, 3, 2, 3.0, 9, 6},  {PixelFormat_RGB16, 2, 3, 7, 5, 0.3, 2, 2},
        {PixelFormat_Mono8, 1, 1, 3, 3, 0.01, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.format << " x" << c.factor);
        // The source holds one value per channel, not per pixel, so an RGB case needs three times
        // as many values as it has pixels.
        const auto source = Pattern(c.width * c.height * c.channels, c.bytes == 1 ? 255 : 65535);
        ImagePtr image = MakeImage(c.width, c.height, c.format, source, c.bytes);
        ImagePtr scaled = ImageUtility::CreateScaled(image, ImageUtility::NEAREST_NEIGHBOR, c.factor);
        // A wrong size ends the test here, since the reference below would then describe a
        // different image.
        ASSERT_EQ(scaled->GetWidth(), c.expectedWidth);
        ASSERT_EQ(scaled->GetHeight(), c.expectedHeight);
        EXPECT_EQ(scaled->GetPixelFormat(), c.format);
        EXPECT_EQ(scaled->GetFrameID(), image->GetFrameID());
        std::vector<uint32_t> expected;
        for (size_t y = 0; y < c.expectedHeight; ++y)
            for (size_t x = 0; x < c.expectedWidth; ++x)
            {
                // The source pixel whose area holds the output pixel's centre.
                const size_t sx = static_cast<size_t>(std::floor((x + 0.5) * c.width / c.expectedWidth));
                // The ratio comes from the real output size, not from the factor, because rounding
                // the size makes the two differ. With 3 rows scaled by 1.5 to 5, the last row
                // gives 4.5 * 3 / 5 = 2.7, so source row 2. Dividing 4.5 by the factor would give
                // 3, one past the last row.
                const size_t sy = static_cast<size_t>(std::floor((y + 0.5) * c.height / c.expectedHeight));
                // Channels are interleaved, so a pixel moves as a whole. In the 3-wide BGRa8 case,
                // channel 2 of pixel (1, 1) sits at (1 * 3 + 1) * 4 + 2 = 18.
                for (size_t k = 0; k < c.channels; ++k)
                    expected.push_back(source[(sy * c.width + sx) * c.channels + k]);
            }
        EXPECT_EQ(Components(scaled), expected);

        // The destination starts out empty, so the call has to give it its size and pixels before
        // the comparison can hold.
        ImagePtr destination = EmptyImage();
        ImageUtility::CreateScaled(image, destination, ImageUtility::NEAREST_NEIGHBOR, c.factor);
        EXPECT_EQ(Components(destination), expected);
    }
}

// Refusals fall into two groups: bad arguments give the invalid-parameter code, while a valid
// image in a format that cannot be scaled gives the not-supported code.
TEST(ImageScaling, BadArgumentsAreRefused)
{
    ImagePtr mono = MakeImage(4, 4, PixelFormat_Mono8, Pattern(16, 255), 1);
    // Left without an image on purpose; it serves as the null source in one row and the null
    // destination in another.
    ImagePtr null;
    struct Refusal
    {
        const char* what;
        // The lambdas hold references to the local images and run in the loop at the end, so those
        // images must stay alive and unchanged until then.
        std::function<void()> call;
        Error code;
    };
    // NaN has its own row because a test such as factor <= 0 is false for it, so a check for zero
    // and negative factors alone would let it through. The huge factor asks for 4 * 1e9 pixels per
    // side.
    const Refusal refusals[] = {
        {"zero factor", [&] { ImageUtility::CreateScaled(mono, ImageUtility::NEAREST_NEIGHBOR, 0.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"negative factor", [&] { ImageUtility::CreateScaled(mono, ImageUtility::NEAREST_NEIGHBOR, -2.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"NaN factor", [&] { ImageUtility::CreateScaled(mono, ImageUtility::NEAREST_NEIGHBOR, std::nan("")); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"huge factor", [&] { ImageUtility::CreateScaled(mono, ImageUtility::NEAREST_NEIGHBOR, 1e9); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown algorithm",
         [&] { ImageUtility::CreateScaled(mono, static_cast<ImageUtility::ImageScalingAlgorithm>(5), 2.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"null source", [&] { ImageUtility::CreateScaled(null, ImageUtility::NEAREST_NEIGHBOR, 2.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"null destination", [&] { ImageUtility::CreateScaled(mono, null, ImageUtility::NEAREST_NEIGHBOR, 2.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"Bayer source",
         [&] {
             ImageUtility::CreateScaled(MakeImage(2, 2, PixelFormat_BayerRG8, {1, 2, 3, 4}, 1),
                                        ImageUtility::NEAREST_NEIGHBOR, 2.0);
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"packed source",
         [&] {
             // Two 12-bit pixels pack into 24 bits, which is why a 2 x 1 image takes three
             // one-byte values here.
             ImageUtility::CreateScaled(MakeImage(2, 1, PixelFormat_Mono12p, {1, 2, 3}, 1),
                                        ImageUtility::NEAREST_NEIGHBOR, 2.0);
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's text
    // tells which one failed.
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf(r.call), r.code) << r.what;
}

namespace
{

// out = round(min + (v - lo) * (max - min) / (hi - lo)), clamped, as a plain loop.
std::vector<uint32_t> Stretch(const std::vector<uint32_t>& values, double lo, double hi, double min, double max)
{
    std::vector<uint32_t> out;
    for (uint32_t v : values)
    {
        // With lo 100, hi 3000 and bounds 0..255, the value 1550 maps to 1450 * 255 / 2900 =
        // 127.5, which rounds to 128. When hi equals lo the division would be by zero, so the
        // result is min instead.
        double mapped = hi > lo ? min + (v - lo) * (max - min) / (hi - lo) : min;
        // Clamping happens while the value is still a double, so a negative result could not reach
        // the cast to an unsigned type.
        out.push_back(static_cast<uint32_t>(std::clamp(std::round(mapped), min, max)));
    }
    return out;
}

}  // namespace

// Normalises one Mono12 image under each choice of source range and through several call forms:
// with and without bounds, with and without a format, and into a destination. The expected pixels
// come from Stretch in all of them.
TEST(ImageNormalization, EachSourceRangeMapsOntoTheRequestedBounds)
{
    // Mono12 values 100..3000: image range and absolute range (0..4095) differ at both ends.
    std::vector<uint32_t> values = Pattern(30, 2900);
    for (auto& v : values)
        v += 100;
    // Pins both ends, so the image range is exactly 100..3000 whatever the pattern happened to
    // contain.
    values[0] = 100;
    values[1] = 3000;
    ImagePtr source = MakeImage(6, 5, PixelFormat_Mono12, values, 2);
    struct Case
    {
        ImageUtility::SourceDataRange range;
        double lo, hi;
    };
    // The rows pair the two possible low ends with the two possible high ends. They give different
    // pixels: for Mono8 output the value 100 becomes 0 when the low end is 100, but 100 * 255 /
    // 4095 = 6.2, so 6, under the absolute range.
    const Case ranges[] = {
        {ImageUtility::IMAGE_DATA_RANGE, 100, 3000},
        {ImageUtility::ABSOLUTE_DATA_RANGE, 0, 4095},
        {ImageUtility::IMAGE_MIN_ABSOLUTE_MAX, 100, 4095},
        {ImageUtility::ABSOLUTE_MIN_IMAGE_MAX, 0, 3000},
    };
    for (const Case& c : ranges)
    {
        SCOPED_TRACE(::testing::Message() << "range " << c.range);
        // Without bounds the output fills the whole range of the requested format, 0..255 here.
        ImagePtr mono8 = ImageUtility::CreateNormalized(source, PixelFormat_Mono8, c.range);
        EXPECT_EQ(mono8->GetPixelFormat(), PixelFormat_Mono8);
        EXPECT_EQ(Components(mono8), Stretch(values, c.lo, c.hi, 0, 255));

        ImagePtr mono16 = ImageUtility::CreateNormalized(source, 1000.0, 2000.0, PixelFormat_Mono16, c.range);
        EXPECT_EQ(Components(mono16), Stretch(values, c.lo, c.hi, 1000, 2000));

        // With neither a format nor a destination, the result keeps the source's format.
        ImagePtr sameFormat = ImageUtility::CreateNormalized(source, 10.0, 20.0, c.range);
        EXPECT_EQ(sameFormat->GetPixelFormat(), PixelFormat_Mono12);
        EXPECT_EQ(Components(sameFormat), Stretch(values, c.lo, c.hi, 10, 20));

        // Destination forms: an empty destination takes the source's format, a formatted one keeps its own.
        ImagePtr destination = EmptyImage();
        ImageUtility::CreateNormalized(source, destination, c.range);
        EXPECT_EQ(destination->GetPixelFormat(), PixelFormat_Mono12);
        EXPECT_EQ(Components(destination), Stretch(values, c.lo, c.hi, 0, 4095));
        ImagePtr formatted = MakeImage(1, 1, PixelFormat_Mono8, {0}, 1);
        // The destination starts as a single pixel but is compared with thirty values, so the call
        // must resize it to the source while leaving its format alone.
        ImageUtility::CreateNormalized(source, formatted, 5.0, 250.0, c.range);
        EXPECT_EQ(formatted->GetPixelFormat(), PixelFormat_Mono8);
        EXPECT_EQ(Components(formatted), Stretch(values, c.lo, c.hi, 5, 250));
    }
    // The default range is the image's.
    EXPECT_EQ(Components(ImageUtility::CreateNormalized(source, PixelFormat_Mono8)),
              Stretch(values, 100, 3000, 0, 255));
}

// Colour channels share one source range: the lowest and highest of all six components, 10 and 60,
// set the scale. The value 20 therefore becomes 10 * 65535 / 50 = 13107. Stretching green on its
// own would send it to 0.
TEST(ImageNormalization, ColourAndFlatImages)
{
    const std::vector<uint32_t> rgb = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(Components(ImageUtility::CreateNormalized(MakeImage(2, 1, PixelFormat_RGB8, rgb, 1), PixelFormat_RGB16)),
              Stretch(rgb, 10, 60, 0, 65535));
    // One value everywhere: nothing to stretch, every pixel lands on min.
    EXPECT_EQ(Components(ImageUtility::CreateNormalized(MakeImage(2, 2, PixelFormat_Mono8, {7, 7, 7, 7}, 1), 3.0, 9.0)),
              (std::vector<uint32_t>{3, 3, 3, 3}));
}

TEST(ImageNormalization, BadArgumentsAreRefused)
{
    ImagePtr mono = MakeImage(2, 2, PixelFormat_Mono8, {1, 2, 3, 4}, 1);
    // Its format, not its size, is the reason for the refusal, as a destination is otherwise
    // resized.
    ImagePtr rgbDestination = MakeImage(1, 1, PixelFormat_RGB8, {0, 0, 0}, 1);
    struct Refusal
    {
        const char* what;
        std::function<void()> call;
        Error code;
    };
    // Bounds are checked against the output format: 256 is one more than Mono8 can hold, and -1 is
    // below what Mono16 can hold. A packed output format gives the not-supported code, unlike the
    // change from mono to RGB, which counts as a bad parameter.
    const Refusal refusals[] = {
        {"mono to RGB", [&] { ImageUtility::CreateNormalized(mono, PixelFormat_RGB8); }, CORVEX_ERR_INVALID_PARAMETER},
        {"RGB destination", [&] { ImageUtility::CreateNormalized(mono, rgbDestination); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"packed destination format", [&] { ImageUtility::CreateNormalized(mono, PixelFormat_Mono12p); },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"min above max", [&] { ImageUtility::CreateNormalized(mono, 200.0, 100.0); }, CORVEX_ERR_INVALID_PARAMETER},
        {"max beyond the format", [&] { ImageUtility::CreateNormalized(mono, 0.0, 256.0); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"negative min", [&] { ImageUtility::CreateNormalized(mono, -1.0, 10.0, PixelFormat_Mono16); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown range",
         [&] {
             ImageUtility::CreateNormalized(mono, PixelFormat_Mono8, static_cast<ImageUtility::SourceDataRange>(9));
         },
         CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf(r.call), r.code) << r.what;
}
