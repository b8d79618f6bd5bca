// Every decoder on truncated and bit-flipped versions of valid files: each
// must either decode or raise Corvex::Exception, never crash or read past
// its input (run under AddressSanitizer with -DPYCORV_SANITIZE=ON).

#include "Corvex/Image.h"
#include "FileTestSupport.h"
#include "image/files/ImageFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Corvex
{
namespace
{

// One encoded sample together with what is needed to decode it again. The name labels failures in
// the test output, and format and own are handed to DecodeImage unchanged.
struct ValidFile
{
    const char* name;
    ImageFileFormat format;  // the decoder to run
    bool own;
    std::vector<uint8_t> bytes;
    // Trailing bytes whose loss no reader can tell from a valid file: in an
    // ASCII file, the digits of the last sample.
    size_t undetectableTail = 0;
};

// Encodes small images with the library's own writers and reads the files back into memory. The
// scratch directory is removed on return, which is fine because each entry holds its bytes and not
// a path.
std::vector<ValidFile> ValidFiles()
{
    testing::ScratchDir dir;
    const auto make = [&](const char* name, ImageFileFormat format, bool own, PixelFormatEnums pixels,
                          const std::function<void(IImage&, const std::string&)>& save) {
        // A width of 23 is no multiple of 4 or 8, so row padding and partly filled bytes get
        // exercised: a 24-bit BMP row has 69 bytes of pixels padded to 72.
        const ImagePtr image = testing::PatternImage(23, 11, pixels);
        const std::string path = dir / name;
        save(*image.get(), path);
        // Leaves undetectableTail at 0, so by default any cut that still decodes must give the
        // original image.
        return ValidFile{name, format, own, testing::ReadAll(path)};
    };
    // Saves without options, leaving the choice of format to the file extension.
    const auto byName = [](IImage& image, const std::string& path) { image.Save(path.c_str()); };
    PGMOption ascii;
    ascii.binaryFile = false;
    BMPOption indexed;
    indexed.indexedColor_8bit = true;
    JPEGOption progressive;
    progressive.progressive = true;
    JPG2Option lossless;
    lossless.quality = 100;
    PNGOption interlaced;
    interlaced.interlaced = true;
    TIFFOption deflate, tiffJpeg, fax;
    deflate.compression = TIFFOption::ADOBE_DEFLATE;
    tiffJpeg.compression = TIFFOption::JPEG;
    fax.compression = TIFFOption::CCITTFAX4;
    std::vector<ValidFile> files;
    files.push_back(make("a.pgm", PGM, false, PixelFormat_Mono16, byName));
    files.push_back(make("b.pgm", PGM, false, PixelFormat_Mono8,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), ascii); }));
    // An 8-bit sample has at most three decimal digits, so losing some of them can leave a shorter
    // but still valid number, such as 25 from 255.
    files.back().undetectableTail = 3;
    files.push_back(make("a.ppm", PPM, false, PixelFormat_RGB8, byName));
    files.push_back(make("a.bmp", BMP, false, PixelFormat_RGB8, byName));
    files.push_back(make("b.bmp", BMP, false, PixelFormat_Mono8,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), indexed); }));
    files.push_back(make("a.png", PNG, false, PixelFormat_RGB16, byName));
    files.push_back(make("b.png", PNG, false, PixelFormat_RGBa8,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), interlaced); }));
    files.push_back(make("a.jpg", JPEG, false, PixelFormat_RGB8, byName));
    files.push_back(make("b.jpg", JPEG, false, PixelFormat_Mono8,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), progressive); }));
    files.push_back(make("a.tif", TIFF, false, PixelFormat_RGB8, byName));
    files.push_back(make("b.tif", TIFF, false, PixelFormat_Mono16,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), deflate); }));
    files.push_back(make("c.tif", TIFF, false, PixelFormat_RGB8,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), tiffJpeg); }));
    files.push_back(make("a.jp2", JPEG2000, false, PixelFormat_RGB8, byName));
    files.push_back(make("b.j2k", JPEG2000, false, PixelFormat_Mono16,
                         [&](IImage& i, const std::string& p) { i.Save(p.c_str(), lossless); }));
    files.push_back(make("a.cvxi", FROM_FILE_EXT, true, PixelFormat_BayerRG12p, byName));
    {
        // Fax compression stores one bit per pixel, so this image uses just black and white in
        // place of the gradient pattern. The period of 5 doesn't divide 23, so the stripes shift
        // from row to row: row 0 starts at phase 0 and row 1 at phase 3.
        std::vector<uint8_t> bilevel(23 * 11);
        for (size_t i = 0; i < bilevel.size(); ++i)
            bilevel[i] = i % 5 < 2 ? 0 : 255;
        const std::string path = dir / "fax.tif";
        Image::Create(23, 11, 0, 0, PixelFormat_Mono8, bilevel.data())->Save(path.c_str(), fax);
        files.push_back({"fax.tif", TIFF, false, testing::ReadAll(path)});
    }
    return files;
}

// Ok when it decodes or throws Corvex::Exception; anything else fails the test.
bool DecodesOrRefuses(const ValidFile& file, const std::vector<uint8_t>& bytes, bool& refused,
                      ImagePtr* decoded = nullptr)
{
    // A private copy of exactly the damaged size, so a read past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    // For empty input one byte is still allocated, but the decoder is told the size is 0.
    std::copy(bytes.begin(), bytes.end(), exact.get());
    try
    {
        ImagePtr image = internal::files::DecodeImage({exact.get(), bytes.size()}, file.format, file.own);
        if (decoded)
            *decoded = image;
        refused = false;
        return true;
    }
    catch (const Exception& e)
    {
        refused = true;
        // A refusal counts only if it carries a message; an exception with empty text fails the
        // test.
        return std::string(e.GetErrorMessage()).size() > 0;
    }
    catch (...)
    {
        // Exceptions of other types, such as a failed allocation or a standard library error
        // escaping a decoder, count as failures. The refused flag keeps its earlier value here.
        return false;
    }
}

// Cuts each file at many lengths, from empty to one byte short. A cut file may be refused, or it
// may decode if the result equals the original in format and pixels; a silently incomplete image
// is a failure.
TEST(DamagedImageFiles, EveryDecoderRefusesTruncatedFiles)
{
    for (const ValidFile& file : ValidFiles())
    {
        SCOPED_TRACE(file.name);
        bool refused = false;
        ImagePtr original;
        // Decodes the undamaged file first, both to prove the sample is valid and to get the
        // reference for the comparisons below.
        ASSERT_TRUE(DecodesOrRefuses(file, file.bytes, refused, &original));
        ASSERT_FALSE(refused) << "the valid file must decode";
        const size_t size = file.bytes.size();
        // Limits large files to roughly a hundred coarse cuts, while files under 194 bytes are cut
        // at every length.
        const size_t step = std::max<size_t>(1, size / 97);
        // Coarse steps stop before the last 16 bytes, which are then visited one by one. For 1000
        // bytes the step is 10 and tail is 984, so the lengths run 0, 10, up to 980, then 984,
        // 985, up to 999.
        const size_t tail = size > 16 ? size - 16 : 0;  // every cut in the last bytes
        for (size_t length = 0; length < size;
             length = length + step < tail ? length + step : std::max(length + 1, tail))
        {
            const std::vector<uint8_t> cut(file.bytes.begin(), file.bytes.begin() + length);
            ImagePtr image;
            EXPECT_TRUE(DecodesOrRefuses(file, cut, refused, &image)) << "length " << length;
            // Only a cut that loses nothing of the image (a trailing link) may pass.
            if (!refused && size - length > file.undetectableTail)
                EXPECT_TRUE(image->GetPixelFormat() == original->GetPixelFormat() &&
                            testing::Pixels(image) == testing::Pixels(original))
                    << "a file cut to " << length << " of " << size << " bytes gave a different image";
        }
    }
}

// Runs 300 rounds of random bit flips per file. Decoding and refusing both pass, and the pixels
// aren't compared, because a flipped bit in the image data may legitimately give a different
// picture.
TEST(DamagedImageFiles, EveryDecoderSurvivesFlippedBits)
{
    for (const ValidFile& file : ValidFiles())
    {
        SCOPED_TRACE(file.name);
        // The fixed seed makes a failing round reproducible, and restarting it for each file keeps
        // that file's damage independent of the others in the list.
        uint32_t random = 12345;
        // Linear congruential generator; unsigned arithmetic wraps at 32 bits, and each call both
        // stores and returns the new state.
        const auto next = [&] { return random = random * 1103515245u + 12345u; };
        for (int round = 0; round < 300; ++round)
        {
            // Starts from the valid bytes in every round, so damage doesn't build up and a failure
            // depends on this round's flips alone.
            std::vector<uint8_t> damaged = file.bytes;
            // Mostly the headers, where damage reaches the decoders' logic.
            const size_t span = round % 2 ? damaged.size() : std::min<size_t>(damaged.size(), 256);
            // Rounds cycle through one, two and three flips. The shifts discard the lowest bits of
            // the generator, which repeat with very short periods, and two separate draws choose
            // the byte and the bit.
            for (int flips = 1 + round % 3; flips > 0; --flips)
                damaged[(next() >> 8) % span] ^= static_cast<uint8_t>(1u << ((next() >> 4) % 8));
            bool refused = false;
            EXPECT_TRUE(DecodesOrRefuses(file, damaged, refused)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace Corvex
