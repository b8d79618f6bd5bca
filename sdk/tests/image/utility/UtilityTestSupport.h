#pragma once

// Small images made from plain component lists, and reading them back.

#include "Corvex/Exception.h"
#include "Corvex/Image.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace utility_test
{

// An image owning a copy of components (row-major, channels interleaved),
// 8- or 16-bit per component as the format says; rows get padding bytes
// so strides other than the row size are exercised.
inline Corvex::ImagePtr MakeImage(size_t width, size_t height, Corvex::PixelFormatEnums format,
                                  const std::vector<uint32_t>& components, size_t bytesPerComponent, size_t padding = 3)
{
    auto state = std::make_unique<Corvex::internal::ImageState>();
    const size_t rowBytes = components.size() / height * bytesPerComponent;
    state->width = width;
    state->height = height;
    state->stride = rowBytes + padding;
    state->paddingX = padding;
    state->pixelFormat = format;
    state->payloadType = Corvex::PAYLOAD_TYPE_IMAGE;
    state->frameID = 77;
    state->timestamp = 123456;
    state->bufferSize = state->stride * height;
    state->imageSize = state->bufferSize;
    state->ownedData.reset(new std::byte[state->bufferSize]());
    state->data = state->ownedData.get();
    const size_t perRow = components.size() / height;
    for (size_t y = 0; y < height; ++y)
        for (size_t i = 0; i < perRow; ++i)
        {
            std::byte* at = state->data + y * state->stride + i * bytesPerComponent;
            const uint32_t value = components[y * perRow + i];
            if (bytesPerComponent == 1)
                *at = static_cast<std::byte>(value);
            else
            {
                const uint16_t wide = static_cast<uint16_t>(value);
                std::memcpy(at, &wide, 2);
            }
        }
    return Corvex::ImagePtr(Corvex::BasePtr<Corvex::IImage>(new Corvex::Image(std::move(state))));
}

// An empty image to receive results in the destination forms.
inline Corvex::ImagePtr EmptyImage()
{
    return Corvex::ImagePtr(
        Corvex::BasePtr<Corvex::IImage>(new Corvex::Image(std::make_unique<Corvex::internal::ImageState>())));
}

// The components of an image, row-major, without padding.
inline std::vector<uint32_t> Components(const Corvex::ImagePtr& image)
{
    const auto& info = Corvex::internal::GetPixelFormatInfo(image->GetPixelFormat());
    const size_t bytes = info.bitsPerPixel / info.channels / 8;
    const size_t perRow = image->GetWidth() * info.channels;
    std::vector<uint32_t> result;
    const auto* data = static_cast<const std::byte*>(image->GetData());
    for (size_t y = 0; y < image->GetHeight(); ++y)
        for (size_t i = 0; i < perRow; ++i)
        {
            const std::byte* at = data + y * image->GetStride() + i * bytes;
            if (bytes == 1)
                result.push_back(static_cast<uint8_t>(*at));
            else
            {
                uint16_t wide;
                std::memcpy(&wide, at, 2);
                result.push_back(wide);
            }
        }
    return result;
}

// The error code a call raises (CORVEX_ERR_SUCCESS when it raises none).
inline Corvex::Error ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Corvex::Exception& e)
    {
        EXPECT_NE(std::string(e.GetErrorMessage()), "");
        return e.GetError();
    }
    return Corvex::CORVEX_ERR_SUCCESS;
}

// A deterministic spread of values 0..maxValue.
inline std::vector<uint32_t> Pattern(size_t count, uint32_t maxValue, uint32_t seed = 1)
{
    std::vector<uint32_t> values(count);
    uint32_t state = seed * 2654435761u + 12345u;
    for (auto& value : values)
    {
        state = state * 1664525u + 1013904223u;
        value = (state >> 8) % (maxValue + 1);
    }
    return values;
}

}  // namespace utility_test
