/*
 * Checks the pixel format lookups and the life of an image from filled-in state to returned
 * buffer. MakeStreamImage puts an ImageState over a test's own byte vector, attaches a
 * CountingLease and wraps both in an ImagePtr. The tests then read the getters, call Release or
 * drop references, and look at the counter to see when the buffer went back. Vector and counter
 * belong to the test and must outlive the image, so they are declared first. No camera or stream
 * is involved.
 */
#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace Corvex;

namespace
{

// Stands in for a stream's buffer lease and just counts returns. The counter is held by reference
// so that a test can still read it once the image is gone.
struct CountingLease : internal::BufferLease
{
    explicit CountingLease(std::atomic<int>& returns) : returns(returns) {}
    void Return() noexcept override { ++returns; }
    std::atomic<int>& returns;
};

// The image points into pixels without copying, so the vector must not be resized or destroyed
// while the image is in use.
ImagePtr MakeStreamImage(std::vector<std::byte>& pixels, std::atomic<int>& returns, ImageStatus status = IMAGE_NO_ERROR)
{
    auto state = std::make_unique<internal::ImageState>();
    // Width, height, offsets, stride and padding all have different values, so a getter that reads
    // the wrong field shows up in ReportsWhatTheProducerFilledIn.
    state->width = 64;
    state->height = 8;
    state->offsetX = 4;
    state->offsetY = 2;
    state->stride = 80;
    state->paddingX = 16;
    state->pixelFormat = PixelFormat_BayerRG12p;
    state->tlPixelFormat = 0x010C0059;
    state->tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    state->payloadType = PAYLOAD_TYPE_IMAGE;
    state->id = 3;
    state->streamIndex = 0;
    state->frameID = 42;
    state->timestamp = 123456789;
    state->status = status;
    state->bufferSize = pixels.size();
    // Stride 80 times height 8. The 1024-byte buffer is larger on purpose, which keeps buffer size
    // and image size distinguishable.
    state->imageSize = 640;
    state->validPayloadSize = 640;
    state->data = pixels.data();
    state->lease.store(new CountingLease(returns));
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

}  // namespace

TEST(PixelFormatTable, DescribesFormats)
{
    struct Case
    {
        PixelFormatEnums format;
        const char* name;
        unsigned bpp, channels;
        PixelFormatIntType intType;
        uint32_t pfnc;
    };
    // bpp is the storage size: BayerRG10 takes 16 bits per pixel, while the packed Mono10p takes
    // 10. The PFNC code carries the same number in its second byte, as in 0x010A0046, where 0x0A
    // is 10.
    const Case cases[] = {
        {PixelFormat_Mono8, "Mono8", 8, 1, IntType_UINT8, 0x01080001},
        {PixelFormat_Mono10p, "Mono10p", 10, 1, IntType_UINT10p, 0x010A0046},
        {PixelFormat_Mono12p, "Mono12p", 12, 1, IntType_UINT12p, 0x010C0047},
        {PixelFormat_Mono16, "Mono16", 16, 1, IntType_UINT16, 0x01100007},
        {PixelFormat_BayerRG8, "BayerRG8", 8, 1, IntType_UINT8, 0x01080009},
        {PixelFormat_BayerRG10, "BayerRG10", 16, 1, IntType_UINT10, 0x0110000D},
        {PixelFormat_BayerGB12p, "BayerGB12p", 12, 1, IntType_UINT12p, 0x010C0055},
        {PixelFormat_BayerBG16, "BayerBG16", 16, 1, IntType_UINT16, 0x01100031},
        {PixelFormat_RGB8, "RGB8", 24, 3, IntType_UINT8, 0x02180014},
        {PixelFormat_BGR8, "BGR8", 24, 3, IntType_UINT8, 0x02180015},
        {PixelFormat_BGRa8, "BGRa8", 32, 4, IntType_UINT8, 0x02200017},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto* info = internal::FindPixelFormat(c.format);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, c.name);
        EXPECT_EQ(info->bitsPerPixel, c.bpp);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->intType, c.intType);
        EXPECT_EQ(info->pfnc, c.pfnc);
        // Compares addresses: lookup by enum, by code and by name must all reach the same table
        // entry, not equal copies.
        EXPECT_EQ(internal::FindPixelFormatByPfnc(c.pfnc), info);
        EXPECT_EQ(internal::FindPixelFormatByName(c.name), info);
    }
    EXPECT_EQ(internal::FindPixelFormat(UNKNOWN_PIXELFORMAT), nullptr);
    EXPECT_EQ(internal::FindPixelFormat(static_cast<PixelFormatEnums>(9999)), nullptr);
    EXPECT_EQ(internal::FindPixelFormatByName("NoSuchFormat"), nullptr);
    // Six packed pixels of 12 bits are 72 bits, or 9 bytes.
    EXPECT_EQ(internal::RowBytes(*internal::FindPixelFormat(PixelFormat_Mono12p), 6), 9u);
    // GetPixelFormatInfo throws where FindPixelFormat returns null.
    EXPECT_THROW(internal::GetPixelFormatInfo(UNKNOWN_PIXELFORMAT), Exception);
}

TEST(Image, ReportsWhatTheProducerFilledIn)
{
    std::vector<std::byte> pixels(1024);
    std::atomic<int> returns{0};
    ImagePtr image = MakeStreamImage(pixels, returns);

    EXPECT_EQ(image->GetWidth(), 64u);
    EXPECT_EQ(image->GetHeight(), 8u);
    EXPECT_EQ(image->GetXOffset(), 4u);
    EXPECT_EQ(image->GetYOffset(), 2u);
    EXPECT_EQ(image->GetStride(), 80u);
    EXPECT_EQ(image->GetXPadding(), 16u);
    EXPECT_EQ(image->GetPixelFormat(), PixelFormat_BayerRG12p);
    EXPECT_EQ(image->GetPixelFormatName(), "BayerRG12p");
    EXPECT_EQ(image->GetPixelFormatIntType(), IntType_UINT12p);
    EXPECT_EQ(image->GetBitsPerPixel(), 12u);
    EXPECT_EQ(image->GetNumChannels(), 1u);
    EXPECT_EQ(image->GetTLPixelFormat(), 0x010C0059u);
    EXPECT_EQ(image->GetTLPixelFormatNamespace(), CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT);
    EXPECT_EQ(image->GetTLPayloadType(), PAYLOAD_TYPE_IMAGE);
    EXPECT_EQ(image->GetPayloadType(), 1u);
    EXPECT_EQ(image->GetFrameID(), 42u);
    EXPECT_EQ(image->GetTimeStamp(), 123456789u);
    EXPECT_EQ(image->GetID(), 3u);
    EXPECT_EQ(image->GetBufferSize(), 1024u);
    EXPECT_EQ(image->GetImageSize(), 640u);
    // The largest 12-bit value, 2^12 - 1; it follows from the pixel format, not from the pixel
    // data.
    EXPECT_EQ(image->GetDataAbsoluteMax(), 4095.0f);
    EXPECT_EQ(image->GetDataAbsoluteMin(), 0.0f);
    EXPECT_EQ(image->GetData(), pixels.data());
    EXPECT_FALSE(image->IsIncomplete());
    EXPECT_EQ(image->GetImageStatus(), IMAGE_NO_ERROR);
    EXPECT_TRUE(image->IsInUse());
}

TEST(Image, ReleaseReturnsTheBufferOnce)
{
    std::vector<std::byte> pixels(1024);
    std::atomic<int> returns{0};
    ImagePtr image = MakeStreamImage(pixels, returns);
    // Both handles refer to one image, so the second Release below finds the buffer already
    // returned and must do nothing.
    ImagePtr copy = image;
    image->Release();
    copy->Release();
    EXPECT_EQ(returns.load(), 1);
    EXPECT_FALSE(image->IsInUse());
    try
    {
        (void)image->GetData();
        FAIL() << "GetData after Release must throw";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), CORVEX_ERR_INVALID_BUFFER);
    }
    // Dropping the last references destroys the image, which must not return the buffer a second
    // time.
    image = nullptr;
    copy = nullptr;
    EXPECT_EQ(returns.load(), 1);
}

TEST(Image, LastReferenceReturnsAnUnreleasedBuffer)
{
    std::vector<std::byte> pixels(1024);
    std::atomic<int> returns{0};
    {
        ImagePtr image = MakeStreamImage(pixels, returns, IMAGE_MISSING_PACKETS);
        EXPECT_TRUE(image->IsIncomplete());
        ImagePtr copy = image;
        image = nullptr;
        // The copy still holds the image. The buffer goes back when the copy leaves the scope,
        // without a call to Release.
        EXPECT_EQ(returns.load(), 0);
    }
    EXPECT_EQ(returns.load(), 1);
}

TEST(Image, StatusDescriptionsAndDefaults)
{
    // Steps through the statuses as integers, so each number between the two ends needs a
    // description. A status added outside this range is not covered.
    for (int status = IMAGE_UNKNOWN_ERROR; status <= IMAGE_NO_SYSTEM_RESOURCES; ++status)
        EXPECT_NE(Image::GetImageStatusDescription(static_cast<ImageStatus>(status)), nullptr);
    EXPECT_EQ(Image::GetImageStatusDescription(static_cast<ImageStatus>(99)), nullptr);

    // The default is shared by the whole process, so it is saved here and put back to keep other
    // tests unaffected.
    const auto before = Image::GetDefaultColorProcessing();
    Image::SetDefaultColorProcessing(BILINEAR);
    EXPECT_EQ(IImage::GetDefaultColorProcessing(), BILINEAR);
    Image::SetDefaultColorProcessing(before);
    EXPECT_THROW(Image::SetNumDecompressionThreads(0), Exception);
}

TEST(ImagePtr, NullForms)
{
    EXPECT_FALSE(ImagePtr().IsValid());
    EXPECT_FALSE(ImagePtr(0).IsValid());
    EXPECT_FALSE(ImagePtr(nullptr).IsValid());
    // Zero is accepted as a null pointer, but another integer must throw rather than be taken as
    // an address.
    EXPECT_THROW(ImagePtr(5), Exception);
    ImagePtr empty;
    // Using an empty pointer raises a catchable Exception instead of dereferencing null.
    EXPECT_THROW(empty->GetWidth(), Exception);
}
