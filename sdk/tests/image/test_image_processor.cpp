// ImageProcessor: its own settings, conversion of images and image lists, gamma.

#include "ImageTestSupport.h"

#include "Corvex/Exception.h"
#include "Corvex/ImageProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvex;
using Corvex::testing::Bytes;
using Corvex::testing::MakeImage;
using Corvex::testing::Pixels;

namespace
{

// Checks ImageProcessor through its results and its error codes. Settings are compared with the
// library-wide defaults on Image, conversions with Image::Convert or literal pixels, and gamma
// with the power law computed here. ErrorOf turns a thrown Exception into its code and returns
// success when nothing is thrown, so a refusal that fails to happen shows up as a mismatch; other
// exception types pass through and fail the test.
Error ErrorOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const Exception& e)
    {
        return e.GetError();
    }
    return CORVEX_ERR_SUCCESS;
}

TEST(ImageProcessor, SettingsArePerProcessorAndCopied)
{
    // Taken before any setter runs, to show later that changing one processor reaches neither
    // another one nor the library-wide default.
    const auto before = Image::GetDefaultColorProcessing();
    ImageProcessor a;
    ImageProcessor b;
    EXPECT_EQ(a.GetColorProcessing(), Image::GetDefaultColorProcessing());
    EXPECT_EQ(a.GetNumDecompressionThreads(), Image::GetNumDecompressionThreads());
    a.SetColorProcessing(RIGOROUS);
    a.SetNumDecompressionThreads(3);
    EXPECT_EQ(b.GetColorProcessing(), before);
    EXPECT_EQ(Image::GetDefaultColorProcessing(), before);
    // Copied after the setters, so the copy has to carry the changed values and not the defaults.
    ImageProcessor copy(a);
    EXPECT_EQ(copy.GetColorProcessing(), RIGOROUS);
    EXPECT_EQ(copy.GetNumDecompressionThreads(), 3u);
    EXPECT_EQ(ErrorOf([&] { a.SetNumDecompressionThreads(0); }), CORVEX_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ErrorOf([&] { a.SetColorProcessing(static_cast<ColorProcessingAlgorithm>(42)); }),
              CORVEX_ERR_INVALID_PARAMETER);
}

TEST(ImageProcessor, ConvertsWithItsOwnAlgorithm)
{
    std::vector<uint8_t> raw(16 * 12);
    // Since 29 is odd, the 192 products stay distinct modulo 256; index 9, for example, gives 261
    // and so 5. An algorithm that picks other neighbours therefore yields other colours.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(i * 29);
    const ImagePtr bayer = MakeImage(16, 12, PixelFormat_BayerRG8, raw);
    ImageProcessor processor;
    processor.SetColorProcessing(NEAREST_NEIGHBOR);
    const ImagePtr converted = processor.Convert(bayer, PixelFormat_RGB8);
    EXPECT_EQ(Bytes(converted), Bytes(bayer->Convert(PixelFormat_RGB8, NEAREST_NEIGHBOR)));
    EXPECT_EQ(converted->GetColorProcessing(), NEAREST_NEIGHBOR);
    // DEFAULT defers to the library-wide setting, and the converted image has to report that
    // algorithm.
    processor.SetColorProcessing(DEFAULT);
    EXPECT_EQ(processor.Convert(bayer, PixelFormat_RGB8)->GetColorProcessing(), Image::GetDefaultColorProcessing());

    // Into a destination image: the image the pointer holds changes; an empty pointer gets a new image.
    ImagePtr destination = MakeImage(1, 1, PixelFormat_Mono8, std::vector<uint8_t>{0});
    // Shares the image with destination, so a width of 16 seen through it shows that the image
    // itself was changed, not just the pointer.
    ImagePtr alias = destination;
    processor.Convert(bayer, destination, PixelFormat_Mono8);
    EXPECT_EQ(alias->GetWidth(), 16u);
    ImagePtr empty;
    processor.Convert(bayer, empty, PixelFormat_BGR8);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetPixelFormat(), PixelFormat_BGR8);
    EXPECT_EQ(ErrorOf([&] { processor.Convert(ImagePtr(), PixelFormat_RGB8); }), CORVEX_ERR_INVALID_PARAMETER);
}

TEST(ImageProcessor, ConvertsTheFirstImageOfAList)
{
    ImageList list;
    ImageProcessor processor;
    EXPECT_EQ(ErrorOf([&] { processor.Convert(list, PixelFormat_RGB8); }), CORVEX_ERR_INVALID_PARAMETER);
    list.Add(MakeImage(2, 1, PixelFormat_Mono8, std::vector<uint8_t>{5, 6}));
    list.Add(MakeImage(2, 1, PixelFormat_Mono8, std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(Bytes(processor.Convert(list, PixelFormat_RGB8)), (std::vector<uint8_t>{5, 5, 5, 6, 6, 6}));
    ImagePtr destination;
    processor.Convert(list, destination, PixelFormat_Mono16);
    // Widening from 8 to 16 bits multiplies by 257, which maps 255 to 65535 exactly; 5 becomes
    // 1285.
    EXPECT_EQ(Pixels<uint16_t>(destination), (std::vector<uint16_t>{5 * 257, 6 * 257}));
}

TEST(ImageProcessor, GammaCurveAndItsInverse)
{
    const std::vector<uint8_t> ramp = {0, 64, 128, 255};
    const ImagePtr image = MakeImage(4, 1, PixelFormat_Mono8, ramp);
    ImageProcessor processor;
    // The curve on the 0 to 255 scale. Gamma 2.2 uses the exponent 1 / 2.2 and lifts 64 to 136;
    // the inverse uses 2.2 and lowers 64 to 12. The ends 0 and 255 stay put either way.
    auto expected = [&](double exponent) {
        std::vector<uint8_t> out;
        for (auto v : ramp)
            out.push_back(static_cast<uint8_t>(std::lround(255 * std::pow(v / 255.0, exponent))));
        return out;
    };
    EXPECT_EQ(Bytes(processor.ApplyGamma(image, 2.2f)), expected(1 / 2.2));
    EXPECT_EQ(Bytes(processor.ApplyGamma(image, 2.2f, true)), expected(2.2));
    EXPECT_EQ(Bytes(processor.ApplyGamma(image, 1.0f)), ramp);
    // 16-bit RGBa: alpha untouched.
    const std::vector<uint16_t> rgba = {1000, 30000, 65535, 1234};
    // Gamma 0.5 means an exponent of 2, so 1000 falls to 15 on the 16-bit scale. Alpha at 1234
    // would change visibly if the curve reached it.
    auto gamma16 = Pixels<uint16_t>(processor.ApplyGamma(MakeImage(1, 1, PixelFormat_RGBa16, rgba), 0.5f));
    EXPECT_EQ(gamma16[0], std::lround(65535 * std::pow(1000 / 65535.0, 2.0)));
    EXPECT_EQ(gamma16[2], 65535);
    EXPECT_EQ(gamma16[3], 1234);
    // Destination form.
    ImagePtr destination = MakeImage(1, 1, PixelFormat_Mono8, std::vector<uint8_t>{0});
    processor.ApplyGamma(image, destination, 2.2f);
    EXPECT_EQ(Bytes(destination), expected(1 / 2.2));
    // Refusals: nonsense gamma, packed pixels.
    EXPECT_EQ(ErrorOf([&] { processor.ApplyGamma(image, 0.0f); }), CORVEX_ERR_INVALID_PARAMETER);
    // NaN fails every ordered comparison, so a check like gamma <= 0 alone would let it through.
    EXPECT_EQ(ErrorOf([&] { processor.ApplyGamma(image, NAN); }), CORVEX_ERR_INVALID_PARAMETER);
    // Two pixels of 12 bits fill exactly 3 bytes.
    const ImagePtr packed = MakeImage(2, 1, PixelFormat_Mono12p, std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(ErrorOf([&] { processor.ApplyGamma(packed, 2.2f); }), CORVEX_ERR_IM_NOT_SUPPORTED);
}

}  // namespace
