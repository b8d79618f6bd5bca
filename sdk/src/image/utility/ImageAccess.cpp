/*
 * Gives the image utilities checked access to source pixels and makes the images they return. A
 * source passes through ViewComponents, which reports unusable images through Fail and otherwise
 * yields a ComponentView that only points into the source, so the source must outlive it. Results
 * start in NewImage as zeroed buffers carrying the origin's frame attributes, are filled through
 * MutablePixels and can be handed on by AssignToDestination. Those last two cast to Image without
 * a check, so they need a non-null image of that type, such as NewImage returns.
 */
#include "image/utility/ImageAccess.h"

#include "Internal.h"
#include "image/ImageState.h"
#include "image/convert/Convert.h"

#include <limits>
#include <string>

namespace Corvex::internal
{

size_t ComponentView::RedIndex() const noexcept
{
    return info->layout == PixelLayout::Bgr || info->layout == PixelLayout::Bgra ? 2 : 0;
}

size_t ComponentView::BlueIndex() const noexcept
{
    // Mono has one channel, so blue must share index 0; the layout test below would give 2, which
    // lies outside the pixel.
    if (channels < 3)
        return 0;
    return info->layout == PixelLayout::Bgr || info->layout == PixelLayout::Bgra ? 0 : 2;
}

ComponentView ViewComponents(const IImage& image, const char* operation, bool allowSigned)
{
    const auto* info = FindPixelFormat(image.GetPixelFormat());
    if (info == nullptr)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, std::string(operation) + " does not support pixel format " +
                                              std::string(image.GetPixelFormatName().c_str()) + ".");
    if (image.IsCompressed())
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, std::string(operation) +
                                              " needs the pixels of a compressed image; convert it first (Convert "
                                              "decompresses it).");
    const size_t componentBits = info->bitsPerPixel / info->channels;
    // componentBits is the storage width, so a 12-bit component held in 16 bits is accepted and
    // one packed into 12 is refused. The remainder test catches pixels that do not divide evenly
    // among the channels, which the integer division above would hide.
    const bool wholeBytes = info->bitsPerPixel % info->channels == 0 && (componentBits == 8 || componentBits == 16);
    const bool isSigned = info->intType == IntType_INT8 || info->intType == IntType_INT16;
    if (!wholeBytes || (isSigned && !allowSigned) || info->intType == IntType_FLOAT32)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, std::string(operation) + " does not support pixel format " +
                                              std::string(info->name) +
                                              "; convert the image to an unpacked 8- or 16-bit format first.");
    ComponentView view;
    view.info = info;
    view.width = image.GetWidth();
    view.height = image.GetHeight();
    view.stride = image.GetStride();
    view.channels = info->channels;
    view.bytesPerComponent = componentBits / 8;
    // Uses the significant bits, not the storage width: 12 bits in a 16-bit component give 2^12 -
    // 1 = 4095.
    view.maxValue = static_cast<uint32_t>((uint64_t{1} << info->bitsPerComponent) - 1);
    // Must come before the size computation, where a height of 0 would make height - 1 wrap.
    if (view.width == 0 || view.height == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, std::string(operation) + " needs an image with pixels; this one is " +
                                               std::to_string(view.width) + " x " + std::to_string(view.height) + ".");
    if (view.stride < RowBytes(*info, view.width))
        Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image's rows (" + std::to_string(view.stride) +
                                            " bytes apart) are shorter than " + std::to_string(view.width) +
                                            " pixels.");
    // The last row needs no padding: 10 rows of 1000 one-byte pixels at stride 1024 need 1024 * 9
    // + 1000 = 10216 bytes, not 10240. A reported buffer size of 0 skips the comparison.
    const size_t needed = view.stride * (view.height - 1) + RowBytes(*info, view.width);
    if (image.GetBufferSize() != 0 && image.GetBufferSize() < needed)
        Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image's buffer holds " +
                                            std::to_string(image.GetBufferSize()) + " bytes, its pixels need " +
                                            std::to_string(needed) + ".");
    view.data = static_cast<const std::byte*>(image.GetData());
    if (view.data == nullptr)
        Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image has no pixel buffer.");
    return view;
}

ComponentView ViewComponents(const ImagePtr& image, const char* operation, bool allowSigned)
{
    if (!image.IsValid())
        Fail(CORVEX_ERR_INVALID_PARAMETER, std::string(operation) + ": the source image pointer is null.");
    return ViewComponents(*image.get(), operation, allowSigned);
}

ImagePtr NewImage(const IImage& origin, size_t width, size_t height, PixelFormatEnums format)
{
    const PixelFormatInfo& info = GetPixelFormatInfo(format);
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->offsetX = origin.GetXOffset();
    state->offsetY = origin.GetYOffset();
    state->stride = RowBytes(info, width);
    // Dividing the limit detects an overflow of stride * height without performing it; the height
    // test avoids a division by zero.
    if (height != 0 && state->stride > std::numeric_limits<size_t>::max() / height)
        Fail(CORVEX_ERR_IM_MALLOC,
             "An image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large.");
    state->pixelFormat = format;
    state->tlPixelFormat = info.pfnc;
    state->tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    state->payloadType = PAYLOAD_TYPE_IMAGE;
    // The result describes the origin's frame, as a conversion does.
    state->id = origin.GetID();
    state->streamIndex = origin.GetStreamIndex();
    state->frameID = origin.GetFrameID();
    state->timestamp = origin.GetTimeStamp();
    // Chunk data is reached through Image's state, so an origin of another IImage type passes none
    // on.
    if (const auto* image = dynamic_cast<const Image*>(&origin))
        state->chunkData = image->State().chunkData;
    state->bufferSize = state->stride * height;
    state->imageSize = state->bufferSize;
    state->validPayloadSize = state->bufferSize;
    // At least one byte is allocated, so an image of zero size still has a non-null data pointer.
    // The nothrow form returns null on failure, which is then reported as CORVEX_ERR_IM_MALLOC
    // instead of std::bad_alloc.
    state->ownedData.reset(new (std::nothrow) std::byte[std::max<size_t>(state->bufferSize, 1)]());
    if (!state->ownedData)
        Fail(CORVEX_ERR_IM_MALLOC, "Unable to allocate " + std::to_string(state->bufferSize) + " bytes for a " +
                                       std::to_string(width) + " x " + std::to_string(height) + " image.");
    // Must be set before the move below, which leaves state null.
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

std::byte* MutablePixels(const ImagePtr& image) noexcept
{
    return static_cast<Image*>(image.get())->State().data;
}

void AssignToDestination(ImagePtr& destination, const ImagePtr& result, const char* operation)
{
    WriteResult(destination, static_cast<Image*>(result.get())->State(), operation);
}

}  // namespace Corvex::internal
