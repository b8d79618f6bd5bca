/*
 * Turns images into rows of 8- or 16-bit samples that encoders can write, and builds the images
 * that decoders fill. On the way out, PrepareRaster points a Raster straight at the image's buffer
 * when the format suits the encoder; otherwise it copies through Rearrange, or first through the
 * image's Convert and then a second pass. On the way in, CheckDecodedSize judges the size and
 * MakeImage or MakeImageFromRaster allocates; these two do not check the size themselves. Failures
 * leave as exceptions.
 */
#include "Internal.h"
#include "image/ImageState.h"
#include "image/files/Codecs.h"

#include <cstring>

namespace Corvex::internal::files
{
namespace
{

struct NativeLayout
{
    unsigned channels;
    unsigned bits;
    bool swapRedBlue;
};

// The formats the interchange files store as they are (up to a red/blue swap).
bool FindNativeLayout(PixelFormatEnums format, NativeLayout& layout)
{
    switch (format)
    {
    case PixelFormat_Mono8: layout = {1, 8, false}; return true;
    case PixelFormat_Mono16: layout = {1, 16, false}; return true;
    case PixelFormat_RGB8:
    case PixelFormat_RGB8Packed: layout = {3, 8, false}; return true;
    case PixelFormat_BGR8: layout = {3, 8, true}; return true;
    case PixelFormat_RGBa8: layout = {4, 8, false}; return true;
    case PixelFormat_BGRa8: layout = {4, 8, true}; return true;
    case PixelFormat_RGB16: layout = {3, 16, false}; return true;
    case PixelFormat_BGR16: layout = {3, 16, true}; return true;
    default: return false;
    }
}

// The index counts samples, not bytes. memcpy is needed because a row may start at an odd address,
// where reading a uint16_t directly is undefined.
uint16_t Sample(const uint8_t* row, size_t index, unsigned bits)
{
    if (bits == 8)
        return row[index];
    uint16_t value;
    std::memcpy(&value, row + 2 * index, 2);
    return value;
}

void PutSample(uint8_t* row, size_t index, unsigned bits, uint16_t value)
{
    if (bits == 8)
        row[index] = static_cast<uint8_t>(value);
    else
        std::memcpy(row + 2 * index, &value, 2);
}

// Rewrites src into the wanted channel count and depth: grey is replicated to
// RGB, alpha dropped, red and blue swapped, 16-bit samples keep their high byte.
Raster Rearrange(const Raster& src, bool swapRedBlue, unsigned channels, unsigned bits)
{
    // The new rows have no padding and data points into storage. Moving the Raster keeps that
    // pointer valid, because a moved vector keeps its heap block; a copy's data would still point
    // at the first object's storage.
    Raster out;
    out.width = src.width;
    out.height = src.height;
    out.channels = channels;
    out.bits = bits;
    out.stride = out.RowBytes();
    TranslateStdErrors([&] { out.storage.resize(out.stride * out.height); });
    out.data = out.storage.data();
    // Narrowing 16 to 8 bits shifts by 8, so 0xABCD becomes 0xAB; equal depths shift by 0.
    const unsigned shift = src.bits > bits ? src.bits - bits : 0;
    for (size_t y = 0; y < src.height; ++y)
    {
        const uint8_t* in = src.Row(y);
        uint8_t* o = out.storage.data() + y * out.stride;
        for (size_t x = 0; x < src.width; ++x)
        {
            uint16_t c[4] = {0, 0, 0, 0xFFFF};
            for (unsigned k = 0; k < src.channels; ++k)
                c[k] = static_cast<uint16_t>(Sample(in, x * src.channels + k, src.bits) >> shift);
            if (src.channels == 1)
                c[1] = c[2] = c[0];
            if (swapRedBlue)
                std::swap(c[0], c[2]);
            for (unsigned k = 0; k < channels; ++k)
                PutSample(o, x * channels + k, bits, c[k]);
        }
    }
    return out;
}

}  // namespace

[[noreturn]] void Corrupt(const char* format, const std::string& what)
{
    Fail(CORVEX_ERR_IO, std::string(format) + " file cannot be read: " + what);
}

void CheckDecodedSize(const char* format, uint64_t width, uint64_t height, uint64_t bytesPerPixel)
{
    if (width == 0 || height == 0)
        Corrupt(format, "the image has no pixels.");
    // Width and height are held to 2^30 first, so their product is at most 2^60 and cannot wrap.
    // Dividing the limit avoids another multiplication: at 3 bytes per pixel, 357913941 pixels
    // pass and one more fails. bytesPerPixel must not be zero.
    if (width > kMaxDecodedBytes || height > kMaxDecodedBytes || width * height > kMaxDecodedBytes / bytesPerPixel)
        Corrupt(format, "the image size " + std::to_string(width) + "x" + std::to_string(height) +
                            " is larger than this library loads.");
}

// The result may borrow the image's buffer, so the image must outlive the Raster unless storage is
// filled.
Raster PrepareRaster(const IImage& image, const RasterNeeds& needs)
{
    const PixelFormatEnums format = image.GetPixelFormat();
    const auto& info = GetPixelFormatInfo(format);
    const void* pixels = image.GetData();
    if (pixels == nullptr || image.GetWidth() == 0 || image.GetHeight() == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "The image holds no pixels to save.");

    NativeLayout layout{};
    if (!FindNativeLayout(format, layout) || (layout.channels > 1 && !needs.colour))
    {
        // Bayer, packed, YUV, 10/12-bit and colour-into-grey go through the
        // library's conversions; their errors reach the caller unchanged.
        const bool grey = info.layout == PixelLayout::Mono || !needs.colour;
        const bool deep = info.bitsPerComponent > 8 && needs.sixteenBit;
        const PixelFormatEnums target =
            grey ? (deep ? PixelFormat_Mono16 : PixelFormat_Mono8) : (deep ? PixelFormat_RGB16 : PixelFormat_RGB8);
        ImagePtr converted = image.Convert(target);
        // The target is a native format that suits the needs, so the second call does not convert
        // again. It still adapts the channels: 12-bit grey becomes Mono16 here and is then
        // repeated into RGB for an encoder that takes no mono.
        Raster raster = PrepareRaster(*converted.get(), needs);
        if (raster.storage.empty())  // still points into the temporary image
            raster = Rearrange(raster, false, raster.channels, raster.bits);
        return raster;
    }

    Raster raster;
    raster.width = image.GetWidth();
    raster.height = image.GetHeight();
    raster.channels = layout.channels;
    raster.bits = layout.bits;
    raster.data = static_cast<const uint8_t*>(pixels);
    raster.stride = image.GetStride() ? image.GetStride() : raster.RowBytes();
    // The last row needs no padding: 3 rows of 10 bytes at stride 12 need 12 * 2 + 10 = 34 bytes.
    if (raster.stride < raster.RowBytes() ||
        image.GetBufferSize() < raster.stride * (raster.height - 1) + raster.RowBytes())
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image's buffer is smaller than its geometry needs.");

    unsigned channels = layout.channels;
    if (channels == 1 && !needs.mono)
        channels = 3;
    if (channels == 4 && !needs.alpha)
        channels = 3;
    const unsigned bits = layout.bits == 16 && !needs.sixteenBit ? 8 : layout.bits;
    if (channels != layout.channels || bits != layout.bits || layout.swapRedBlue)
        return Rearrange(raster, layout.swapRedBlue, channels, bits);
    return raster;
}

ImagePtr MakeImage(size_t width, size_t height, PixelFormatEnums format)
{
    const auto& info = GetPixelFormatInfo(format);
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = format;
    state->tlPixelFormat = info.pfnc;
    state->tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    state->payloadType = PAYLOAD_TYPE_IMAGE;
    state->stride = RowBytes(info, width);
    const size_t size = state->stride * height;
    state->bufferSize = state->imageSize = state->validPayloadSize = size;
    state->ownedData = TranslateStdErrors([&] { return std::make_unique<std::byte[]>(size); });
    // A plain pointer into ownedData; both sit in the same state and so share one lifetime.
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// With one or three channels, a depth other than 16 is taken as 8. Four channels pass at 8 bits
// only.
ImagePtr MakeImageFromRaster(size_t width, size_t height, unsigned channels, unsigned bits)
{
    PixelFormatEnums format = PixelFormat_Mono8;
    if (channels == 1)
        format = bits == 16 ? PixelFormat_Mono16 : PixelFormat_Mono8;
    else if (channels == 3)
        format = bits == 16 ? PixelFormat_RGB16 : PixelFormat_RGB8;
    else if (channels == 4 && bits == 8)
        format = PixelFormat_RGBa8;
    else
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
             "No pixel format holds " + std::to_string(channels) + " channels of " + std::to_string(bits) + " bits.");
    return MakeImage(width, height, format);
}

}  // namespace Corvex::internal::files
