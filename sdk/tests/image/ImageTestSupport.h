/*
 * Builds an image straight from its internal state and reads its buffer back as typed samples. The
 * vector form of MakeImage turns an element count into bytes and forwards to the raw form, and
 * Bytes forwards to Pixels. Reading back copies everything GetImageSize reports rather than going
 * row by row, so row padding isn't stripped.
 */
#pragma once

// Images made from bytes in memory, for the conversion tests.

#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Corvex::testing
{

// An image owning a copy of bytes; rows are tightly packed unless stride is given.
inline ImagePtr MakeImage(size_t width, size_t height, PixelFormatEnums format, const void* bytes, size_t size,
                          size_t stride = 0)
{
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = format;
    state->stride = stride != 0 ? stride : internal::RowBytes(internal::GetPixelFormatInfo(format), width);
    state->ownedData = std::make_unique<std::byte[]>(size);
    std::memcpy(state->ownedData.get(), bytes, size);
    // Points into the heap block owned by the same state, so it stays valid when the state is
    // moved into the image.
    state->data = state->ownedData.get();
    state->bufferSize = state->imageSize = size;
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

template <class T>
ImagePtr MakeImage(size_t width, size_t height, PixelFormatEnums format, const std::vector<T>& values)
{
    return MakeImage(width, height, format, values.data(), values.size() * sizeof(T));
}

template <class T>
std::vector<T> Pixels(const ImagePtr& image)
{
    // Integer division drops trailing bytes that don't fill a whole T.
    std::vector<T> out(image->GetImageSize() / sizeof(T));
    std::memcpy(out.data(), image->GetData(), out.size() * sizeof(T));
    return out;
}

inline std::vector<uint8_t> Bytes(const ImagePtr& image)
{
    return Pixels<uint8_t>(image);
}

}  // namespace Corvex::testing
