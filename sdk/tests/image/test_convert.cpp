// Image::Convert: every convertible format, the values it produces, the
// metadata it keeps and the pairs it refuses.

#include "ImageTestSupport.h"

#include "Corvex/Exception.h"
#include "image/convert/Pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Corvex;
using namespace Corvex::internal;
using Corvex::testing::Bytes;
using Corvex::testing::MakeImage;
using Corvex::testing::Pixels;

namespace
{

// Restores the process-wide settings a test changes.
class ConvertTest : public ::testing::Test
{
protected:
    // googletest builds a fresh fixture for each test, so the settings are read anew every time
    // and hold whatever was in force before the body ran.
    void SetUp() override
    {
        m_algorithm = Image::GetDefaultColorProcessing();
        m_threads = Image::GetNumDecompressionThreads();
    }
    // Also runs after a fatal assertion in the body, so a failing test does not leave its
    // algorithm or thread count to the next one.
    void TearDown() override
    {
        Image::SetDefaultColorProcessing(m_algorithm);
        Image::SetNumDecompressionThreads(m_threads);
    }

private:
    ColorProcessingAlgorithm m_algorithm{};
    unsigned m_threads = 1;
};

// Repeatable test bytes that jump between neighbours: 0, 37, 74 and so on, wrapping at 256. The
// shift adds 3 per block of 32, so index 32 gives 160 + 3 = 163, and index 256 gives 24 instead of
// starting over at 0. The seed moves the whole sequence.
std::vector<uint8_t> Ramp(size_t n, unsigned seed = 0)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 37 + seed * 11 + (i >> 5) * 3) & 0xFF);
    return v;
}

// Returns the whole exception, so that callers can check the message as well as the code. Here a
// missing exception is a failure in itself.
template <class Fn>
Exception Thrown(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const Exception& e)
    {
        return e;
    }
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs.
    // The success code returned next also fails the caller's comparison.
    ADD_FAILURE() << "no exception";
    return Exception(0, "", "", "", CORVEX_ERR_SUCCESS);
}

TEST_F(ConvertTest, ExactValuesOfCommonConversions)
{
    // Mono12p -> Mono16: full-range widening.
    const std::vector<uint8_t> mono12p = {0x23, 0x61, 0x45, 0xFF, 0xFF, 0xFF};
    // The first pixel is byte 0 plus the low half of byte 1, 0x123; the second is the high half of
    // byte 1 plus byte 2, 0x456. Widening repeats the top bits at the bottom: 0x123 becomes
    // 0x1231, and 0xFFF reaches 0xFFFF, which a plain shift would leave at 0xFFF0.
    EXPECT_EQ(Pixels<uint16_t>(MakeImage(4, 1, PixelFormat_Mono12p, mono12p)->Convert(PixelFormat_Mono16)),
              (std::vector<uint16_t>{0x1231, 0x4564, 0xFFFF, 0xFFFF}));
    // Mono8 -> colour: grey replicated, opaque alpha.
    const std::vector<uint8_t> mono = {0, 100, 255};
    EXPECT_EQ(Bytes(MakeImage(3, 1, PixelFormat_Mono8, mono)->Convert(PixelFormat_BGRa8)),
              (std::vector<uint8_t>{0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255}));
    // RGB8 -> BGR8 swaps, -> Mono8 takes BT.601 luma, -> RGB16 widens to the full range.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    auto src = MakeImage(4, 1, PixelFormat_RGB8, rgb);
    EXPECT_EQ(Bytes(src->Convert(PixelFormat_BGR8)),
              (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0, 30, 20, 10}));
    // The values fit integer weights 77, 150 and 29 over 256 with rounding. Pure red gives 77 *
    // 255 / 256 = 76.7, so 77, where 0.299 * 255 = 76.2 would round to 76. The last pixel gives
    // 4640 / 256 = 18.1, so 18.
    EXPECT_EQ(Bytes(src->Convert(PixelFormat_Mono8)), (std::vector<uint8_t>{77, 149, 29, 18}));
    EXPECT_EQ(Pixels<uint16_t>(src->Convert(PixelFormat_RGB16))[0], 0xFFFF);
    // Index 9 is the red value 10 of the fourth pixel. The factor 257 maps 255 exactly to 65535.
    EXPECT_EQ(Pixels<uint16_t>(src->Convert(PixelFormat_RGB16))[9], 10 * 257);
    // Adding 127, half the divisor, rounds to nearest: 40950 / 255 is 160.6 and becomes 161.
    EXPECT_EQ(Pixels<uint16_t>(src->Convert(PixelFormat_RGB12))[9], (10 * 4095 + 127) / 255);
    // Mono16 -> Mono8 keeps the high byte.
    const std::vector<uint16_t> mono16 = {0x1234, 0xFF00};
    EXPECT_EQ(Bytes(MakeImage(2, 1, PixelFormat_Mono16, mono16)->Convert(PixelFormat_Mono8)),
              (std::vector<uint8_t>{0x12, 0xFF}));
    // Mono1p -> Mono8: a set bit is white.
    const std::vector<uint8_t> mono1p = {0x05};
    // 0x05 is binary 101 with pixel 0 in the lowest bit. Reading from the top bit would give three
    // black pixels.
    EXPECT_EQ(Bytes(MakeImage(3, 1, PixelFormat_Mono1p, mono1p)->Convert(PixelFormat_Mono8)),
              (std::vector<uint8_t>{255, 0, 255}));
}

// Every format that holds intensity survives a round trip through it; every
// colour format with at least 8 bits a component keeps RGB8 exactly.
TEST_F(ConvertTest, RoundTripsThroughEveryConvertibleFormat)
{
    // A width of 12 fills whole groups in packed layouts: 15 bytes per row at 10 bits a pixel, 18
    // at 12 bits.
    const size_t w = 12, h = 5;
    const auto grey = Ramp(w * h);
    const auto rgb = Ramp(w * h * 3, 1);
    auto mono = MakeImage(w, h, PixelFormat_Mono8, grey);
    auto colour = MakeImage(w, h, PixelFormat_RGB8, rgb);
    int monoFormats = 0, colourFormats = 0;
    for (const auto& info : AllPixelFormats())
    {
        SCOPED_TRACE(std::string(info.name));
        // Signed, floating-point and compressed formats are left out; RefusesPairsWithoutMeaning
        // expects conversions with such formats to be refused.
        const bool plainInt = info.intType != IntType_INT8 && info.intType != IntType_INT16 &&
                              info.intType != IntType_FLOAT32 && info.packing != Packing::Compressed;
        if (!plainInt)
            continue;
        // Below 8 bits a format cannot hold 256 grey levels, so an exact round trip could not be
        // expected.
        if (info.layout == PixelLayout::Mono && info.bitsPerComponent >= 8)
        {
            EXPECT_EQ(Bytes(mono->Convert(info.format)->Convert(PixelFormat_Mono8)), grey);
            ++monoFormats;
        }
        const bool rgbFamily = info.layout == PixelLayout::Rgb || info.layout == PixelLayout::Bgr ||
                               info.layout == PixelLayout::Rgba || info.layout == PixelLayout::Bgra;
        if (rgbFamily && info.bitsPerComponent >= 8)
        {
            EXPECT_EQ(Bytes(colour->Convert(info.format)->Convert(PixelFormat_RGB8)), rgb);
            ++colourFormats;
        }
    }
    // Lower bounds make sure the filters above let enough formats through; with none selected the
    // loop would pass without converting anything. New formats do not break them.
    EXPECT_GE(monoFormats, 8);
    EXPECT_GE(colourFormats, 30);
}

// Encodes grey pixels, whose chroma is the neutral 128, so the expected bytes show directly where
// each layout puts luma and chroma.
TEST_F(ConvertTest, LuminanceChromaFormatsUseTheirComponentOrders)
{
    const std::vector<uint8_t> grey = {10, 20, 30, 40};
    auto mono = MakeImage(4, 1, PixelFormat_Mono8, grey);
    struct Case
    {
        PixelFormatEnums format;
        std::vector<uint8_t> bytes;
    };
    // In the full-range rows luma equals the grey value. 4:2:2 spends 8 bytes on four pixels,
    // 4:1:1 only 6, as all four share one chroma pair, and 4:4:4 takes 12. In the limited-range
    // rows grey 10 becomes 16 + 10 * 219 / 255 = 24.6, stored as 25, and 40 becomes 50.4, stored
    // as 50.
    const Case cases[] = {
        {PixelFormat_YCbCr422_8, {10, 128, 20, 128, 30, 128, 40, 128}},
        {PixelFormat_YUV422_8, {10, 128, 20, 128, 30, 128, 40, 128}},
        {PixelFormat_YUV422Packed, {128, 10, 128, 20, 128, 30, 128, 40}},
        {PixelFormat_YUV422_8_UYVY, {128, 10, 128, 20, 128, 30, 128, 40}},
        {PixelFormat_YCbCr422_8_CbYCrY, {128, 10, 128, 20, 128, 30, 128, 40}},
        {PixelFormat_YUV411Packed, {128, 10, 20, 128, 30, 40}},
        {PixelFormat_YUV411_8_UYYVYY, {128, 10, 20, 128, 30, 40}},
        {PixelFormat_YCbCr411_8, {10, 20, 128, 30, 40, 128}},
        {PixelFormat_YCbCr411_8_CbYYCrYY, {128, 10, 20, 128, 30, 40}},
        {PixelFormat_YUV444Packed, {128, 10, 128, 128, 20, 128, 128, 30, 128, 128, 40, 128}},
        {PixelFormat_YUV8_UYV, {128, 10, 128, 128, 20, 128, 128, 30, 128, 128, 40, 128}},
        {PixelFormat_YCbCr8, {10, 128, 128, 20, 128, 128, 30, 128, 128, 40, 128, 128}},
        {PixelFormat_YCbCr8_CbYCr, {128, 10, 128, 128, 20, 128, 128, 30, 128, 128, 40, 128}},
        // Limited range: black at 16, 219 steps to white.
        {PixelFormat_YCbCr601_422_8, {25, 128, 33, 128, 42, 128, 50, 128}},
        {PixelFormat_YCbCr709_422_8_CbYCrY, {128, 25, 128, 33, 128, 42, 128, 50}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(GetPixelFormatInfo(c.format).name));
        auto encoded = mono->Convert(c.format);
        EXPECT_EQ(Bytes(encoded), c.bytes);
        // Limited range has 219 steps for 255, so some grey levels share a code; the tolerance of
        // 1 below allows for that rounding.
        auto decoded = Bytes(encoded->Convert(PixelFormat_Mono8));
        for (size_t i = 0; i < grey.size(); ++i)
            EXPECT_NEAR(decoded[i], grey[i], 1);
    }
    // Chroma survives: a saturated colour comes back close to itself.
    const std::vector<uint8_t> red = {200, 30, 40, 200, 30, 40};
    // Both pixels are the same colour because YUV422 stores one chroma pair for two pixels.
    // Averaging or dropping chroma then changes nothing, and rounding alone is left for the
    // tolerance of 2.
    auto back =
        Bytes(MakeImage(2, 1, PixelFormat_RGB8, red)->Convert(PixelFormat_YUV422Packed)->Convert(PixelFormat_RGB8));
    for (size_t i = 0; i < red.size(); ++i)
        EXPECT_NEAR(back[i], red[i], 2) << i;
}

TEST_F(ConvertTest, KeepsGeometryAndFrameInformation)
{
    auto src = MakeImage(4, 2, PixelFormat_BayerRG8, Ramp(8));
    // A reference to the source's own state, so the assignments below change the image that is
    // converted.
    auto& state = static_cast<Image*>(src.get())->State();
    state.offsetX = 16;
    state.offsetY = 8;
    state.frameID = 42;
    state.timestamp = 123456789;
    auto out = src->Convert(PixelFormat_RGB8, BILINEAR);
    EXPECT_EQ(out->GetWidth(), 4u);
    EXPECT_EQ(out->GetHeight(), 2u);
    EXPECT_EQ(out->GetXOffset(), 16u);
    EXPECT_EQ(out->GetYOffset(), 8u);
    EXPECT_EQ(out->GetFrameID(), 42u);
    EXPECT_EQ(out->GetTimeStamp(), 123456789u);
    EXPECT_EQ(out->GetPixelFormat(), PixelFormat_RGB8);
    // Describes the new pixels, not the source: 4 pixels of 3 bytes make 12 per row and 24 for two
    // rows, where BayerRG8 had 4 per row.
    EXPECT_EQ(out->GetStride(), 12u);
    EXPECT_EQ(out->GetImageSize(), 24u);
    EXPECT_EQ(out->GetColorProcessing(), BILINEAR);
    // The format code also follows the converted pixels rather than the Bayer source: in the PFNC
    // layout the 0x18 part is the 24 bits per pixel of RGB8.
    EXPECT_EQ(out->GetTLPixelFormat(), 0x02180014u);
}

TEST_F(ConvertTest, DestinationFormWritesIntoTheGivenImage)
{
    auto src = MakeImage(2, 1, PixelFormat_Mono8, std::vector<uint8_t>{7, 9});
    // Starts with another size and format, so the conversion has to replace both the geometry and
    // the pixels.
    ImagePtr destination = MakeImage(1, 1, PixelFormat_Mono16, std::vector<uint16_t>{0});
    // A second handle to the same image. Seeing the result through it proves that the image was
    // changed in place and not swapped for a new one behind the first handle.
    ImagePtr alias = destination;
    src->Convert(destination, PixelFormat_RGB8);
    EXPECT_EQ(alias->GetPixelFormat(), PixelFormat_RGB8);
    EXPECT_EQ(alias->GetWidth(), 2u);
    EXPECT_EQ(Bytes(alias), (std::vector<uint8_t>{7, 7, 7, 9, 9, 9}));
    // Converting an image into itself works too.
    alias->Convert(alias, PixelFormat_Mono8);
    // The source pixels must have been read before the shared image was overwritten. Equal
    // components keep their value as luma, so 7 and 9 return exactly.
    EXPECT_EQ(Bytes(alias), (std::vector<uint8_t>{7, 9}));
    EXPECT_EQ(Thrown([&] { src->Convert(ImagePtr(), PixelFormat_Mono8); }).GetError(), CORVEX_ERR_INVALID_PARAMETER);
}

TEST_F(ConvertTest, BayerColourProcessingChoices)
{
    const auto raw = Ramp(8 * 6);
    auto bayer = MakeImage(8, 6, PixelFormat_BayerGB8, raw);
    // NO_COLOR_PROCESSING hands the mosaic on as a plane.
    EXPECT_EQ(Bytes(bayer->Convert(PixelFormat_Mono8, NO_COLOR_PROCESSING)), raw);
    // DEFAULT follows the process-wide default.
    Image::SetDefaultColorProcessing(NEAREST_NEIGHBOR);
    EXPECT_EQ(Bytes(bayer->Convert(PixelFormat_RGB8)), Bytes(bayer->Convert(PixelFormat_RGB8, NEAREST_NEIGHBOR)));
    // The result reports the algorithm that was really used, not DEFAULT.
    EXPECT_EQ(bayer->Convert(PixelFormat_RGB8)->GetColorProcessing(), NEAREST_NEIGHBOR);
    // Changing the default a second time shows that it is looked up on each conversion and not
    // remembered from the first.
    Image::SetDefaultColorProcessing(EDGE_SENSING);
    EXPECT_EQ(Bytes(bayer->Convert(PixelFormat_BGR8)), Bytes(bayer->Convert(PixelFormat_BGR8, EDGE_SENSING)));
    // Repacking keeps the mosaic: BayerGB8 -> BayerGB16 -> BayerGB12p -> BayerGB8.
    EXPECT_EQ(
        Bytes(bayer->Convert(PixelFormat_BayerGB16)->Convert(PixelFormat_BayerGB12p)->Convert(PixelFormat_BayerGB8)),
        raw);
    // Every algorithm gives a colour image; the same on one thread as on several.
    for (auto algorithm : {NEAREST_NEIGHBOR, NEAREST_NEIGHBOR_AVG, BILINEAR, EDGE_SENSING, HQ_LINEAR, IPP,
                           DIRECTIONAL_FILTER, RIGOROUS, WEIGHTED_DIRECTIONAL_FILTER})
    {
        SCOPED_TRACE(algorithm);
        auto big = MakeImage(64, 80, PixelFormat_BayerRG8, Ramp(64 * 80, 3));
        // The single-threaded result is the reference and has to be taken first. The setting is
        // process-wide, so each pass of the loop sets it again, and TearDown puts the old value
        // back.
        Image::SetNumDecompressionThreads(1);
        const auto one = Bytes(big->Convert(PixelFormat_RGB8, algorithm));
        Image::SetNumDecompressionThreads(3);
        EXPECT_EQ(Bytes(big->Convert(PixelFormat_RGB8, algorithm)), one);
        // Colour to mono goes through demosaicing and luma.
        EXPECT_EQ(big->Convert(PixelFormat_Mono8, algorithm)->GetImageSize(), 64u * 80u);
    }
}

// Separates two kinds of refusal: known formats with no sensible conversion between them are "not
// supported", while values that are no format or algorithm at all are "invalid parameter".
TEST_F(ConvertTest, RefusesPairsWithoutMeaning)
{
    auto mono = MakeImage(4, 2, PixelFormat_Mono8, Ramp(8));
    auto bayer = MakeImage(4, 2, PixelFormat_BayerRG8, Ramp(8));
    struct Case
    {
        ImagePtr source;
        PixelFormatEnums destination;
        ColorProcessingAlgorithm algorithm;
        Error error;
    };
    // Grey has no mosaic to rebuild, and one Bayer order cannot simply be relabelled as another.
    // RGB8 from a mosaic needs the colour processing that NO_COLOR_PROCESSING switches off. A
    // YUV422 chroma pair covers two pixels, so a width of 3 leaves half a pair.
    const Case cases[] = {
        {mono, PixelFormat_BayerRG8, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {bayer, PixelFormat_BayerBG8, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {mono, PixelFormat_Coord3D_ABC8, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {mono, PixelFormat_Mono32f, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {mono, PixelFormat_JPEGMono8, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {mono, PixelFormat_R8, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {bayer, PixelFormat_RGB8, NO_COLOR_PROCESSING, CORVEX_ERR_IM_NOT_SUPPORTED},
        {MakeImage(4, 2, PixelFormat_Mono16s, std::vector<int16_t>(8)), PixelFormat_Mono8, DEFAULT,
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {MakeImage(3, 1, PixelFormat_Mono8, Ramp(3)), PixelFormat_YUV422Packed, DEFAULT, CORVEX_ERR_IM_NOT_SUPPORTED},
        {mono, UNKNOWN_PIXELFORMAT, DEFAULT, CORVEX_ERR_INVALID_PARAMETER},
        {mono, PixelFormat_RGB8, static_cast<ColorProcessingAlgorithm>(99), CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const auto& c : cases)
    {
        const auto e = Thrown([&] { c.source->Convert(c.destination, c.algorithm); });
        EXPECT_EQ(e.GetError(), c.error) << e.what();
        // Invalid parameters are left out, since an unknown format has no meaningful name to look
        // for.
        if (c.error == CORVEX_ERR_IM_NOT_SUPPORTED)
        {
            // The message names both formats.
            EXPECT_NE(std::string(e.what()).find(std::string(c.source->GetPixelFormatName().c_str())),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string(GetPixelFormatInfo(c.destination).name)),
                      std::string::npos)
                << e.what();
        }
    }
    // An image whose buffer is shorter than its geometry is refused, not read past its end.
    auto truncated = MakeImage(4, 4, PixelFormat_Mono8, Ramp(8));
    // Mono8 at 4 x 4 needs 16 bytes and the buffer has 8. The code blames the buffer, not the
    // format pair, which is a valid one.
    EXPECT_EQ(Thrown([&] { truncated->Convert(PixelFormat_RGB8); }).GetError(), CORVEX_ERR_INVALID_BUFFER);
}

TEST_F(ConvertTest, SettingsRejectNonsense)
{
    EXPECT_EQ(Thrown([] { Image::SetNumDecompressionThreads(0); }).GetError(), CORVEX_ERR_INVALID_PARAMETER);
    // The refused zero must leave the old setting in place, so the count is still at least one.
    EXPECT_GE(Image::GetNumDecompressionThreads(), 1u);
    Image::SetDefaultColorProcessing(RIGOROUS);
    EXPECT_EQ(Image::GetDefaultColorProcessing(), RIGOROUS);
}

}  // namespace
