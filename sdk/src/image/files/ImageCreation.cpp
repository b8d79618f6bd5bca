/*
 * Builds images that own their memory, either from a caller's bytes and geometry or as a duplicate
 * of another image. Both functions fill an ImageState, allocate its buffer, copy the bytes in and
 * hand the state to a new Image, so the source buffer may be freed afterwards. CreateFromData
 * checks the geometry and derives unpadded rows from the pixel format, while CreateCopy takes the
 * values as the source reports them.
 */
#include "Internal.h"
#include "image/ImageState.h"
#include "image/files/Codecs.h"
#include "image/files/ImageFiles.h"

#include <cstring>

namespace Corvex::internal::files
{

ImagePtr CreateFromData(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums format,
                        const void* pData, PayloadTypeInfoIDs payloadType, const size_t* dataSize)
{
    const auto& info = GetPixelFormatInfo(format);
    if (width == 0 || height == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "An image needs a width and a height of at least 1.");
    const size_t rowBytes = RowBytes(info, width);
    if (rowBytes > kMaxDecodedBytes || height > kMaxDecodedBytes / rowBytes)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "The image size " + std::to_string(width) + "x" + std::to_string(height) + " is too large.");
    const size_t imageSize = rowBytes * height;
    // A given size is checked even when pData is null. Without dataSize, pData must hold at least
    // imageSize bytes.
    if (dataSize && *dataSize < imageSize)
        Fail(CORVEX_ERR_BUFFER_TOO_SMALL, "The data holds " + std::to_string(*dataSize) + " bytes but a " +
                                              std::to_string(width) + "x" + std::to_string(height) + " " +
                                              std::string(info.name) + " image needs " + std::to_string(imageSize) +
                                              ".");
    // Bytes beyond the pixels are kept as payload: a 4x2 Mono8 image given 10 bytes has imageSize
    // 8, but bufferSize and validPayloadSize 10. When pData is null the buffer has room for the
    // pixels alone.
    const size_t bufferSize = dataSize && pData ? *dataSize : imageSize;

    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->offsetX = offsetX;
    state->offsetY = offsetY;
    state->pixelFormat = format;
    state->tlPixelFormat = info.pfnc;
    state->tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    state->payloadType = payloadType;
    state->stride = rowBytes;
    state->imageSize = imageSize;
    state->bufferSize = state->validPayloadSize = bufferSize;
    // make_unique zeroes the buffer, so without pData the image starts with zero bytes.
    state->ownedData = TranslateStdErrors([&] { return std::make_unique<std::byte[]>(bufferSize); });
    if (pData)
        std::memcpy(state->ownedData.get(), pData, bufferSize);
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

ImagePtr CreateCopy(const IImage& image)
{
    auto state = std::make_unique<internal::ImageState>();
    state->width = image.GetWidth();
    state->height = image.GetHeight();
    state->offsetX = image.GetXOffset();
    state->offsetY = image.GetYOffset();
    state->paddingX = image.GetXPadding();
    state->paddingY = image.GetYPadding();
    state->stride = image.GetStride();
    state->pixelFormat = image.GetPixelFormat();
    state->tlPixelFormat = image.GetTLPixelFormat();
    state->tlPixelFormatNamespace = image.GetTLPixelFormatNamespace();
    state->payloadType = image.GetTLPayloadType();
    state->id = image.GetID();
    state->streamIndex = image.GetStreamIndex();
    state->frameID = image.GetFrameID();
    state->timestamp = image.GetTimeStamp();
    state->chunkLayoutId = image.GetChunkLayoutId();
    // Read from Image's own state, so a source that is another implementation of IImage gives a
    // copy without it.
    if (const auto* own = dynamic_cast<const Image*>(&image))
        state->chunkData = own->State().chunkData;
    state->status = image.GetImageStatus();
    state->imageSize = image.GetImageSize();
    state->validPayloadSize = image.GetValidPayloadSize();
    state->colorProcessing = image.GetColorProcessing();
    state->compressed = image.IsCompressed();  // the copy holds the same payload
    const void* data = image.GetData();
    // A source without data yields a copy with its geometry, bufferSize 0 and no owned buffer.
    const size_t size = data ? image.GetBufferSize() : 0;
    state->bufferSize = size;
    if (size > 0)
    {
        state->ownedData = TranslateStdErrors([&] { return std::make_unique_for_overwrite<std::byte[]>(size); });
        std::memcpy(state->ownedData.get(), data, size);
        state->data = state->ownedData.get();
    }
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

}  // namespace Corvex::internal::files
