// Windows bitmaps: written as 24-bit BGR or, for grey images on request,
// 8-bit with a grey palette; read as uncompressed 8 (palette), 24 or 32 bits,
// bottom-up or top-down.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <algorithm>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "BMP";
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// Writes the low byte first by shifting, so the file's byte order does not depend on the host.
void Put16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads a little-endian value at any alignment. There is no bounds check here: the caller must
// already know that at + 3 lies inside the file.
uint32_t Get32(ByteView in, size_t at)
{
    return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 | uint32_t{in[at + 3]} << 24;
}

uint16_t Get16(ByteView in, size_t at)
{
    return static_cast<uint16_t>(in[at] | in[at + 1] << 8);
}

}  // namespace

// Grey input becomes 8-bit indexed only when indexedGrey is set; otherwise its value is repeated
// into all three colour bytes. Colour input ignores the flag. The headers and palette are appended
// in file order, then the rows are written by offset.
Bytes EncodeBmp(const Raster& raster, bool indexedGrey)
{
    if (raster.bits != 8 || (raster.channels != 1 && raster.channels != 3))
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "BMP: the pixels do not match the file type.");
    const bool indexed = indexedGrey && raster.channels == 1;
    const unsigned bytesPerPixel = indexed ? 1 : 3;
    // Rows are padded to a multiple of four bytes: 5 pixels at 3 bytes are 15, stored as 16.
    const size_t rowSize = (raster.width * bytesPerPixel + 3) & ~size_t{3};
    const size_t paletteSize = indexed ? 256 * 4 : 0;
    const size_t dataOffset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    const size_t fileSize = dataOffset + rowSize * raster.height;
    // The file and data sizes are stored in unsigned 32-bit fields, and width and height in signed
    // ones, so larger values could not be represented.
    if (fileSize > UINT32_MAX || raster.width > INT32_MAX || raster.height > INT32_MAX)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "BMP: the image is too large for a bitmap file.");

    Bytes out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(fileSize));
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(dataOffset));
    // The info header starts here, at byte 14, and begins with its own length. The order of the
    // calls below is the field order that DecodeBmp reads back by fixed offsets.
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(raster.width));
    Put32(out, static_cast<uint32_t>(raster.height));  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bytesPerPixel * 8));
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<uint32_t>(rowSize * raster.height));
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, indexed ? 256 : 0);
    Put32(out, 0);
    // Entry i repeats i in blue, green and red and leaves the fourth byte zero; entry 200 is
    // 0x00C8C8C8. A pixel's index is therefore its grey value.
    for (size_t i = 0; i < paletteSize / 4; ++i)
        Put32(out, static_cast<uint32_t>(i * 0x010101));

    // The buffer takes its final size before the rows are filled, because they are addressed by
    // offset. The loop does not write the padding bytes.
    out.resize(fileSize);
    for (size_t y = 0; y < raster.height; ++y)
    {
        // The height is stored as positive, so the first row in the file must be the bottom row of
        // the raster.
        const uint8_t* in = raster.Row(raster.height - 1 - y);
        uint8_t* row = out.data() + dataOffset + y * rowSize;
        if (indexed)
            std::copy_n(in, raster.width, row);
        else
            for (size_t x = 0; x < raster.width; ++x)
            {
                const uint8_t* p = in + x * raster.channels;
                // The raster holds red first, while the file wants blue first.
                const uint8_t r = p[0];
                const uint8_t g = raster.channels == 1 ? p[0] : p[1];
                const uint8_t b = raster.channels == 1 ? p[0] : p[2];
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
            }
    }
    return out;
}

// Validates the header, sizes and palette before creating the image, so that the pixel loop can
// index without checks. This relies on Corrupt not returning: the reads after each check assume
// that it passed.
ImagePtr DecodeBmp(ByteView file)
{
    // The 54 bytes required here cover the fixed offsets read below, the last being the palette
    // count at 46 to 49.
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        Corrupt(kName, "it does not start with a bitmap header.");
    const uint32_t dataOffset = Get32(file, 10);
    const uint32_t infoSize = Get32(file, 14);
    // Longer info headers are accepted, since the fields used here keep their offsets; the extra
    // length only moves the palette.
    if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > file.size())
        Corrupt(kName, "the bitmap header is truncated or of an unknown kind.");
    const auto width = static_cast<int32_t>(Get32(file, 18));
    const auto rawHeight = static_cast<int32_t>(Get32(file, 22));
    const uint16_t bitCount = Get16(file, 28);
    const uint32_t compression = Get32(file, 30);
    uint32_t paletteCount = Get32(file, 46);
    // A negative height marks top-down rows, so only zero is refused, along with INT32_MIN, which
    // has no positive 32-bit counterpart.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        Corrupt(kName, "the image size is invalid.");
    if (bitCount != 8 && bitCount != 24 && bitCount != 32)
        Corrupt(kName, std::to_string(bitCount) + " bits per pixel are not supported (8, 24 or 32 are).");
    // BI_BITFIELDS is accepted for 32 bits with the usual BGRA masks only.
    const bool standardMasks = compression == 3 && bitCount == 32 && infoSize >= 52 && Get32(file, 54) == 0x00FF0000 &&
                               Get32(file, 58) == 0x0000FF00 && Get32(file, 62) == 0x000000FF;
    // The masks are read only once infoSize is at least 52, which puts 14 + 52 = 66 bytes in the
    // file, enough for the last mask at 62 to 65.
    if (compression != 0 && !standardMasks)
        Corrupt(kName, "compressed bitmaps are not supported.");
    const bool topDown = rawHeight < 0;
    // Negating in 64 bits avoids signed overflow in the 32-bit type.
    const uint64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    const size_t bytesPerPixel = bitCount / 8;
    // The size check comes before rowSize * height is computed and before the image is allocated,
    // because both dimensions come from the file.
    CheckDecodedSize(kName, static_cast<uint64_t>(width), height, 4);
    const size_t rowSize = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    // dataOffset is compared first so that the subtraction cannot wrap around.
    if (dataOffset > file.size() || file.size() - dataOffset < rowSize * height)
        Corrupt(kName, "the pixel data is truncated.");

    // Palette images whose palette is grey load as Mono8, others as RGB8.
    const uint8_t* palette = nullptr;
    bool greyPalette = true;
    if (bitCount == 8)
    {
        // A count of zero in the header stands for the full 256 entries.
        if (paletteCount == 0)
            paletteCount = 256;
        const size_t paletteOffset = kFileHeaderSize + infoSize;
        // The palette must end before the pixel data starts. As dataOffset is already known to lie
        // within the file, the palette does too.
        if (paletteCount > 256 || paletteOffset + size_t{paletteCount} * 4 > dataOffset)
            Corrupt(kName, "the colour palette is invalid.");
        palette = file.data() + paletteOffset;
        // Grey means equal blue, green and red in every entry; the fourth byte is ignored. The
        // entries need not ascend, because pixels are looked up rather than copied, so an inverted
        // grey palette also loads correctly as Mono8.
        for (uint32_t i = 0; i < paletteCount; ++i)
            greyPalette = greyPalette && palette[4 * i] == palette[4 * i + 1] && palette[4 * i] == palette[4 * i + 2];
        // Checking the indices here lets the pixel loop read the palette unchecked. Padding may
        // hold any value: for width 5 a row is 8 bytes, and columns 5 to 7 are skipped.
        for (size_t i = 0, n = rowSize * height; i < n; ++i)
            if (file[dataOffset + i] >= paletteCount && (i % rowSize) < static_cast<size_t>(width))
                Corrupt(kName, "a pixel refers past the colour palette.");
    }
    const bool mono = bitCount == 8 && greyPalette;
    ImagePtr image = MakeImage(width, height, mono ? PixelFormat_Mono8 : PixelFormat_RGB8);
    auto* out = static_cast<uint8_t*>(image->GetData());
    // The image's own stride is used for output, as it need not match the file's row size.
    const size_t outStride = image->GetStride();
    for (size_t y = 0; y < height; ++y)
    {
        // Output is top-down, so for a bottom-up file row 0 comes from the last stored row, height
        // - 1.
        const uint8_t* in = file.data() + dataOffset + (topDown ? y : height - 1 - y) * rowSize;
        uint8_t* o = out + y * outStride;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
        {
            if (bitCount == 8)
            {
                const uint8_t* entry = palette + 4 * in[x];
                if (mono)
                    o[x] = entry[0];
                else
                {
                    // Palette entries are stored blue, green, red, so they are reversed for RGB8.
                    o[3 * x] = entry[2];
                    o[3 * x + 1] = entry[1];
                    o[3 * x + 2] = entry[0];
                }
            }
            else
            {
                // Pixels are stored blue first here as well. With 32 bits the fourth byte is
                // dropped, so any alpha is lost.
                const uint8_t* p = in + x * bytesPerPixel;
                o[3 * x] = p[2];
                o[3 * x + 1] = p[1];
                o[3 * x + 2] = p[0];
            }
        }
    }
    return image;
}

}  // namespace Corvex::internal::files
