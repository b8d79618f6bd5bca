/*
 * Holds the constant table of supported pixel formats and finds entries by enumerator, by PFNC
 * code or by name. Lookup by enumerator goes through an array built on first use, while the other
 * two scan the table. The Find functions answer null when there is no entry, and
 * GetPixelFormatInfo raises an error instead. Results point into the table itself, so they stay
 * valid for the whole run and must not be freed.
 */
#include "image/PixelFormatTable.h"

#include "Internal.h"

#include <algorithm>
#include <array>
#include <string>

namespace Corvex::internal
{
namespace
{

// Marks the rows without a colour filter. When adding a row, keep two sizes apart: bits per pixel
// is storage and component bits is precision, so Mono10, Mono10Packed and Mono10p store 16, 12 and
// 10 bits but all have 10 significant ones. The code offers a cross-check, since its
// second-highest byte repeats the bits per pixel: 0x010C0004 has 0x0C, which is 12, and 0x02180014
// has 0x18, which is 24.
constexpr PixelColorFilterEnums kNoCfa = PixelColorFilter_None;

// Order does not matter; lookups build their own indexes.
constexpr PixelFormatInfo kFormats[] = {
    // format, name, bpp, channels, component bits, int type, PFNC, layout, CFA
    {PixelFormat_Mono1p, "Mono1p", 1, 1, 1, IntType_UNKNOWN, 0x01010037, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono2p, "Mono2p", 2, 1, 2, IntType_UNKNOWN, 0x01020038, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono4p, "Mono4p", 4, 1, 4, IntType_UNKNOWN, 0x01040039, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono8, "Mono8", 8, 1, 8, IntType_UINT8, 0x01080001, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono8s, "Mono8s", 8, 1, 8, IntType_INT8, 0x01080002, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono10, "Mono10", 16, 1, 10, IntType_UINT10, 0x01100003, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono10p, "Mono10p", 10, 1, 10, IntType_UINT10p, 0x010A0046, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono10Packed, "Mono10Packed", 12, 1, 10, IntType_UINT10P, 0x010C0004, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono12, "Mono12", 16, 1, 12, IntType_UINT12, 0x01100005, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono12p, "Mono12p", 12, 1, 12, IntType_UINT12p, 0x010C0047, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono12Packed, "Mono12Packed", 12, 1, 12, IntType_UINT12P, 0x010C0006, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono14, "Mono14", 16, 1, 14, IntType_UINT14, 0x01100025, PixelLayout::Mono, kNoCfa},
    {PixelFormat_Mono16, "Mono16", 16, 1, 16, IntType_UINT16, 0x01100007, PixelLayout::Mono, kNoCfa},

    {PixelFormat_BayerGR8, "BayerGR8", 8, 1, 8, IntType_UINT8, 0x01080008, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG8, "BayerRG8", 8, 1, 8, IntType_UINT8, 0x01080009, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB8, "BayerGB8", 8, 1, 8, IntType_UINT8, 0x0108000A, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG8, "BayerBG8", 8, 1, 8, IntType_UINT8, 0x0108000B, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGR10, "BayerGR10", 16, 1, 10, IntType_UINT10, 0x0110000C, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG10, "BayerRG10", 16, 1, 10, IntType_UINT10, 0x0110000D, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB10, "BayerGB10", 16, 1, 10, IntType_UINT10, 0x0110000E, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG10, "BayerBG10", 16, 1, 10, IntType_UINT10, 0x0110000F, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGR12, "BayerGR12", 16, 1, 12, IntType_UINT12, 0x01100010, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG12, "BayerRG12", 16, 1, 12, IntType_UINT12, 0x01100011, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB12, "BayerGB12", 16, 1, 12, IntType_UINT12, 0x01100012, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG12, "BayerBG12", 16, 1, 12, IntType_UINT12, 0x01100013, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGR16, "BayerGR16", 16, 1, 16, IntType_UINT16, 0x0110002E, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG16, "BayerRG16", 16, 1, 16, IntType_UINT16, 0x0110002F, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB16, "BayerGB16", 16, 1, 16, IntType_UINT16, 0x01100030, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG16, "BayerBG16", 16, 1, 16, IntType_UINT16, 0x01100031, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerBG10p, "BayerBG10p", 10, 1, 10, IntType_UINT10p, 0x010A0052, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGB10p, "BayerGB10p", 10, 1, 10, IntType_UINT10p, 0x010A0054, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerGR10p, "BayerGR10p", 10, 1, 10, IntType_UINT10p, 0x010A0056, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG10p, "BayerRG10p", 10, 1, 10, IntType_UINT10p, 0x010A0058, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerBG12p, "BayerBG12p", 12, 1, 12, IntType_UINT12p, 0x010C0053, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGB12p, "BayerGB12p", 12, 1, 12, IntType_UINT12p, 0x010C0055, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerGR12p, "BayerGR12p", 12, 1, 12, IntType_UINT12p, 0x010C0057, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG12p, "BayerRG12p", 12, 1, 12, IntType_UINT12p, 0x010C0059, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGR10Packed, "BayerGR10Packed", 12, 1, 10, IntType_UINT10P, 0x010C0026, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG10Packed, "BayerRG10Packed", 12, 1, 10, IntType_UINT10P, 0x010C0027, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB10Packed, "BayerGB10Packed", 12, 1, 10, IntType_UINT10P, 0x010C0028, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG10Packed, "BayerBG10Packed", 12, 1, 10, IntType_UINT10P, 0x010C0029, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},
    {PixelFormat_BayerGR12Packed, "BayerGR12Packed", 12, 1, 12, IntType_UINT12P, 0x010C002A, PixelLayout::Bayer,
     PixelColorFilter_BayerGR},
    {PixelFormat_BayerRG12Packed, "BayerRG12Packed", 12, 1, 12, IntType_UINT12P, 0x010C002B, PixelLayout::Bayer,
     PixelColorFilter_BayerRG},
    {PixelFormat_BayerGB12Packed, "BayerGB12Packed", 12, 1, 12, IntType_UINT12P, 0x010C002C, PixelLayout::Bayer,
     PixelColorFilter_BayerGB},
    {PixelFormat_BayerBG12Packed, "BayerBG12Packed", 12, 1, 12, IntType_UINT12P, 0x010C002D, PixelLayout::Bayer,
     PixelColorFilter_BayerBG},

    {PixelFormat_RGB8, "RGB8", 24, 3, 8, IntType_UINT8, 0x02180014, PixelLayout::Rgb, kNoCfa},
    {PixelFormat_BGR8, "BGR8", 24, 3, 8, IntType_UINT8, 0x02180015, PixelLayout::Bgr, kNoCfa},
    {PixelFormat_RGBa8, "RGBa8", 32, 4, 8, IntType_UINT8, 0x02200016, PixelLayout::Rgba, kNoCfa},
    {PixelFormat_BGRa8, "BGRa8", 32, 4, 8, IntType_UINT8, 0x02200017, PixelLayout::Bgra, kNoCfa},
    {PixelFormat_RGB10, "RGB10", 48, 3, 10, IntType_UINT10, 0x02300018, PixelLayout::Rgb, kNoCfa},
    {PixelFormat_BGR10, "BGR10", 48, 3, 10, IntType_UINT10, 0x02300019, PixelLayout::Bgr, kNoCfa},
    {PixelFormat_RGB12, "RGB12", 48, 3, 12, IntType_UINT12, 0x0230001A, PixelLayout::Rgb, kNoCfa},
    {PixelFormat_BGR12, "BGR12", 48, 3, 12, IntType_UINT12, 0x0230001B, PixelLayout::Bgr, kNoCfa},
    {PixelFormat_RGB16, "RGB16", 48, 3, 16, IntType_UINT16, 0x02300033, PixelLayout::Rgb, kNoCfa},
    {PixelFormat_BGR16, "BGR16", 48, 3, 16, IntType_UINT16, 0x0230004B, PixelLayout::Bgr, kNoCfa},
    // The legacy name of RGB8: same bytes, no code of its own.
    {PixelFormat_RGB8Packed, "RGB8Packed", 24, 3, 8, IntType_UINT8, 0, PixelLayout::Rgb, kNoCfa},
};

}  // namespace

// Gives null both for values outside the enumeration and for enumerators that have no row in the
// table, so callers handle unsupported formats in one way. The index is a function-local static,
// whose initialisation the language guarantees to run once even when several threads arrive
// together.
const PixelFormatInfo* FindPixelFormat(PixelFormatEnums format) noexcept
{
    // Direct index: the enumeration is dense and the table is built once.
    static const auto index = [] {
        // The empty braces set every slot to null, which is what an enumerator without a row
        // keeps.
        std::array<const PixelFormatInfo*, NUM_PIXELFORMAT> result{};
        // Iterates by reference because the addresses are stored: with a copy, each pointer would
        // dangle after its loop step. Should two rows name the same format, the later one would
        // win.
        for (const auto& info : kFormats)
            result[info.format] = &info;
        return result;
    }();
    // The cast turns a negative value into a very large one, -1 into 4294967295 with 32-bit
    // integers, so a single comparison covers both ends of the range.
    if (static_cast<unsigned>(format) >= index.size())
        return nullptr;
    return index[format];
}

// Takes 64 bits, the width in which an image stores its transport-layer format, although the codes
// in the table fit in 32.
const PixelFormatInfo* FindPixelFormatByPfnc(uint64_t pfnc) noexcept
{
    // Zero marks a row without a code of its own, as RGB8Packed has. Without this test, looking up
    // 0 would return that row.
    if (pfnc == 0)
        return nullptr;
    // Compares only the low 32 bits, so a match is provisional until the next line has checked the
    // whole value.
    const auto it = std::ranges::find(kFormats, static_cast<uint32_t>(pfnc), &PixelFormatInfo::pfnc);
    // The full comparison rejects codes with higher bits set: 0x101080001 is cut to 0x01080001 and
    // finds Mono8, but differs from it in 64 bits. The end test has to come first, since the end
    // iterator must not be dereferenced.
    return it == std::end(kFormats) || it->pfnc != pfnc ? nullptr : &*it;
}

// The match is exact and case-sensitive, so "mono8" finds nothing. RGB8Packed can be found by this
// name although it has no code to search for.
const PixelFormatInfo* FindPixelFormatByName(std::string_view name) noexcept
{
    // Compares the characters of the names, not their addresses, so the argument may be part of a
    // longer string and needs no terminating zero.
    const auto it = std::ranges::find(kFormats, name, &PixelFormatInfo::name);
    return it == std::end(kFormats) ? nullptr : &*it;
}

// For callers that cannot go on without the format's properties: they get a reference and need no
// null check. Use FindPixelFormat where an unsupported format is an ordinary case.
const PixelFormatInfo& GetPixelFormatInfo(PixelFormatEnums format)
{
    if (const auto* info = FindPixelFormat(format))
        return *info;
    // The message shows the numeric value because an unsupported format has no row to take a name
    // from. Fail must not return, as there is no reference to give back after it.
    Fail(CORVEX_ERR_INVALID_PARAMETER,
         "Pixel format " + std::to_string(static_cast<int>(format)) + " is not supported.");
}

}  // namespace Corvex::internal
