#pragma once

// The library's pixel-format table: what every part that touches pixels
// (streams, conversions, codecs) needs to know about a format.

#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace Corvex::internal
{

enum class PixelLayout : uint8_t
{
    Mono,   // one component per pixel
    Bayer,  // one component per pixel behind a colour filter array
    Rgb,    // R, G, B (interleaved unless the packing says planar)
    Bgr,    // interleaved B, G, R
    Rgba,
    Bgra,
    YCbCr,  // luma and chroma; componentOrder gives the byte order of one group
    Red,    // one colour channel of an RGB image
    Green,
    Blue,
    Polarized,    // 2x2 polariser cells (0/45/90/135 degrees), optionally over a Bayer filter
    Coord3D,      // range data, not light
    Confidence,   // per-pixel confidence of range data
    BiColor,      // two components per pixel from a bi-colour sensor
    SparseColor,  // sparse colour filter with clear (white) pixels
    Raw,          // opaque device data, one component per pixel
    Compressed,   // encoded payload, size not given by the geometry
    Other
};

// How components are laid out in memory.
enum class Packing : uint8_t
{
    None,        // each component in 1, 2 or 4 little-endian bytes
    Lsb,         // bit stream, components back to back, least significant bit first ("10p", "Mono1p")
    GigE,        // two 10/12-bit components in three bytes, high bits first ("10Packed", "12Packed")
    Lsb32,       // three 10-bit components in each 32-bit word, two padding bits on top
    Rgb565,      // 5-6-5 bits in a 16-bit word, first component in the low bits
    Planar,      // one full plane per component, unpacked
    PlanarLsb,   // one full plane per component, each an Lsb bit stream
    Float,       // IEEE single precision
    Compressed,  // encoded payload
};

enum class Polarization : uint8_t
{
    None,
    Mono,   // quad polariser over a monochrome sensor
    Bayer,  // quad polariser over each colour of a Bayer filter
};

// The equations behind a YCbCr format: full range BT.601 (the JFIF convention
// of the plain YCbCr and YUV formats) or limited ("studio") range BT.601 / BT.709.
enum class ChromaCoding : uint8_t
{
    None,
    Full,
    Bt601,
    Bt709,
};

// Every format stores its components little-endian; the field documents it
// and lets a future big-endian format state otherwise.
enum class Endianness : uint8_t
{
    Little,
    Big,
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
    Packing packing = Packing::None;
    Polarization polarization = Polarization::None;
    ChromaCoding chroma = ChromaCoding::None;
    // YCbCr formats: the components of one group in memory order, Y for each
    // luma sample, U for Cb, V for Cr (e.g. "UYVY" covers two pixels).
    std::string_view componentOrder = {};
    Endianness endianness = Endianness::Little;
};

// Null when the format is not in the table.
const PixelFormatInfo* FindPixelFormat(PixelFormatEnums format) noexcept;
const PixelFormatInfo* FindPixelFormatByPfnc(uint64_t pfnc) noexcept;
const PixelFormatInfo* FindPixelFormatByName(std::string_view name) noexcept;

// Throws CORVEX_ERR_INVALID_PARAMETER for a format not in the table.
const PixelFormatInfo& GetPixelFormatInfo(PixelFormatEnums format);

// Every PixelFormatEnums value below UNKNOWN_PIXELFORMAT has an entry.
std::span<const PixelFormatInfo> AllPixelFormats() noexcept;

// Bytes of one row of width pixels (rounded up to whole bytes).
inline size_t RowBytes(const PixelFormatInfo& info, size_t width) noexcept
{
    return (width * info.bitsPerPixel + 7) / 8;
}

}  // namespace Corvex::internal
