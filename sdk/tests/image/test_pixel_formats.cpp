// The pixel-format table and the row packers: byte-exact layouts of every packing.

#include "Corvex/Image.h"
#include "image/PixelFormatTable.h"
#include "image/convert/Pack.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Corvex;
using namespace Corvex::internal;

namespace
{

// Checks the table against itself: the lookups by value, name and code must agree, and the fields
// of one entry must not contradict each other. The expected values of single formats are in
// KnownEntries.
TEST(PixelFormatTable, DescribesEveryFormatOnceWithConsistentGeometry)
{
    std::set<std::string_view> names;
    std::set<uint32_t> codes;
    // Relies on the enumerators running from 0 without gaps up to UNKNOWN_PIXELFORMAT, the end
    // marker; a value with no entry stops the test at the null check, before info is dereferenced.
    for (int value = 0; value < UNKNOWN_PIXELFORMAT; ++value)
    {
        const auto* info = FindPixelFormat(static_cast<PixelFormatEnums>(value));
        ASSERT_NE(info, nullptr) << value;
        EXPECT_EQ(info->format, value);
        EXPECT_TRUE(names.insert(info->name).second) << info->name;
        // Compares addresses, so a lookup has to return the same table entry and not an equal
        // copy.
        EXPECT_EQ(FindPixelFormatByName(info->name), info);
        // Entries whose pfnc is 0 skip these checks, so several of them can share the 0 without
        // counting as duplicates.
        if (info->pfnc != 0)
        {
            EXPECT_TRUE(codes.insert(info->pfnc).second) << info->name;
            EXPECT_EQ(FindPixelFormatByPfnc(info->pfnc), info) << info->name;
            // The code's size field is the storage bits per pixel.
            EXPECT_EQ((info->pfnc >> 16) & 0xFF, info->bitsPerPixel) << info->name;
        }
        EXPECT_GE(info->channels, 1) << info->name;
        EXPECT_EQ(info->endianness, Endianness::Little) << info->name;
        // Holds in both directions: a Bayer entry without a filter fails, and so does a filter on
        // an entry that meets none of the three conditions. LLCBayerRG8 is admitted by its name
        // alone.
        EXPECT_EQ(info->colorFilter != PixelColorFilter_None, info->layout == PixelLayout::Bayer ||
                                                                  info->polarization == Polarization::Bayer ||
                                                                  info->name == "LLCBayerRG8")
            << info->name;
        if (info->layout == PixelLayout::YCbCr)
            EXPECT_FALSE(info->componentOrder.empty()) << info->name;
    }
    EXPECT_EQ(FindPixelFormat(UNKNOWN_PIXELFORMAT), nullptr);
    // The loop found one distinct entry per value, so an equal size proves that the table holds no
    // extra or repeated entries.
    EXPECT_EQ(AllPixelFormats().size(), static_cast<size_t>(UNKNOWN_PIXELFORMAT));
}

TEST(PixelFormatTable, KnownEntries)
{
    struct Case
    {
        PixelFormatEnums format;
        // bpp is the storage per pixel, not channels times bits. RGB10p32 keeps 3 x 10 = 30 bits
        // in 32, and YCbCr411 shares two chroma bytes among four luma bytes: 6 bytes for 4 pixels,
        // 12 bits each.
        unsigned bpp, channels, bits;
        // IntType_UINT12p and IntType_UINT12P are different enumerators, told apart only by the
        // case of the last letter: the first goes with Lsb packing, the second with GigE.
        PixelFormatIntType intType;
        Packing packing;
        PixelLayout layout;
    };
    const Case cases[] = {
        {PixelFormat_Mono8, 8, 1, 8, IntType_UINT8, Packing::None, PixelLayout::Mono},
        {PixelFormat_Mono12p, 12, 1, 12, IntType_UINT12p, Packing::Lsb, PixelLayout::Mono},
        {PixelFormat_Mono12Packed, 12, 1, 12, IntType_UINT12P, Packing::GigE, PixelLayout::Mono},
        {PixelFormat_Mono1p, 1, 1, 1, IntType_UNKNOWN, Packing::Lsb, PixelLayout::Mono},
        {PixelFormat_BayerGB10p, 10, 1, 10, IntType_UINT10p, Packing::Lsb, PixelLayout::Bayer},
        {PixelFormat_RGB10p32, 32, 3, 10, IntType_UNKNOWN, Packing::Lsb32, PixelLayout::Rgb},
        {PixelFormat_BGRa12p, 48, 4, 12, IntType_UINT12p, Packing::Lsb, PixelLayout::Bgra},
        {PixelFormat_RGB16_Planar, 48, 3, 16, IntType_UINT16, Packing::Planar, PixelLayout::Rgb},
        {PixelFormat_YUV422Packed, 16, 3, 8, IntType_UINT8, Packing::None, PixelLayout::YCbCr},
        {PixelFormat_YCbCr411_8_CbYYCrYY, 12, 3, 8, IntType_UINT8, Packing::None, PixelLayout::YCbCr},
        {PixelFormat_YCbCr709_422_12p_CbYCrY, 24, 3, 12, IntType_UINT12p, Packing::Lsb, PixelLayout::YCbCr},
        {PixelFormat_Mono32f, 32, 1, 32, IntType_FLOAT32, Packing::Float, PixelLayout::Mono},
        {PixelFormat_Polarized12p, 12, 1, 12, IntType_UINT12p, Packing::Lsb, PixelLayout::Polarized},
        {PixelFormat_Coord3D_ABC16, 48, 3, 16, IntType_UINT16, Packing::None, PixelLayout::Coord3D},
    };
    for (const auto& c : cases)
    {
        const auto& info = GetPixelFormatInfo(c.format);
        SCOPED_TRACE(std::string(info.name));
        EXPECT_EQ(info.bitsPerPixel, c.bpp);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bitsPerComponent, c.bits);
        EXPECT_EQ(info.intType, c.intType);
        EXPECT_EQ(info.packing, c.packing);
        EXPECT_EQ(info.layout, c.layout);
    }
    // Spot checks of the fields that Case does not carry. The first two formats are both 4:2:2
    // with 8-bit components and differ in the byte order within a pixel pair.
    EXPECT_EQ(GetPixelFormatInfo(PixelFormat_YUV422_8_UYVY).componentOrder, "UYVY");
    EXPECT_EQ(GetPixelFormatInfo(PixelFormat_YCbCr422_8).componentOrder, "YUYV");
    EXPECT_EQ(GetPixelFormatInfo(PixelFormat_YCbCr601_422_8).chroma, ChromaCoding::Bt601);
    EXPECT_EQ(GetPixelFormatInfo(PixelFormat_BayerRGPolarized8).polarization, Polarization::Bayer);
    EXPECT_EQ(GetPixelFormatInfo(PixelFormat_BayerBG12p).colorFilter, PixelColorFilter_BayerBG);
}

// Components and their exact memory form, in both directions.
TEST(ComponentPacking, ByteExactLayouts)
{
    struct Case
    {
        const char* what;
        Packing packing;
        // For Rgb565 this is 5 although the middle component has 6 bits and reaches 63 in the case
        // below.
        unsigned bits;
        std::vector<uint16_t> components;
        // Lsb fills each byte from its low bit: 0x123, 0x456 give 0x23, then 0x61 (low digit of
        // the second above the high digit of the first), then 0x45. GigE stores the high 8 bits of
        // each component in the outer bytes and the low bits in the middle one: 0x12, 0x63, 0x45.
        // Bits left over in the last byte are zero.
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"12p pair", Packing::Lsb, 12, {0x123, 0x456}, {0x23, 0x61, 0x45}},
        {"12p odd count", Packing::Lsb, 12, {0xABC, 0x123, 0xFFF}, {0xBC, 0x3A, 0x12, 0xFF, 0x0F}},
        {"12p long run",
         Packing::Lsb,
         12,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {0x01, 0x20, 0x00, 0x03, 0x40, 0x00, 0x05, 0x60, 0x00, 0x07, 0x80, 0x00}},
        {"10p quad", Packing::Lsb, 10, {0x3FF, 0x000, 0x155, 0x2AA}, {0xFF, 0x03, 0x50, 0x95, 0xAA}},
        {"10p two quads",
         Packing::Lsb,
         10,
         {1, 2, 3, 4, 0x3FF, 0x3FF, 0x3FF, 0x3FF},
         {0x01, 0x08, 0x30, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"12Packed", Packing::GigE, 12, {0x123, 0x456}, {0x12, 0x63, 0x45}},
        {"10Packed", Packing::GigE, 10, {0x3FF, 0x001}, {0xFF, 0x13, 0x00}},
        {"12Packed odd count", Packing::GigE, 12, {0xABC}, {0xAB, 0x0C}},
        {"1p", Packing::Lsb, 1, {1, 0, 1, 1, 0, 0, 0, 1, 1}, {0x8D, 0x01}},
        {"2p", Packing::Lsb, 2, {3, 0, 1, 2}, {0x93}},
        {"4p", Packing::Lsb, 4, {0xA, 0x5, 0xF}, {0x5A, 0x0F}},
        {"14p", Packing::Lsb, 14, {0x3FFF, 0x0001}, {0xFF, 0x7F, 0x00, 0x00}},
        {"10p32", Packing::Lsb32, 10, {0x3FF, 0x000, 0x155}, {0xFF, 0x03, 0x50, 0x15}},
        {"565", Packing::Rgb565, 5, {31, 0, 0, 0, 63, 31}, {0x1F, 0x00, 0xE0, 0xFF}},
        {"8-bit containers", Packing::None, 8, {1, 255}, {0x01, 0xFF}},
        {"16-bit containers", Packing::None, 12, {0xABC, 0x001}, {0xBC, 0x0A, 0x01, 0x00}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The size rounds up to whole bytes: three 12-bit components take 36 bits, so 5 bytes. It
        // is an ASSERT because the calls below work on buffers of exactly c.bytes.size() bytes.
        ASSERT_EQ(PackedBytes(c.packing, c.bits, c.components.size()), c.bytes.size());
        std::vector<uint16_t> unpacked(c.components.size());
        // Unpacks the hand-written bytes, not the output of PackComponents, so that the same
        // mistake in both directions cannot cancel out.
        UnpackComponents(reinterpret_cast<const std::byte*>(c.bytes.data()), c.packing, c.bits, unpacked.size(),
                         unpacked.data());
        EXPECT_EQ(unpacked, c.components);
        // The 0xEE fill exposes bytes that are never written and unused bits that are not cleared:
        // in "12p odd count" the last byte would end as 0xEF instead of 0x0F.
        std::vector<uint8_t> packed(c.bytes.size(), 0xEE);
        PackComponents(c.components.data(), c.components.size(), c.packing, c.bits,
                       reinterpret_cast<std::byte*>(packed.data()));
        EXPECT_EQ(packed, c.bytes);
    }
}

// PackComponents, whose layout the previous test pins down, produces the input, and the original
// values give the expected result.
TEST(ComponentPacking, FastUnpackersMatchTheGenericBitStream)
{
    for (unsigned bits : {10u, 12u})
    {
        // Around the 16-component vector steps and their 4-byte read ahead, too.
        for (size_t count : {1u, 3u, 4u, 5u, 7u, 8u, 13u, 16u, 17u, 18u, 19u, 31u, 32u, 33u, 34u, 35u, 64u, 67u, 1920u})
        {
            std::vector<uint16_t> values(count);
            // A repeatable spread of values, where the mask keeps each within its bit width. Index
            // 0 gives 0; index 1 gives 0xEF3 for 12 bits and 0x2F3 for 10.
            for (size_t i = 0; i < count; ++i)
                values[i] = static_cast<uint16_t>((i * 2654435761u >> 7) & ((1u << bits) - 1));
            // Sized to the packed data with no spare bytes, 26 for 17 components of 12 bits, so a
            // vector step that reads ahead near the end would leave the allocation.
            std::vector<std::byte> packed(PackedBytes(Packing::Lsb, bits, count));
            PackComponents(values.data(), count, Packing::Lsb, bits, packed.data());
            std::vector<uint16_t> wide(count);
            (bits == 12 ? UnpackLsb12To16 : UnpackLsb10To16)(packed.data(), count, wide.data());
            for (size_t i = 0; i < count; ++i)
            {
                // Full-range widening: bit replication.
                const unsigned v = values[i];
                // The top bits are repeated in the freed low bits, so the maximum maps to the
                // maximum: 0xFFF becomes 0xFFFF, where a shift alone would stop at 0xFFF0. 0xABC
                // becomes 0xABCA, and the 10-bit 0x155 becomes 0x5555.
                const unsigned expected = bits == 12 ? (v << 4 | v >> 8) : (v << 6 | v >> 4);
                ASSERT_EQ(wide[i], expected) << "bits " << bits << " count " << count << " index " << i;
            }
        }
    }
}

}  // namespace

// Images of the polarised sensor formats describe their pixels like any other.
TEST(PixelFormatTable, PolarisedImagesReportDepthAndChannels)
{
    struct Case
    {
        PixelFormatEnums format;
        size_t bitsPerPixel, channels;
        PixelFormatIntType intType;
        // The largest value of the bit depth, 2^bits - 1, not of the 16-bit container: 1023 for
        // 10p.
        float absoluteMax;
    };
    const Case cases[] = {
        {PixelFormat_Polarized8, 8, 1, IntType_UINT8, 255},
        {PixelFormat_Polarized10p, 10, 1, IntType_UINT10p, 1023},
        {PixelFormat_Polarized12p, 12, 1, IntType_UINT12p, 4095},
        {PixelFormat_Polarized16, 16, 1, IntType_UINT16, 65535},
        {PixelFormat_BayerRGPolarized8, 8, 1, IntType_UINT8, 255},
        {PixelFormat_BayerRGPolarized10p, 10, 1, IntType_UINT10p, 1023},
        {PixelFormat_BayerRGPolarized12p, 12, 1, IntType_UINT12p, 4095},
        {PixelFormat_BayerRGPolarized16, 16, 1, IntType_UINT16, 65535},
    };
    // Room for 8 x 4 pixels at 16 bits, the widest case; the narrower formats use only the front
    // part. It is declared outside the loop and so outlives each image made on it.
    std::vector<uint8_t> pixels(8 * 4 * 2);
    for (const auto& c : cases)
    {
        const ImagePtr image = Image::Create(8, 4, 0, 0, c.format, pixels.data());
        SCOPED_TRACE(image->GetPixelFormatName().c_str());
        EXPECT_EQ(image->GetBitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(image->GetNumChannels(), c.channels);
        EXPECT_EQ(image->GetPixelFormatIntType(), c.intType);
        // Rows are packed without padding and rounded up to whole bytes: 8 pixels of 10p are 80
        // bits, so 10 bytes.
        EXPECT_EQ(image->GetStride(), (8 * c.bitsPerPixel + 7) / 8);
        // Exact comparison works here because a float represents every integer up to 65535 without
        // rounding.
        EXPECT_EQ(image->GetDataAbsoluteMax(), c.absoluteMax);
        EXPECT_EQ(image->GetDataAbsoluteMin(), 0.0f);
    }
}
