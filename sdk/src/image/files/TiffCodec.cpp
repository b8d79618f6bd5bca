// TIFF through libtiff, in memory. libtiff reports errors through handlers
// installed per file (its open options), so nothing of it is process-wide;
// its calls return failure codes, which become exceptions here.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "TIFF";

// The memory a TIFF handle reads from or writes to, and its last error.
struct MemoryFile
{
    Bytes written;
    ByteView readable;
    bool writing = false;
    uint64_t position = 0;
    std::string error;

    uint64_t Size() const { return writing ? written.size() : readable.size(); }
};

// Reads at the end return 0 and reads across it are cut short: with 10 bytes, position 8 and a
// request for 4, two bytes are copied. The position test comes first because the subtraction below
// would wrap for a position past the end. A handle opened for writing reads back from its own
// output.
tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->position >= file->Size())
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), file->Size() - file->position);
    const uint8_t* source = file->writing ? file->written.data() : file->readable.data();
    std::memcpy(buffer, source + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

// Returns -1 on a read-only handle. Running out of memory while growing the buffer also becomes
// -1, since a C++ exception must not travel through libtiff's C frames.
tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->writing || size < 0)
        return -1;
    try
    {
        const uint64_t end = file->position + static_cast<uint64_t>(size);
        // After a seek past the end, resize fills the gap with zeros before the new bytes are
        // copied in. Writing inside the existing data overwrites it and leaves the length alone.
        if (end > file->written.size())
            file->written.resize(end);
        std::memcpy(file->written.data() + file->position, buffer, static_cast<size_t>(size));
        file->position = end;
        return size;
    }
    catch (...)
    {
        return -1;
    }
}

// SEEK_SET keeps the base at 0. A refused seek returns -1 and leaves the position where it was.
toff_t Seek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->Size();
    // Offsets are unsigned, so a sum that wraps comes out smaller than the base and is refused
    // below. Readers may go to the end itself but no further; writers are limited to 2^40 bytes.
    const uint64_t target = base + offset;
    // Reads may not seek past the end; writes may (libtiff fills the gap).
    if (target < base || target > (file->writing ? (uint64_t{1} << 40) : file->Size()))
        return static_cast<toff_t>(-1);
    file->position = target;
    return target;
}

// There is nothing to release: the MemoryFile belongs to the codec function, and EncodeTiff still
// takes the written bytes from it after the handle is closed.
int Close(thandle_t)
{
    return 0;
}

toff_t Size(thandle_t handle)
{
    return static_cast<MemoryFile*>(handle)->Size();
}

// Returning 0 tells libtiff that mapping is not available, so it goes through Read and Seek
// instead.
int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

// Keeps the first message and ignores later ones, which are often just consequences of it. The
// text is cut at 511 characters. Returning 1 marks the error as handled, so libtiff does not pass
// it on to its process-wide handler.
int OnError(::TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* file = static_cast<MemoryFile*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (file->error.empty())
        file->error = std::string(module ? module : "libtiff") + ": " + text;
    return 1;
}

// Warnings are dropped without touching the error text. That matters because the codec functions
// treat a non-empty error as failure, and a readable file with an odd tag should not be refused
// for a warning.
int OnWarning(::TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// TIFFClose may still write through the callbacks, so the MemoryFile has to outlive the handle.
// Both codec functions declare the file before the handle for this reason, as locals are destroyed
// in reverse order.
struct TiffCloser
{
    void operator()(::TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<::TIFF, TiffCloser>;

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The handle keeps the address of the file, which therefore must not move while it is open. The
// options can be freed on return because libtiff copies what it needs while opening. A failed open
// gives an empty handle, with the reason in file.error, and the callers test for it.
TiffHandle Open(MemoryFile& file, const char* mode)
{
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        Fail(CORVEX_ERR_OUT_OF_MEMORY, "TIFF: cannot create the codec.");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &file);
    // Caps a single allocation inside libtiff, so that a corrupt length in a tag fails with an
    // error instead of asking for a huge block.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxDecodedBytes));
    TiffHandle tif(
        TIFFClientOpenExt("memory", mode, &file, Read, Write, Seek, Close, Size, NoMap, NoUnmap, options.get()));
    return tif;
}

// The switch has no default; a number cast to the enum that matches no case falls through to Fail,
// which must not return since no value follows it.
uint16_t CompressionTag(TIFFOption::CompressionMethod method)
{
    switch (method)
    {
    case TIFFOption::NONE: return COMPRESSION_NONE;
    case TIFFOption::PACKBITS: return COMPRESSION_PACKBITS;
    case TIFFOption::DEFLATE: return COMPRESSION_DEFLATE;
    case TIFFOption::ADOBE_DEFLATE: return COMPRESSION_ADOBE_DEFLATE;
    case TIFFOption::CCITTFAX3: return COMPRESSION_CCITTFAX3;
    case TIFFOption::CCITTFAX4: return COMPRESSION_CCITTFAX4;
    case TIFFOption::LZW: return COMPRESSION_LZW;
    case TIFFOption::JPEG: return COMPRESSION_JPEG;
    }
    Fail(CORVEX_ERR_INVALID_PARAMETER,
         "TIFF compression method " + std::to_string(static_cast<int>(method)) + " is unknown (1..8).");
}

// Bilevel rows packed MSB-first with 1 = black, as fax files hold them;
// empty when the image is not bilevel.
std::vector<uint8_t> BilevelRows(const IImage& image, size_t& rowBytes)
{
    const size_t width = image.GetWidth(), height = image.GetHeight();
    // Rounded up to whole bytes: a width of 10 takes 2 bytes, with the last six bits left at 0,
    // which is white here.
    rowBytes = (width + 7) / 8;
    const auto* data = static_cast<const uint8_t*>(image.GetData());
    const size_t stride = image.GetStride();
    const PixelFormatEnums format = image.GetPixelFormat();
    // The last row need not be padded to the full stride, so the buffer must hold height - 1
    // strides plus the used bytes of one row. Zero height is ruled out earlier in the condition,
    // before height - 1 could wrap.
    if ((format != PixelFormat_Mono1p && format != PixelFormat_Mono8) || data == nullptr || width == 0 || height == 0 ||
        image.GetBufferSize() < stride * (height - 1) + (format == PixelFormat_Mono8 ? width : rowBytes))
        return {};
    std::vector<uint8_t> bits(rowBytes * height, 0);
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* row = data + y * stride;
        for (size_t x = 0; x < width; ++x)
        {
            bool white;
            // Mono1p puts the first pixel in the lowest bit of a byte, with 1 meaning white. A
            // Mono8 image counts as bilevel only while its pixels are 0 or 255; a single 128 makes
            // the whole result empty.
            if (format == PixelFormat_Mono1p)
                white = (row[x / 8] >> (x % 8)) & 1;
            else if (row[x] == 0 || row[x] == 255)
                white = row[x] == 255;
            else
                return {};
            // Both bit order and polarity turn around here. A black pixel at x = 10 goes to byte 1
            // with the mask 0x80 >> 2 = 0x20.
            if (!white)
                bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return bits;
}

[[noreturn]] void EncodeFailed(const MemoryFile& file)
{
    Fail(CORVEX_ERR_IO, "TIFF: cannot encode the image: " + (file.error.empty() ? "unknown error" : file.error));
}

}  // namespace

// Works along one of two paths. Mono1p images and fax compression go through BilevelRows as 1-bit
// data, the rest through PrepareRaster, and from then on an empty bilevel vector means that the
// raster is in use. Tags are set first, then the rows go out top to bottom, then the directory,
// and closing the handle completes the bytes that are returned.
Bytes EncodeTiff(const IImage& image, const TIFFOption& option)
{
    const uint16_t compression = CompressionTag(option.compression);
    const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;

    size_t bilevelRowBytes = 0;
    std::vector<uint8_t> bilevel;
    if (fax || image.GetPixelFormat() == PixelFormat_Mono1p)
    {
        bilevel = BilevelRows(image, bilevelRowBytes);
        if (bilevel.empty())
            Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
                 "TIFF: CCITT fax compression takes bilevel images only (Mono1p, or Mono8 holding just 0 and 255).");
    }
    Raster raster;
    if (bilevel.empty())
        raster = PrepareRaster(image, {.mono = true,
                                       .colour = true,
                                       .alpha = true,
                                       .sixteenBit = compression != COMPRESSION_JPEG,
                                       .formatName = kName});
    // Reached with bilevel data only for Mono1p input, because Mono8 enters the bilevel path just
    // for the two fax methods.
    if (compression == COMPRESSION_JPEG && !bilevel.empty())
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "TIFF: JPEG compression does not take 1-bit images.");

    MemoryFile file;
    file.writing = true;
    TiffHandle tif = Open(file, "w");
    if (!tif)
        EncodeFailed(file);
    const size_t width = image.GetWidth(), height = image.GetHeight();
    // The size tags are written as 32-bit values, so a larger size would be cut off by the casts
    // below.
    if (width > UINT32_MAX || height > UINT32_MAX)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "TIFF: the image is too large.");
    ::TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (!bilevel.empty())
    {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        // BilevelRows sets a bit for black, so 0 has to be declared as white; with the opposite
        // tag the image would read back inverted.
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    }
    else
    {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, raster.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, raster.channels);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, raster.channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        if (raster.channels == 4)
        {
            // Declares the fourth sample as alpha that has not been multiplied into the colours.
            // Without the tag a reader would not know what the extra sample means.
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
    }
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    if (TIFFSetField(t, TIFFTAG_COMPRESSION, compression) != 1)
        EncodeFailed(file);
    // Comes after the size, sample and compression tags because the default depends on the bytes
    // per row and on the codec; JPEG, for one, needs strips in multiples of its block height.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));

    const size_t rowBytes = bilevel.empty() ? raster.RowBytes() : bilevelRowBytes;
    std::vector<uint8_t> scratch(rowBytes);  // codecs may scribble on the row they get
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* row = bilevel.empty() ? raster.Row(y) : bilevel.data() + y * bilevelRowBytes;
        std::memcpy(scratch.data(), row, rowBytes);
        if (TIFFWriteScanline(t, scratch.data(), static_cast<uint32_t>(y), 0) != 1)
            EncodeFailed(file);
    }
    if (TIFFWriteDirectory(t) != 1)
        EncodeFailed(file);
    // Closing flushes what libtiff still holds into file.written, so it has to happen before the
    // bytes are taken. TIFFClose returns nothing, which leaves the recorded error as the only sign
    // that this last step failed.
    tif.reset();
    if (!file.error.empty())
        EncodeFailed(file);
    return std::move(file.written);
}

// Reads the tags, then picks one of two routes. Common strip layouts are read line by line at
// their own depth; everything else goes through libtiff's RGBA reader and comes out as RGBa8. Any
// failure, including an error that libtiff merely recorded, ends in Corrupt.
ImagePtr DecodeTiff(ByteView bytes)
{
    if (bytes.size() < 8 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
        Corrupt(kName, "it does not start with a TIFF byte-order mark.");
    MemoryFile file;
    file.readable = bytes;
    // The "m" turns off memory mapping, in line with NoMap.
    TiffHandle tif = Open(file, "rm");
    if (!tif)
        Corrupt(kName, file.error.empty() ? "the header is invalid." : file.error);
    ::TIFF* t = tif.get();
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG,
             sampleFormat = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height))
        Corrupt(kName, "the image size is missing.");
    // The Defaulted calls fill in the TIFF default for an absent tag, such as one sample of one
    // bit. The photometric tag has no default, so its absence is an error.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric))
        Corrupt(kName, "the photometric interpretation is missing.");
    CheckDecodedSize(kName, width, height, 4);

    // The JPEG codec is asked to convert and upsample by itself, so scanlines arrive as plain RGB,
    // and the local variable is changed to match. This must precede TIFFScanlineSize, whose result
    // depends on the colour mode.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG)
    {
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        photometric = PHOTOMETRIC_RGB;
    }
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool direct =
        !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && sampleFormat == SAMPLEFORMAT_UINT &&
        ((grey && ((samples == 1 && bits == 1) || ((samples == 1 || samples == 2) && (bits == 8 || bits == 16)))) ||
         (photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4) && (bits == 8 || bits == 16)));
    if (!direct)
    {
        // Palette, tiled, planar and other layouts: libtiff's 8-bit RGBA reader.
        ImagePtr image = MakeImage(width, height, PixelFormat_RGBa8);
        auto* out = static_cast<uint32_t*>(image->GetData());
        // The final 0 lets libtiff go on after a bad strip or tile, so a return of 1 is not enough
        // and the recorded error is tested too.
        if (TIFFReadRGBAImageOriented(t, width, height, out, ORIENTATION_TOPLEFT, 0) != 1 || !file.error.empty())
            Corrupt(kName, file.error.empty() ? "this sample layout cannot be read." : file.error);
        // libtiff packs ABGR into a native word: on little-endian hosts the bytes are R, G, B, A.
        return image;
    }

    // One-bit grey widens to 8 bits, and the second sample of a grey image is left out. A fourth
    // sample is kept at 8 bits only, so 16-bit images with four samples come out with three
    // channels.
    const unsigned outChannels = grey ? 1 : (samples == 4 && bits == 8 ? 4 : 3);
    const unsigned outBits = bits == 16 ? 16 : 8;
    ImagePtr image = MakeImageFromRaster(width, height, outChannels, outBits);
    auto* out = static_cast<uint8_t*>(image->GetData());
    const size_t stride = image->GetStride();
    const tmsize_t lineSize = TIFFScanlineSize(t);
    // Ten 1-bit pixels need (10 + 7) / 8 = 2 bytes, a hundred 16-bit RGB pixels 600. The pixel
    // loop indexes the line by this layout, so a smaller line would be read past its end.
    const size_t expected = (static_cast<size_t>(width) * samples * bits + 7) / 8;
    if (lineSize <= 0 || static_cast<size_t>(lineSize) != expected)
        Corrupt(kName, "the scanline size does not match the image description.");
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    const unsigned bytesPerSample = bits == 16 ? 2 : 1;
    for (uint32_t y = 0; y < height; ++y)
    {
        if (TIFFReadScanline(t, line.data(), y, 0) != 1 || !file.error.empty())
            Corrupt(kName, file.error.empty() ? "the pixel data cannot be decoded." : file.error);
        uint8_t* o = out + y * stride;
        for (uint32_t x = 0; x < width; ++x)
        {
            if (bits == 1)
            {
                // TIFF rows have their first pixel in the highest bit, the reverse of Mono1p.
                const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
                // The comparison acts as an exclusive or: a set bit is white for MINISBLACK and
                // black for MINISWHITE.
                o[x] = (set != (photometric == PHOTOMETRIC_MINISWHITE)) ? 255 : 0;
                continue;
            }
            // The source advances by the file's samples and the target by the kept channels. With
            // 16-bit grey plus one extra sample, pixel 2 is read at byte 8 and written at byte 4.
            // libtiff delivers 16-bit samples in host byte order, so copying the bytes is enough.
            for (unsigned k = 0; k < outChannels; ++k)
                std::memcpy(o + (x * outChannels + k) * bytesPerSample,
                            line.data() + (static_cast<size_t>(x) * samples + k) * bytesPerSample, bytesPerSample);
            // MINISWHITE is always grey here, with one output channel, so x alone addresses the
            // pixel. Inverting gives black as 0: an 8-bit 0 becomes 255.
            if (photometric == PHOTOMETRIC_MINISWHITE)
            {
                if (bits == 8)
                    o[x] = static_cast<uint8_t>(255 - o[x]);
                else
                {
                    uint16_t v;
                    std::memcpy(&v, o + 2 * x, 2);
                    v = static_cast<uint16_t>(65535 - v);
                    std::memcpy(o + 2 * x, &v, 2);
                }
            }
        }
    }
    return image;
}

}  // namespace Corvex::internal::files
