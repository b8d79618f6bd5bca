/*
 * Checks that images written to disk come back as expected, for common image formats, raw dumps,
 * the library's own image format and its list format. A typical test builds an image with
 * PatternImage or StreamLikeImage, saves it into a ScratchDir, loads it again and compares.
 * Lossless results are compared byte for byte through Expected, lossy ones against a PSNR floor,
 * and own-format results through ExpectSameImage, which also covers frame attributes and the bytes
 * behind the pixels. Refusals go through ErrorOf, which turns a thrown Exception into its error
 * code, so a test can tell a bad argument from an unsupported request or a file error.
 */
#include "Corvex/Image.h"
#include "Corvex/ImageList.h"
#include "FileTestSupport.h"
#include "image/ImageState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace Corvex
{
namespace
{

using testing::PatternImage;
using testing::Pixels;
using testing::Psnr;
using testing::ReadAll;
using testing::ScratchDir;

// Runs the callable and reduces the outcome to an error code, with CORVEX_ERR_SUCCESS standing for
// "nothing was thrown". Other exception types are not caught here and end the test as a failure.
template <class Fn>
Error ErrorOf(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const Exception& e)
    {
        // An error without a message fails the test even when its code is right. It has to be an
        // EXPECT: the ASSERT macros return without a value, which does not compile in a function
        // that returns Error.
        EXPECT_NE(std::string(e.GetErrorMessage()), "");
        return e.GetError();
    }
    return CORVEX_ERR_SUCCESS;
}

// Pins what callers rely on without setting it: the default settings and the binary layout of the
// option records. Moving a field or resizing a record would break programs built against the
// present layout.
TEST(ImageFileOptions, DefaultsAndLayout)
{
    EXPECT_FALSE(PNGOption{}.interlaced);
    EXPECT_EQ(PNGOption{}.compressionLevel, 6u);
    EXPECT_TRUE(PPMOption{}.binaryFile);
    EXPECT_TRUE(PGMOption{}.binaryFile);
    EXPECT_EQ(TIFFOption{}.compression, TIFFOption::LZW);
    EXPECT_FALSE(JPEGOption{}.progressive);
    EXPECT_EQ(JPEGOption{}.quality, 75u);
    EXPECT_EQ(JPG2Option{}.quality, 16u);
    EXPECT_FALSE(BMPOption{}.indexedColor_8bit);
    // The parameter is a reference to an array of exactly 16 words, so a reserved block of another
    // length fails to compile instead of being checked in part.
    const auto allZero = [](const unsigned(&words)[16]) {
        return std::ranges::all_of(words, [](unsigned w) { return w == 0; });
    };
    EXPECT_TRUE(allZero(PNGOption{}.reserved) && allZero(PPMOption{}.reserved) && allZero(PGMOption{}.reserved) &&
                allZero(TIFFOption{}.reserved) && allZero(JPEGOption{}.reserved) && allZero(JPG2Option{}.reserved) &&
                allZero(BMPOption{}.reserved) && allZero(SIOption{}.reserved));
    // The reserved words close every record, after the settings.
    EXPECT_EQ(offsetof(PNGOption, reserved), 8u);
    // The bool takes one byte and three of padding, then the 4-byte quality follows, so the
    // reserved words start at 8. Records with a single setting start them at 4.
    EXPECT_EQ(offsetof(JPEGOption, reserved), 8u);
    EXPECT_EQ(offsetof(TIFFOption, reserved), 4u);
    EXPECT_EQ(offsetof(JPG2Option, reserved), 4u);
    // 16 reserved words of 4 bytes make 64, so this record carries no settings of its own.
    EXPECT_EQ(sizeof(SIOption), 64u);
}

// One row of the round-trip table: which image to build, how to save it, under what name, and
// which format the loader must report.
struct LosslessCase
{
    const char* name;
    PixelFormatEnums source;
    // Type-erased so that the different Save overloads (by name, by format, by option record) fit
    // into one table.
    std::function<void(IImage&, const std::string&)> save;
    // The extension matters twice: it picks the writer for rows saved by name, and the reader when
    // the file is loaded back.
    const char* file;
    PixelFormatEnums loaded;
};

// Pixels as a loader gives them back: BGR orders become RGB, grey becomes
// RGB where the file holds colour only.
std::vector<uint8_t> Expected(const ImagePtr& image, PixelFormatEnums loaded)
{
    // A copy that is reordered in place. The index arithmetic below counts on tightly packed
    // pixels, with no padding between rows.
    auto pixels = Pixels(image);
    const PixelFormatEnums source = image->GetPixelFormat();
    const size_t n = image->GetWidth() * image->GetHeight();
    if (source == PixelFormat_BGR8)
        for (size_t i = 0; i < n; ++i)
            std::swap(pixels[3 * i], pixels[3 * i + 2]);
    if (source == PixelFormat_BGRa8)
        for (size_t i = 0; i < n; ++i)
            std::swap(pixels[4 * i], pixels[4 * i + 2]);
    // A pixel is six bytes, two per component. Bytes 0 and 1 trade places with 4 and 5 as pairs,
    // so the byte order inside each component stays as it was.
    if (source == PixelFormat_BGR16)
        for (size_t i = 0; i < n; ++i)
        {
            std::swap(pixels[6 * i], pixels[6 * i + 4]);
            std::swap(pixels[6 * i + 1], pixels[6 * i + 5]);
        }
    // Decided by the loaded format as well, because the same Mono8 source comes back as Mono8 from
    // PGM but as RGB8 from PPM. Grey {10, 20} turns into {10, 10, 10, 20, 20, 20}.
    if (source == PixelFormat_Mono8 && loaded == PixelFormat_RGB8)
    {
        std::vector<uint8_t> rgb;
        for (uint8_t v : pixels)
            rgb.insert(rgb.end(), {v, v, v});
        return rgb;
    }
    // Sources already in the loader's order arrive here untouched; alpha also keeps its place and
    // value.
    return pixels;
}

TEST(ImageFiles, LosslessFormatsGiveBackEveryPixel)
{
    // Wraps any option record into a save function. The record is captured by value, so the
    // function stays valid on its own, and mutable keeps that copy non-const when it is handed to
    // Save.
    const auto with = [](auto option) {
        return [option](IImage& image, const std::string& path) mutable { image.Save(path.c_str(), option); };
    };
    const auto byFormat = [](ImageFileFormat format) {
        return [format](IImage& image, const std::string& path) { image.Save(path.c_str(), format); };
    };
    // Passes nothing but the path, so the extension alone chooses format and default settings.
    const auto byName = [](IImage& image, const std::string& path) { image.Save(path.c_str()); };
    const auto tiff = [](TIFFOption::CompressionMethod method) {
        TIFFOption option;
        option.compression = method;
        return [option](IImage& image, const std::string& path) mutable { image.Save(path.c_str(), option); };
    };
    PGMOption asciiPgm;
    asciiPgm.binaryFile = false;
    PPMOption asciiPpm;
    asciiPpm.binaryFile = false;
    BMPOption indexed;
    indexed.indexedColor_8bit = true;
    PNGOption interlaced;
    interlaced.interlaced = true;
    interlaced.compressionLevel = 9;
    // Level 0 here and level 9 above are the two ends of the accepted range;
    // BadSettingsAndPathsAreRefusedClearly shows 10 being refused.
    PNGOption stored;
    stored.compressionLevel = 0;
    // JPEG 2000 gives back exact pixels at quality 100. With the default of 16 it belongs in the
    // lossy test below.
    JPG2Option lossless;
    lossless.quality = 100;

    // Source and loaded formats differ where the file cannot hold the source's layout: BGR orders
    // come back as RGB, and grey comes back as RGB8 from PPM and from a BMP saved without the
    // indexed option. The "a.TIF" row also checks that the case of the extension does not matter.
    const LosslessCase cases[] = {
        {"pgm8", PixelFormat_Mono8, byName, "a.pgm", PixelFormat_Mono8},
        {"pgm16", PixelFormat_Mono16, with(PGMOption{}), "a.pgm", PixelFormat_Mono16},
        {"pgm-ascii", PixelFormat_Mono16, with(asciiPgm), "a.pgm", PixelFormat_Mono16},
        {"ppm8", PixelFormat_RGB8, byName, "a.ppm", PixelFormat_RGB8},
        {"ppm-bgr", PixelFormat_BGR8, with(PPMOption{}), "a.ppm", PixelFormat_RGB8},
        {"ppm16", PixelFormat_RGB16, with(PPMOption{}), "a.ppm", PixelFormat_RGB16},
        {"ppm-ascii", PixelFormat_RGB8, with(asciiPpm), "a.ppm", PixelFormat_RGB8},
        {"ppm-from-grey", PixelFormat_Mono8, with(PPMOption{}), "a.ppm", PixelFormat_RGB8},
        {"bmp24", PixelFormat_RGB8, byName, "a.bmp", PixelFormat_RGB8},
        {"bmp-bgr", PixelFormat_BGR8, with(BMPOption{}), "a.bmp", PixelFormat_RGB8},
        {"bmp-indexed", PixelFormat_Mono8, with(indexed), "a.bmp", PixelFormat_Mono8},
        {"bmp-grey24", PixelFormat_Mono8, with(BMPOption{}), "a.bmp", PixelFormat_RGB8},
        {"png8", PixelFormat_Mono8, byName, "a.png", PixelFormat_Mono8},
        {"png16", PixelFormat_Mono16, with(PNGOption{}), "a.png", PixelFormat_Mono16},
        {"png-rgb", PixelFormat_RGB8, with(interlaced), "a.png", PixelFormat_RGB8},
        {"png-bgr16", PixelFormat_BGR16, with(stored), "a.png", PixelFormat_RGB16},
        {"png-rgba", PixelFormat_RGBa8, byFormat(PNG), "a.raw", PixelFormat_RGBa8},
        {"tiff-none", PixelFormat_Mono8, tiff(TIFFOption::NONE), "a.tif", PixelFormat_Mono8},
        {"tiff-packbits", PixelFormat_RGB8, tiff(TIFFOption::PACKBITS), "a.tif", PixelFormat_RGB8},
        {"tiff-deflate", PixelFormat_Mono16, tiff(TIFFOption::DEFLATE), "a.tif", PixelFormat_Mono16},
        {"tiff-adobe", PixelFormat_RGB16, tiff(TIFFOption::ADOBE_DEFLATE), "a.tiff", PixelFormat_RGB16},
        {"tiff-lzw", PixelFormat_RGBa8, byName, "a.TIF", PixelFormat_RGBa8},
        {"tiff-lzw-bgra", PixelFormat_BGRa8, with(TIFFOption{}), "a.tif", PixelFormat_RGBa8},
        {"j2k-mono", PixelFormat_Mono8, with(lossless), "a.jp2", PixelFormat_Mono8},
        {"j2k-mono16", PixelFormat_Mono16, with(lossless), "a.j2k", PixelFormat_Mono16},
        {"j2k-rgb", PixelFormat_RGB8, with(lossless), "a.jp2", PixelFormat_RGB8},
        {"own-rgb16", PixelFormat_RGB16, with(SIOption{}), "a.cvxi", PixelFormat_RGB16},
    };
    ScratchDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Odd sizes exercise row handling. A 37-pixel RGB8 row is 111 bytes, which BMP pads to
        // 112; a reader or writer that forgot the padding would shift every following row.
        const ImagePtr image = PatternImage(37, 29, c.source);
        const std::string path = dir / c.file;
        // Fatal on purpose: without a saved file the load below would have nothing valid to read.
        // It ends the whole test, so later rows do not run.
        ASSERT_NO_THROW(c.save(*image.get(), path));
        // The one row named a.raw holds PNG data, so the loader has to be told the format; going
        // by the name it would refuse the file as raw.
        const ImagePtr loaded =
            std::string(c.file) == "a.raw" ? Image::Load(path.c_str(), PNG) : Image::Load(path.c_str());
        EXPECT_EQ(loaded->GetWidth(), 37u);
        EXPECT_EQ(loaded->GetHeight(), 29u);
        EXPECT_EQ(loaded->GetPixelFormat(), c.loaded);
        EXPECT_TRUE(Pixels(loaded) == Expected(image, c.loaded));
    }
}

// Same round trip as above for formats that discard detail, so the pixels are held to a similarity
// floor instead of equality.
TEST(ImageFiles, LossyFormatsStayCloseToTheOriginal)
{
    struct Case
    {
        const char* name;
        PixelFormatEnums source;
        std::function<void(IImage&, const std::string&)> save;
        const char* file;
        // The score from Psnr must be strictly above this. Floors are set per row, since quality
        // and source format change how much is lost.
        double minPsnr;
    };
    JPEGOption fine;
    fine.quality = 95;
    JPEGOption progressive;
    progressive.progressive = true;
    TIFFOption tiffJpeg;
    tiffJpeg.compression = TIFFOption::JPEG;
    const auto with = [](auto option) {
        return [option](IImage& image, const std::string& path) mutable { image.Save(path.c_str(), option); };
    };
    const auto byName = [](IImage& image, const std::string& path) { image.Save(path.c_str()); };
    const Case cases[] = {
        {"jpeg-grey", PixelFormat_Mono8, byName, "a.jpg", 35},
        {"jpeg-rgb-fine", PixelFormat_RGB8, with(fine), "a.JPEG", 38},
        {"jpeg-progressive", PixelFormat_BGR8, with(progressive), "a.jpg", 30},
        {"jpeg-rgba-drops-alpha", PixelFormat_RGBa8, with(JPEGOption{}), "a.jpg", 28},
        {"tiff-jpeg", PixelFormat_RGB8, with(tiffJpeg), "a.tif", 28},
        {"j2k-default", PixelFormat_RGB8, with(JPG2Option{}), "a.jp2", 35},
        {"j2k-by-name", PixelFormat_Mono8, byName, "a.j2k", 35},
    };
    ScratchDir dir;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both sides are multiples of 16, so JPEG blocks of 8x8 or 16x16 are filled by real pixels
        // and edge filling does not affect the score.
        const ImagePtr image = PatternImage(96, 64, c.source);
        const std::string path = dir / c.file;
        ASSERT_NO_THROW(c.save(*image.get(), path));
        const ImagePtr loaded = Image::Load(path.c_str());
        ASSERT_EQ(loaded->GetWidth(), 96u);
        ASSERT_EQ(loaded->GetHeight(), 64u);
        // The format is taken from the loaded image, so the reference follows whatever layout the
        // reader chose.
        auto expected = Expected(image, loaded->GetPixelFormat());
        // Expected keeps four bytes per RGBa8 pixel while JPEG stores three components. Leaving
        // out each fourth byte turns {1, 2, 3, 4} into {1, 2, 3}, which makes the two buffers
        // comparable.
        if (c.source == PixelFormat_RGBa8)  // alpha dropped
        {
            std::vector<uint8_t> rgb;
            for (size_t i = 0; i < expected.size(); i += 4)
                rgb.insert(rgb.end(), {expected[i], expected[i + 1], expected[i + 2]});
            expected = rgb;
        }
        const auto actual = Pixels(loaded);
        // Fatal, because the score pairs up bytes by position and means nothing for buffers of
        // different length.
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_GT(Psnr(actual, expected), c.minPsnr);
    }
}

// Fax compression stores one bit per pixel. The same black and white picture is offered as Mono8
// and as Mono1p, and both must load as Mono8 with the values 0 and 255.
TEST(ImageFiles, BilevelImagesTakeFaxCompression)
{
    // A width of 45 is not a multiple of 8, so a packed row takes 6 bytes and leaves 3 bits
    // unused, which must not show up as pixels.
    std::vector<uint8_t> bytes(45 * 20);
    // Gives irregular runs that shift from row to row. Pixels 0 and 7 are black and 1 to 6 white;
    // pixel 45, the first of row 1, gives (63 + 1) % 3 = 1 and is white, unlike the pixel above
    // it.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i * 7 / 5 + i / 45) % 3 ? 255 : 0;
    const ImagePtr mono = Image::Create(45, 20, 0, 0, PixelFormat_Mono8, bytes.data());
    // Mono1p: the same picture packed LSB-first, 1 = white.
    std::vector<uint8_t> packed(6 * 20, 0);
    // Pixel x = 10 of row 1 lands in packed[6 + 1], bit 2. Only white pixels set bits; the buffer
    // starts zeroed, so black needs no write.
    for (size_t y = 0; y < 20; ++y)
        for (size_t x = 0; x < 45; ++x)
            if (bytes[y * 45 + x])
                packed[y * 6 + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
    const ImagePtr bits = Image::Create(45, 20, 0, 0, PixelFormat_Mono1p, packed.data());
    ScratchDir dir;
    // LZW joins the two fax methods to show that Mono1p is also accepted, and expanded on loading,
    // with a general compression.
    for (auto method : {TIFFOption::CCITTFAX3, TIFFOption::CCITTFAX4, TIFFOption::LZW})
        for (const ImagePtr& source : {mono, bits})
        {
            SCOPED_TRACE(method);
            TIFFOption option;
            option.compression = method;
            const std::string path = dir / "fax.tif";
            source->Save(path.c_str(), option);
            const ImagePtr loaded = Image::Load(path.c_str());
            EXPECT_EQ(loaded->GetPixelFormat(), PixelFormat_Mono8);
            EXPECT_TRUE(Pixels(loaded) == bytes);
        }
    TIFFOption fax;
    fax.compression = TIFFOption::CCITTFAX4;
    // Mono8 passed above when it held just 0 and 255; the test pattern is refused. So acceptance
    // depends on the pixel values, not on the format alone, while RGB8 is refused as well.
    EXPECT_EQ(ErrorOf([&] { PatternImage(16, 16, PixelFormat_Mono8)->Save((dir / "x.tif").c_str(), fax); }),
              CORVEX_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(ErrorOf([&] { PatternImage(16, 16, PixelFormat_RGB8)->Save((dir / "x.tif").c_str(), fax); }),
              CORVEX_ERR_IM_NOT_SUPPORTED);
}

// A frame as a stream delivers it: padded rows, chunk bytes after the pixels,
// frame attributes.
ImagePtr StreamLikeImage(PixelFormatEnums format, size_t width, size_t height)
{
    // Fills the internal state directly to give the attributes compared by ExpectSameImage
    // recognisable values, so one lost on the way to disk is noticed.
    const auto& info = internal::GetPixelFormatInfo(format);
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->offsetX = 8;
    state->offsetY = 4;
    state->paddingX = 3;
    // For a 5x5 BayerRG8 image: 5 pixel bytes plus 3 of padding give a stride of 8, an image size
    // of 40, a buffer of 80 and a valid payload of 75. The three sizes differ, so mixing them up
    // cannot go unnoticed.
    state->stride = internal::RowBytes(info, width) + 3;
    state->pixelFormat = format;
    state->tlPixelFormat = info.pfnc;
    state->tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    state->payloadType = PAYLOAD_TYPE_EXTENDED_CHUNK;
    // Too large for 32 bits, so a narrower field in the file would lose part of it. The timestamp
    // below also sets the top bit of its 64.
    state->frameID = 123456789012ull;
    state->timestamp = 0xFEDCBA9876543210ull;
    state->chunkLayoutId = 77;
    state->status = IMAGE_MISSING_PACKETS;
    state->imageSize = state->stride * height;
    state->bufferSize = state->imageSize + 40;  // chunk bytes follow the pixels
    state->validPayloadSize = state->bufferSize - 5;
    state->ownedData = std::make_unique<std::byte[]>(state->bufferSize);
    // Padding and chunk bytes are filled too, so they count in the later comparison. The values
    // run 7, 138, 13 and so on, wrapping at 256.
    for (size_t i = 0; i < state->bufferSize; ++i)
        state->ownedData[i] = static_cast<std::byte>(i * 131 + 7);
    // Points into the array held by ownedData, so both must travel together; the finished Image
    // takes over the whole state.
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Compares two images attribute by attribute and then by their full buffers. Padding and chunk
// bytes are included, which Pixels-based checks do not promise.
void ExpectSameImage(const ImagePtr& a, const ImagePtr& b)
{
    EXPECT_EQ(a->GetPixelFormat(), b->GetPixelFormat());
    EXPECT_EQ(a->GetWidth(), b->GetWidth());
    EXPECT_EQ(a->GetHeight(), b->GetHeight());
    EXPECT_EQ(a->GetXOffset(), b->GetXOffset());
    EXPECT_EQ(a->GetYOffset(), b->GetYOffset());
    EXPECT_EQ(a->GetXPadding(), b->GetXPadding());
    EXPECT_EQ(a->GetStride(), b->GetStride());
    EXPECT_EQ(a->GetFrameID(), b->GetFrameID());
    EXPECT_EQ(a->GetTimeStamp(), b->GetTimeStamp());
    EXPECT_EQ(a->GetChunkLayoutId(), b->GetChunkLayoutId());
    EXPECT_EQ(a->GetImageStatus(), b->GetImageStatus());
    EXPECT_EQ(a->GetTLPixelFormat(), b->GetTLPixelFormat());
    EXPECT_EQ(a->GetTLPayloadType(), b->GetTLPayloadType());
    EXPECT_EQ(a->GetImageSize(), b->GetImageSize());
    EXPECT_EQ(a->GetValidPayloadSize(), b->GetValidPayloadSize());
    // Must stay fatal and ahead of memcmp, which would otherwise read past the end of the shorter
    // buffer. It leaves just this helper; the calling test goes on.
    ASSERT_EQ(a->GetBufferSize(), b->GetBufferSize());
    EXPECT_EQ(std::memcmp(a->GetData(), b->GetData(), a->GetBufferSize()), 0);
}

TEST(ImageFiles, OwnFormatKeepsAnyPixelFormatAndTheFrameAttributes)
{
    ScratchDir dir;
    // Packed, Bayer and 1-bit layouts, which have to be stored as they are. At 21 pixels a
    // BayerRG12p row is 252 bits, or 31.5 bytes, so it ends in the middle of a byte.
    for (auto format : {PixelFormat_BayerRG12p, PixelFormat_Mono10Packed, PixelFormat_BayerGB8, PixelFormat_Mono1p,
                        PixelFormat_RGB10})
    {
        SCOPED_TRACE(format);
        const ImagePtr image = StreamLikeImage(format, 21, 9);
        SIOption option;
        image->Save((dir / "frame.bin").c_str(), option);  // the record decides, not the name
        // The file starts with these four characters. The explicit length is needed because file
        // bytes carry no terminating zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadAll(dir / "frame.bin").data()), 4), "CVXI");
        image->Save((dir / "frame.CVXI").c_str());
        ExpectSameImage(image, Image::Load((dir / "frame.CVXI").c_str()));
    }
}

TEST(ImageFiles, FormatComesFromTheExtensionOrTheCaller)
{
    ScratchDir dir;
    const ImagePtr image = PatternImage(8, 8, PixelFormat_Mono8);
    image->Save((dir / "x.PNG").c_str());
    // A PNG file begins with 0x89 followed by "PNG", so index 1 tells the real format whatever the
    // file is called. Index 0 of a JPEG file is 0xFF.
    EXPECT_EQ(ReadAll(dir / "x.PNG")[1], 'P');
    image->Save((dir / "y.raw").c_str(), PNG);  // explicit format wins over the name
    EXPECT_EQ(ReadAll(dir / "y.raw")[1], 'P');
    image->Save((dir / "z.jpeg").c_str(), JPEG);
    EXPECT_EQ(ReadAll(dir / "z.jpeg")[0], 0xFF);
    // No extension, an unknown one, a dot that belongs to the directory, and a known extension
    // that is not the last. The directory dir.png was not created here, yet the error is about the
    // parameter, so the name is judged before the file is opened.
    for (const char* name : {"noext", "x.gif", "dir.png/x", "x.png.bak"})
        EXPECT_EQ(ErrorOf([&] { image->Save((dir / name).c_str()); }), CORVEX_ERR_INVALID_PARAMETER) << name;
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "x.gif").c_str()); }), CORVEX_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ErrorOf([&] { image->Save((dir / "x.png").c_str(), static_cast<ImageFileFormat>(42)); }),
              CORVEX_ERR_INVALID_PARAMETER);
    // This file was saved above, so the out-of-range format is the only thing left to refuse.
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "x.PNG").c_str(), static_cast<ImageFileFormat>(-7)); }),
              CORVEX_ERR_INVALID_PARAMETER);
}

// A raw file has no header, so nothing in it tells width, height or pixel format. Saving works,
// and loading is refused as unsupported rather than guessed.
TEST(ImageFiles, RawFilesHoldTheBytesAsTheyAre)
{
    ScratchDir dir;
    // 10 pixels of 12 bits make 15 bytes per row, so the file should hold 90 bytes of packed data.
    const ImagePtr image = PatternImage(10, 6, PixelFormat_BayerRG12p);
    image->Save((dir / "a.raw").c_str());
    EXPECT_TRUE(ReadAll(dir / "a.raw") == Pixels(image));
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "a.raw").c_str()); }), CORVEX_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "a.raw").c_str(), RAW); }), CORVEX_ERR_IM_NOT_SUPPORTED);
}

TEST(ImageFiles, BadSettingsAndPathsAreRefusedClearly)
{
    ScratchDir dir;
    const ImagePtr image = PatternImage(8, 8, PixelFormat_RGB8);
    // The extension names no image format; the option record passed along selects the writer.
    const std::string path = dir / "out.img";
    PNGOption png;
    png.compressionLevel = 10;
    JPEGOption jpegLow, jpegHigh;
    jpegLow.quality = 0;
    jpegHigh.quality = 101;
    JPG2Option j2k;
    j2k.quality = 0;
    TIFFOption tiff;
    tiff.compression = static_cast<TIFFOption::CompressionMethod>(99);
    // The lambdas capture by reference and run in the loop below, so the records must be fully set
    // before that and stay in scope.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"png level", [&] { image->Save(path.c_str(), png); }},
        {"jpeg quality 0", [&] { image->Save(path.c_str(), jpegLow); }},
        {"jpeg quality 101", [&] { image->Save(path.c_str(), jpegHigh); }},
        {"j2k quality", [&] { image->Save(path.c_str(), j2k); }},
        {"tiff method", [&] { image->Save(path.c_str(), tiff); }},
    };
    for (const auto& [name, save] : refused)
        EXPECT_EQ(ErrorOf(save), CORVEX_ERR_INVALID_PARAMETER) << name;
    // Settings have to be checked before the file is created: a refused save leaves nothing
    // behind. This must come after the loop to cover all five attempts.
    EXPECT_FALSE(std::filesystem::exists(path));
    // A known format that this writer does not handle, hence "not supported" and not "invalid
    // parameter".
    EXPECT_EQ(ErrorOf([&] { image->Save(path.c_str(), JPEG12_C); }), CORVEX_ERR_IM_NOT_SUPPORTED);
    // Missing parent directories are not created; the save fails with a file error.
    EXPECT_EQ(ErrorOf([&] { image->Save((dir / "missing/dir/a.png").c_str()); }), CORVEX_ERR_IO);
    EXPECT_EQ(ErrorOf([&] { image->Save(nullptr); }), CORVEX_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "absent.png").c_str()); }), CORVEX_ERR_IO);
    EXPECT_EQ(ErrorOf([&] { Image::Load(nullptr); }), CORVEX_ERR_INVALID_PARAMETER);
    // A default-created image is 0 pixels wide and has nothing to store, so the image itself
    // counts as the bad parameter.
    EXPECT_EQ(ErrorOf([&] { Image::Create()->Save((dir / "empty.png").c_str()); }), CORVEX_ERR_INVALID_PARAMETER);
}

TEST(ImageCreate, CopiesUserDataAndChecksItsSize)
{
    // 6 x 4 pixels of 3 bytes need 72 bytes and 10 more follow. The buffer keeps all 82, while the
    // image size stays at 72 and the stride at 18.
    std::vector<uint8_t> data(6 * 4 * 3 + 10, 9);
    const ImagePtr image = Image::Create(6, 4, 2, 1, PixelFormat_RGB8, data.data(), PAYLOAD_TYPE_IMAGE, data.size());
    std::ranges::fill(data, 0);  // the image owns its own copy
    EXPECT_EQ(static_cast<const uint8_t*>(image->GetData())[0], 9);
    EXPECT_EQ(image->GetBufferSize(), data.size());
    EXPECT_EQ(image->GetImageSize(), 72u);
    EXPECT_EQ(image->GetXOffset(), 2u);
    EXPECT_EQ(image->GetStride(), 18u);

    // One byte less than the 72 the geometry needs, so the check is tested right at its edge.
    EXPECT_EQ(ErrorOf([&] { Image::Create(6, 4, 0, 0, PixelFormat_RGB8, data.data(), PAYLOAD_TYPE_IMAGE, 71); }),
              CORVEX_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(ErrorOf([&] { Image::Create(0, 4, 0, 0, PixelFormat_RGB8, data.data()); }), CORVEX_ERR_INVALID_PARAMETER);
    EXPECT_EQ(ErrorOf([&] { Image::Create(4, 4, 0, 0, UNKNOWN_PIXELFORMAT, data.data()); }),
              CORVEX_ERR_INVALID_PARAMETER);
    // Without data the image gets its own zeroed buffer of 4 x 4 x 2 = 32 bytes; index 31 is the
    // last of them.
    const ImagePtr blank = Image::Create(4, 4, 0, 0, PixelFormat_Mono16, nullptr);
    EXPECT_EQ(blank->GetBufferSize(), 32u);
    EXPECT_EQ(static_cast<const uint8_t*>(blank->GetData())[31], 0);

    const ImagePtr copy = Image::Create(image);
    // Different addresses prove a deep copy; the helper then checks that everything else is equal.
    EXPECT_NE(copy->GetData(), image->GetData());
    ExpectSameImage(image, copy);
    // StreamLikeImage is deterministic, so a second build serves as the reference for a copy whose
    // source was a temporary.
    const ImagePtr frameCopy = Image::Create(StreamLikeImage(PixelFormat_BayerRG8, 5, 5));
    ExpectSameImage(StreamLikeImage(PixelFormat_BayerRG8, 5, 5), frameCopy);
    EXPECT_EQ(Image::Create()->GetWidth(), 0u);
    EXPECT_EQ(ErrorOf([&] { Image::Create(ImagePtr()); }), CORVEX_ERR_INVALID_PARAMETER);
}

TEST(ImageListFiles, AListSavesAndLoadsAsOneSet)
{
    ScratchDir dir;
    ImageList list;
    // Mixes a padded frame with chunk bytes, a plain 16-bit image and a single pixel, so entries
    // of different length must be told apart and kept in order.
    list.Add(StreamLikeImage(PixelFormat_BayerRG12p, 13, 7));
    list.Add(PatternImage(9, 3, PixelFormat_RGB16));
    list.Add(PatternImage(1, 1, PixelFormat_Mono8));
    list.Save((dir / "set.cvxl").c_str());
    const ImageList loaded = ImageList::Load((dir / "set.cvxl").c_str());
    ASSERT_EQ(loaded.GetSize(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        ExpectSameImage(list.GetByIndex(i), loaded.GetByIndex(i));

    // An empty list is a valid file that loads as zero entries, not as an error.
    ImageList().Save((dir / "empty.cvxl").c_str());
    EXPECT_EQ(ImageList::Load((dir / "empty.cvxl").c_str()).GetSize(), 0u);
    // A single image file is not a list, and a list is not an image.
    list.GetByIndex(1)->Save((dir / "one.cvxi").c_str());
    EXPECT_EQ(ErrorOf([&] { ImageList::Load((dir / "one.cvxi").c_str()); }), CORVEX_ERR_IO);
    // With PNG given explicitly the extension plays no part, so the error comes from the contents.
    // Wrong contents and absent files both report CORVEX_ERR_IO.
    EXPECT_EQ(ErrorOf([&] { Image::Load((dir / "set.cvxl").c_str(), PNG); }), CORVEX_ERR_IO);
    EXPECT_EQ(ErrorOf([&] { ImageList::Load((dir / "absent.cvxl").c_str()); }), CORVEX_ERR_IO);
}

}  // namespace
}  // namespace Corvex
