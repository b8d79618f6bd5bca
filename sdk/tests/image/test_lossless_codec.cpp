// The lossless payload codec and compressed images: byte-exact round trips
// over any thread count, damaged payloads refused with the decompression
// error (never a crash), and images that decode wherever pixels are needed.

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "Corvex/ImageProcessor.h"
#include "Corvex/ImageStatistics.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"
#include "image/convert/LosslessCodec.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Corvex;
using namespace Corvex::internal;

namespace
{

// Encodes generated byte patterns, decodes them again and demands the same bytes, then damages
// payloads and demands the decompression error. Make supplies the patterns named here, and Encode
// and Decode wrap the codec with buffers of the right size. The image tests wrap a payload with
// CompressedImage and go through Image, ImageProcessor and file saving. Converting is the step
// that turns the payload into pixels; until then size and data describe the coded bytes.
enum class Content
{
    Zeros,
    Ramp,
    NoisyRamp,
    Random,
};

// The generator is seeded on each call, so equal arguments give equal bytes and a failure can be
// repeated.
std::vector<std::byte> Make(Content content, size_t rowBytes, size_t rows, unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<std::byte> bytes(rowBytes * rows);
    for (size_t y = 0; y < rows; ++y)
        for (size_t x = 0; x < rowBytes; ++x)
        {
            double v = 0;
            switch (content)
            {
            case Content::Zeros: break;
            case Content::Ramp: v = static_cast<double>((x + 3 * y) % 256); break;
            // The ramp spans 60 to 187 and the noise has a deviation of 2, so values stay clear of
            // 0 and 255 and do not wrap in practice.
            case Content::NoisyRamp: v = 60 + static_cast<double>(x % 128) + noise(random); break;
            case Content::Random: v = static_cast<double>(random() & 0xFF); break;
            }
            // Going through int and masking keeps the low 8 bits; the fraction is cut off, not
            // rounded.
            bytes[y * rowBytes + x] = static_cast<std::byte>(static_cast<int>(v) & 0xFF);
        }
    return bytes;
}

std::vector<std::byte> Encode(const LosslessLayout& layout, const std::vector<std::byte>& raw)
{
    // The encoder writes into a buffer of the worst-case size, and the vector then shrinks to the
    // length it returns.
    std::vector<std::byte> out(LosslessBound(layout));
    out.resize(EncodeLossless(layout, raw.data(), out.data()));
    return out;
}

std::vector<std::byte> Decode(const std::vector<std::byte>& payload, size_t rowBytes, size_t rows, unsigned threads)
{
    // The output is sized from the caller's geometry, not from the payload, which lets tests ask
    // for a geometry the payload was not made for.
    std::vector<std::byte> out(rowBytes * rows);
    DecodeLossless(payload.data(), payload.size(), rowBytes, rows, out.data(), threads);
    return out;
}

// The error code a call raises (0 when it succeeds); any other kind of failure fails the test.
template <class Fn>
int ErrorOf(Fn&& fn)
{
    try
    {
        fn();
        return 0;
    }
    catch (const Exception& e)
    {
        return e.GetError();
    }
}

// A compressed image as a camera delivers it: its pixel format, the coded payload.
ImagePtr CompressedImage(size_t width, size_t height, PixelFormatEnums format, const std::vector<std::byte>& payload)
{
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = format;
    // The stride describes a decoded row, while the buffer sizes below give the payload's length;
    // for a compressed image the two are unrelated.
    state->stride = RowBytes(GetPixelFormatInfo(format), width);
    state->payloadType = PAYLOAD_TYPE_LOSSLESS_COMPRESSED;
    state->compressed = true;
    // A value other than zero, so a test can see whether conversion carries the frame ID over.
    state->frameID = 42;
    state->bufferSize = state->imageSize = state->validPayloadSize = payload.size();
    // The image owns its own copy of the payload, so the caller's vector may go away. The data
    // pointer stays valid when the state is moved into the image, because the heap block itself
    // does not move.
    state->ownedData = std::make_unique<std::byte[]>(payload.size());
    std::memcpy(state->ownedData.get(), payload.data(), payload.size());
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Changes only the element type, to compare with helpers that return uint8_t.
std::vector<uint8_t> BytesOf(const std::vector<std::byte>& bytes)
{
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

}  // namespace

TEST(LosslessCodec, RoundTripsByteExactWithAnyThreadCount)
{
    struct Case
    {
        const char* what;
        size_t rowBytes, rows;
        unsigned sampleBytes, distance, strips;
        Content content;
    };
    // A distance of 2 matches the Bayer period, where a colour returns every second sample, and 3
    // with one-byte samples matches 12p packing, two pixels in 3 bytes. The strip counts include
    // uneven splits, such as 30 rows in 4 strips, and more strips than rows.
    const Case cases[] = {
        {"8-bit mono ramp", 640, 48, 1, 1, 6, Content::Ramp},
        {"8-bit Bayer noisy", 640, 48, 1, 2, 16, Content::NoisyRamp},
        {"16-bit random", 320, 30, 2, 2, 4, Content::Random},
        {"16-bit noisy", 1024, 17, 2, 1, 3, Content::NoisyRamp},
        {"packed 12p bytes", 480, 20, 1, 3, 5, Content::NoisyRamp},
        {"zeros", 64, 8, 1, 1, 8, Content::Zeros},
        {"one row, one strip", 7, 1, 1, 4, 1, Content::Random},
        {"distance wider than a row", 6, 9, 2, 8, 2, Content::Random},
        {"more strips asked than rows", 16, 3, 1, 1, 10, Content::Ramp},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const LosslessLayout layout{c.rowBytes, c.rows, c.sampleBytes, c.distance, c.strips};
        const auto raw = Make(c.content, c.rowBytes, c.rows);
        const auto payload = Encode(layout, raw);
        EXPECT_LE(payload.size(), LosslessBound(layout));
        // Decode is not told the sample size, distance or strip count, so the payload has to carry
        // them. Sixteen threads exceed the strips asked for in all cases but one.
        for (unsigned threads : {1u, 2u, 3u, 16u})
            EXPECT_EQ(Decode(payload, c.rowBytes, c.rows, threads), raw) << threads << " threads";
    }
}

TEST(LosslessCodec, CompressesCameraLikeContent)
{
    const LosslessLayout layout{1024, 64, 1, 2, 8};
    // Of 65536 raw bytes the noisy ramp must come out below 45875, a saving of about 30 percent,
    // and zeros below 6553.
    EXPECT_LT(Encode(layout, Make(Content::NoisyRamp, 1024, 64)).size(), 1024u * 64u * 7 / 10);
    EXPECT_LT(Encode(layout, Make(Content::Zeros, 1024, 64)).size(), 1024u * 64u / 10);
}

TEST(LosslessCodec, DamagedPayloadsRaiseTheDecompressionError)
{
    const size_t rowBytes = 96, rows = 12;
    // Twelve rows in 3 strips, with 48 two-byte samples in each row.
    const LosslessLayout layout{rowBytes, rows, 2, 2, 3};
    const auto payload = Encode(layout, Make(Content::NoisyRamp, rowBytes, rows));
    // Every truncation.
    for (size_t size = 0; size < payload.size(); ++size)
    {
        // The first pass cuts the payload to nothing, so an empty input has to be refused with the
        // same error.
        const std::vector<std::byte> cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(size));
        ASSERT_EQ(ErrorOf([&] { Decode(cut, rowBytes, rows, 2); }), CORVEX_ERR_IM_DECOMPRESSION) << size;
    }
    // Extra bytes after the last strip are not silently taken as pixels of another geometry.
    EXPECT_EQ(ErrorOf([&] { Decode(payload, rowBytes, rows + 1, 1); }), CORVEX_ERR_IM_DECOMPRESSION);
    // 94 bytes still hold whole two-byte samples, so the refusal has to come from the geometry and
    // not from a sample cut in half.
    EXPECT_EQ(ErrorOf([&] { Decode(payload, rowBytes - 2, rows, 1); }), CORVEX_ERR_IM_DECOMPRESSION);
    // Every single-byte change: decodes to something or is refused, never anything else.
    size_t refused = 0;
    // The masks flip the lowest bit, the highest bit and all bits. None is zero, so the byte
    // differs from the original each time.
    for (size_t i = 0; i < payload.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xFF})
        {
            auto damaged = payload;
            damaged[i] ^= std::byte{flip};
            // Three threads are asked for, so an error found in one strip still has to reach the
            // caller as an Exception. Any other exception type escapes ErrorOf and fails the test.
            const int error = ErrorOf([&] { Decode(damaged, rowBytes, rows, 3); });
            ASSERT_TRUE(error == 0 || error == CORVEX_ERR_IM_DECOMPRESSION) << i << " " << error;
            // The comparison counts as 0 or 1. The total shows that some changes are detected; a
            // changed byte may also decode to different pixels without an error.
            refused += error != 0;
        }
    EXPECT_GT(refused, 0u);  // bit widths and lengths are checked, not trusted
    // Header fields one by one.
    struct Field
    {
        size_t offset;
        uint8_t value;
    };
    for (const Field f : {Field{0, 'X'}, Field{4, 3}, Field{5, 0}, Field{5, 9}, Field{6, 0}, Field{7, 1}})
    {
        // Each field starts from an undamaged copy, so one byte is wrong at a time and a missing
        // refusal points to its offset.
        auto damaged = payload;
        damaged[f.offset] = std::byte{f.value};
        EXPECT_EQ(ErrorOf([&] { Decode(damaged, rowBytes, rows, 1); }), CORVEX_ERR_IM_DECOMPRESSION) << f.offset;
    }
}

TEST(CompressedImage, ConvertDecodesWithTheConfiguredThreads)
{
    const size_t w = 64, h = 40;
    const auto raw = Make(Content::NoisyRamp, w, h, 3);
    // The layout's row length equals the width because BayerRG8 has one byte per pixel.
    const auto payload = Encode({w, h, 1, 2, 5}, raw);
    const ImagePtr image = CompressedImage(w, h, PixelFormat_BayerRG8, payload);
    EXPECT_TRUE(image->IsCompressed());
    EXPECT_EQ(image->GetImageSize(), payload.size());
    EXPECT_EQ(std::memcmp(image->GetData(), payload.data(), payload.size()), 0);

    // An uncompressed twin with the same pixels supplies the expected colours, so the comparison
    // isolates the decoding.
    const ImagePtr plain = Corvex::testing::MakeImage(w, h, PixelFormat_BayerRG8, raw.data(), raw.size());
    const auto expectedRgb = Corvex::testing::Bytes(plain->Convert(PixelFormat_RGB8, BILINEAR));
    // The thread count is a library-wide setting, saved here and put back after the loop so that
    // other tests do not inherit it.
    const unsigned before = Image::GetNumDecompressionThreads();
    for (unsigned threads : {1u, 2u, 4u})
    {
        SCOPED_TRACE(threads);
        Image::SetNumDecompressionThreads(threads);
        // Converting to the format the image already has must still decode; handing back a plain
        // copy would leave the result compressed.
        const ImagePtr decoded = image->Convert(PixelFormat_BayerRG8);
        EXPECT_FALSE(decoded->IsCompressed());
        EXPECT_EQ(decoded->GetPayloadType(), static_cast<size_t>(PAYLOAD_TYPE_IMAGE));
        EXPECT_EQ(decoded->GetFrameID(), 42u);
        EXPECT_EQ(Corvex::testing::Bytes(decoded), BytesOf(raw));
        EXPECT_EQ(Corvex::testing::Bytes(image->Convert(PixelFormat_RGB8, BILINEAR)), expectedRgb);

        ImageProcessor processor;
        // The processor needs the same algorithm as expectedRgb, and its own thread count, since
        // it does not have to match the one on Image.
        processor.SetColorProcessing(BILINEAR);
        processor.SetNumDecompressionThreads(threads);
        EXPECT_EQ(Corvex::testing::Bytes(processor.Convert(image, PixelFormat_RGB8)), expectedRgb);
    }
    Image::SetNumDecompressionThreads(before);

    // A copy is as compressed as its original, and decodes the same.
    const ImagePtr copy = Image::Create(image);
    EXPECT_TRUE(copy->IsCompressed());
    EXPECT_EQ(Corvex::testing::Bytes(copy->Convert(PixelFormat_BayerRG8)), BytesOf(raw));
}

TEST(CompressedImage, DamagedPayloadFailsEveryConsumerCleanly)
{
    const size_t w = 32, h = 16;
    const auto raw = Make(Content::Ramp, w, h);
    auto payload = Encode({w, h, 1, 1, 2}, raw);
    // Half the payload is gone while width, height and format still look right, so the damage
    // comes to light only on decoding.
    payload.resize(payload.size() / 2);
    const ImagePtr image = CompressedImage(w, h, PixelFormat_Mono8, payload);
    ImageProcessor processor;
    ImagePtr destination = Image::Create();
    EXPECT_EQ(ErrorOf([&] { image->Convert(PixelFormat_Mono8); }), CORVEX_ERR_IM_DECOMPRESSION);
    EXPECT_EQ(ErrorOf([&] { image->Convert(destination, PixelFormat_RGB8); }), CORVEX_ERR_IM_DECOMPRESSION);
    EXPECT_EQ(ErrorOf([&] { processor.Convert(image, PixelFormat_Mono16); }), CORVEX_ERR_IM_DECOMPRESSION);
    const auto path = (std::filesystem::temp_directory_path() / "corvex_damaged_compressed.png").string();
    // Save has to decode before it creates the file; the other order would leave an unusable file
    // behind, which the next check looks for.
    EXPECT_EQ(ErrorOf([&] { image->Save(path.c_str(), PNG); }), CORVEX_ERR_IM_DECOMPRESSION);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CompressedImage, FilesHoldPixelsAndUtilitiesAskForThem)
{
    const size_t w = 48, h = 24;
    const auto raw = Make(Content::NoisyRamp, w, h, 9);
    const ImagePtr image = CompressedImage(w, h, PixelFormat_Mono8, Encode({w, h, 1, 1, 3}, raw));
    const auto path = (std::filesystem::temp_directory_path() / "corvex_compressed.png").string();
    image->Save(path.c_str(), PNG);
    // PNG stores 8-bit grey without loss, so the loaded pixels can be compared byte for byte with
    // the raw ones.
    EXPECT_EQ(Corvex::testing::Bytes(Image::Load(path.c_str())), BytesOf(raw));
    std::filesystem::remove(path);

    ImageStatistics statistics;
    // Statistics do not decode on their own. They refuse a compressed image as unsupported, a
    // different error from damage, and work on the result of a conversion.
    EXPECT_EQ(ErrorOf([&] { image->CalculateStatistics(statistics); }), CORVEX_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(ErrorOf([&] { image->Convert(PixelFormat_Mono8)->CalculateStatistics(statistics); }), 0);
}
