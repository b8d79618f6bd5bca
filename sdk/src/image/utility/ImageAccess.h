#pragma once

// Shared plumbing of the image utilities: reading the pixels of a source,
// making result images and handing a result to a destination image.

#include "Corvex/Image.h"
#include "image/PixelFormatTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Corvex::internal
{

/*
 * The pixels of an unpacked image: 8 or 16 bits per component, channels
 * interleaved, rows stride bytes apart.
 */
struct ComponentView
{
    const PixelFormatInfo* info = nullptr;
    const std::byte* data = nullptr;
    size_t width = 0;
    size_t height = 0;
    size_t stride = 0;
    size_t channels = 0;
    size_t bytesPerComponent = 0;  // 1 or 2
    uint32_t maxValue = 0;         // largest value of a component: 2^bitsPerComponent - 1

    const std::byte* Row(size_t y) const noexcept { return data + y * stride; }
    uint32_t At(const std::byte* row, size_t index) const noexcept
    {
        if (bytesPerComponent == 1)
            return static_cast<uint8_t>(row[index]);
        uint16_t value;
        std::memcpy(&value, row + 2 * index, 2);
        return value;
    }
    // Channel positions of red, green, blue (all 0 for mono).
    size_t RedIndex() const noexcept;
    size_t BlueIndex() const noexcept;
    bool IsColor() const noexcept { return channels >= 3; }
};

// The pixel buffer of image checked for operation: valid, not empty, a known
// format whose components are whole bytes (packed and signed formats raise
// CORVEX_ERR_IM_NOT_SUPPORTED unless allowSigned).
ComponentView ViewComponents(const IImage& image, const char* operation, bool allowSigned = false);
ComponentView ViewComponents(const ImagePtr& image, const char* operation, bool allowSigned = false);

// A new zeroed image of that geometry and format owning its pixels; it takes
// the frame ID, timestamp and offsets of origin.
ImagePtr NewImage(const IImage& origin, size_t width, size_t height, PixelFormatEnums format);
// The writable pixels and stride of an image made by NewImage.
std::byte* MutablePixels(const ImagePtr& image) noexcept;

// Writes result into destination by the library's one rule for destination
// forms (internal::WriteResult); result is left empty.
void AssignToDestination(ImagePtr& destination, const ImagePtr& result, const char* operation);

}  // namespace Corvex::internal
