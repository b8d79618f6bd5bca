#pragma once

// The library's pixel-format table: what every part that touches pixels
// (streams, conversions, codecs) needs to know about a format.

#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Corvex::internal
{

enum class PixelLayout : uint8_t
{
    Mono,   // one component per pixel
    Bayer,  // one component per pixel behind a colour filter array
    Rgb,    // interleaved R, G, B
    Bgr,    // interleaved B, G, R
    Rgba,
    Bgra,
    Other
};

struct PixelFormatInfo
{
    PixelFormatEnums format;
    std::string_view name;  // the feature entry / PFNC name, e.g. "BayerRG12p"
    uint8_t bitsPerPixel;   // storage bits of one pixel (all channels)
    uint8_t channels;
    uint8_t bitsPerComponent;  // significant bits of one component
    PixelFormatIntType intType;
    uint32_t pfnc;  // PFNC code; 0 when the format has none
    PixelLayout layout;
    PixelColorFilterEnums colorFilter;  // CFA of Bayer formats, PixelColorFilter_None otherwise
};

// Null when the format is not in the table.
const PixelFormatInfo* FindPixelFormat(PixelFormatEnums format) noexcept;
const PixelFormatInfo* FindPixelFormatByPfnc(uint64_t pfnc) noexcept;
const PixelFormatInfo* FindPixelFormatByName(std::string_view name) noexcept;

// Throws CORVEX_ERR_INVALID_PARAMETER for a format not in the table.
const PixelFormatInfo& GetPixelFormatInfo(PixelFormatEnums format);

// Bytes of one row of width pixels (rounded up to whole bytes).
inline size_t RowBytes(const PixelFormatInfo& info, size_t width) noexcept
{
    return (width * info.bitsPerPixel + 7) / 8;
}

}  // namespace Corvex::internal
