// PNG through libpng. libpng reports errors by longjmp: the functions that
// call into it hold no objects with destructors between setjmp and the
// calls, and the handles are owned by RAII wrappers outside them.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "PNG";

// One PngContext serves a single encode or decode. libpng keeps its address as both error pointer
// and I/O pointer, so it must outlive the handle; the callers ensure that by declaring the context
// first. Encoding uses output, decoding uses input and position.
struct PngContext
{
    std::jmp_buf jump;
    char message[256] = "unknown error";
    Bytes* output = nullptr;
    ByteView input;
    size_t position = 0;
};

// libpng requires that an error handler never returns, so this jumps to the setjmp last run on
// context->jump. The function that ran it must still be active, which is why WritePng, ReadHeader
// and ReadRows each call setjmp themselves. A message over 255 characters is cut.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    std::longjmp(context->jump, 1);
}

// Warnings are dropped, so a file that only draws warnings still decodes; a null handler would
// make libpng print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

void WriteToBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // Growing the vector may throw; never let that cross libpng.
    try
    {
        context->output->insert(context->output->end(), data, data + length);
    }
    catch (...)
    {
        png_error(png, "out of memory");
    }
}

void FlushNothing(png_structp) {}

void ReadFromBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // position never exceeds input.size(), so the subtraction cannot wrap, whereas position +
    // length could. With 100 bytes of input and position 90, 10 are left and a request for 16 ends
    // in OnError.
    if (context->input.size() - context->position < length)
        png_error(png, "the file is truncated");
    std::memcpy(data, context->input.data() + context->position, length);
    context->position += length;
}

// The handle lives in EncodePng, outside the range a longjmp skips, so its destructor runs whether
// WritePng returns true or false.
class WriteHandle
{
public:
    explicit WriteHandle(PngContext& context)
        : m_png(png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning))
    {
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            Fail(CORVEX_ERR_OUT_OF_MEMORY, "PNG: cannot create the encoder.");
    }
    ~WriteHandle() { png_destroy_write_struct(&m_png, &m_info); }
    WriteHandle(const WriteHandle&) = delete;
    WriteHandle& operator=(const WriteHandle&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

class ReadHandle
{
public:
    explicit ReadHandle(PngContext& context)
        : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning))
    {
        if (m_png)
            m_info = png_create_info_struct(m_png);
        if (!m_png || !m_info)
            Fail(CORVEX_ERR_OUT_OF_MEMORY, "PNG: cannot create the decoder.");
    }
    ~ReadHandle() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Returns false (with context.message set) when libpng gave up.
bool WritePng(const WriteHandle& handle, PngContext& context, const Raster& raster, const PNGOption& option,
              png_bytepp rows)
{
    png_structp png = handle.png();
    png_infop info = handle.info();
    if (setjmp(context.jump))
        return false;
    png_set_write_fn(png, &context, WriteToBytes, FlushNothing);
    const int colourType = raster.channels == 1   ? PNG_COLOR_TYPE_GRAY
                           : raster.channels == 3 ? PNG_COLOR_TYPE_RGB
                                                  : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(raster.width), static_cast<png_uint_32>(raster.height),
                 static_cast<int>(raster.bits), colourType,
                 option.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, static_cast<int>(option.compressionLevel));
    // Each row takes the filter that suits it best of sub, up and average.
    // Paeth is the dearest to try and on camera frames rarely wins: without it
    // a save was 6-10% quicker and its file within 0.2% of the size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG);
    png_write_info(png, info);
    if (raster.bits == 16)
        png_set_swap(png);  // our samples are little-endian, PNG's big-endian
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Stops before any pixel is read: the caller needs the final size and layout to allocate the
// image, and allocating here would put an object with a destructor inside the setjmp range. Use
// the out parameters only after a true result.
bool ReadHeader(const ReadHandle& handle, PngContext& context, png_uint_32& width, png_uint_32& height, int& channels,
                int& bits)
{
    png_structp png = handle.png();
    png_infop info = handle.info();
    if (setjmp(context.jump))
        return false;
    png_set_read_fn(png, &context, ReadFromBytes);
    // Raises libpng's default limit of one million pixels per side; the bound on the pixel buffer
    // is CheckDecodedSize in DecodePng. The next call caps the memory for a single chunk at 64
    // MiB.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    bits = png_get_bit_depth(png, info);
    // Everything becomes 8- or 16-bit grey, RGB or RGBA.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bits < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bits == 16)
        png_set_swap(png);
    // bits still holds the file's depth here. A 16-bit RGBA file ends as 3 channels of 16 bits,
    // 8-bit grey with alpha as 1 channel of 8 bits, and a palette with a tRNS chunk as 4 channels
    // of 8 bits.
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    const bool grey = !(colourType & PNG_COLOR_MASK_COLOR) && colourType != PNG_COLOR_TYPE_PALETTE;
    // No 16-bit RGBA or grey+alpha formats: alpha goes unless it fits RGBa8.
    if (hasAlpha && (grey || bits == 16))
        png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    // Puts the transformations requested above into effect, so they must all come first. Channels
    // and depth are read again afterwards because they now describe the output rows, not the file:
    // a 4-bit palette image without tRNS reports 3 channels of 8 bits.
    png_read_update_info(png, info);
    channels = png_get_channels(png, info);
    bits = png_get_bit_depth(png, info);
    return true;
}

bool ReadRows(const ReadHandle& handle, PngContext& context, png_bytepp rows)
{
    if (setjmp(context.jump))
        return false;
    png_read_image(handle.png(), rows);
    // Reads on to the end chunk, so a file cut off after its last pixel row still fails; the null
    // info discards what the trailing chunks hold.
    png_read_end(handle.png(), nullptr);
    return true;
}

}  // namespace

Bytes EncodePng(const Raster& raster, const PNGOption& option)
{
    if (option.compressionLevel > 9)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "PNG compression level " + std::to_string(option.compressionLevel) + " is outside 0..9.");
    // Must precede the casts to png_uint_32 in WritePng, which would turn a width of 2^32 + 5 into
    // 5.
    if (raster.width > PNG_UINT_31_MAX || raster.height > PNG_UINT_31_MAX)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "PNG: the image is too large for a PNG file.");
    // The row table is built here rather than in WritePng, where a longjmp would skip the vector's
    // destructor. libpng takes non-const rows but only reads them when writing a file.
    std::vector<png_bytep> rows(raster.height);
    for (size_t y = 0; y < raster.height; ++y)
        rows[y] = const_cast<png_bytep>(raster.Row(y));
    Bytes out;
    out.reserve(raster.RowBytes() * raster.height + 1024);  // noisy frames barely compress
    PngContext context;
    context.output = &out;
    WriteHandle handle(context);
    if (!WritePng(handle, context, raster, option, rows.data()))
        Fail(CORVEX_ERR_IO, std::string("PNG: cannot encode the image: ") + context.message);
    return out;
}

ImagePtr DecodePng(ByteView file)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0)
        Corrupt(kName, "it does not start with the PNG signature.");
    PngContext context;
    // The signature check did not advance position, so libpng reads the file from its first byte,
    // signature included.
    context.input = file;
    ReadHandle handle(context);
    png_uint_32 width = 0, height = 0;
    int channels = 0, bits = 0;
    if (!ReadHeader(handle, context, width, height, channels, bits))
        Corrupt(kName, context.message);
    if ((channels != 1 && channels != 3 && channels != 4) || (bits != 8 && bits != 16))
        Corrupt(kName, "unexpected sample layout after decoding.");
    // Runs before the allocation, since width and height come straight from the file. 16-bit RGB
    // counts 3 * 16 / 8 = 6 bytes per pixel.
    CheckDecodedSize(kName, width, height, static_cast<uint64_t>(channels) * bits / 8);
    ImagePtr image = MakeImageFromRaster(width, height, static_cast<unsigned>(channels), static_cast<unsigned>(bits));
    auto* out = static_cast<uint8_t*>(image->GetData());
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y)
        rows[y] = out + y * image->GetStride();
    if (!ReadRows(handle, context, rows.data()))
        Corrupt(kName, context.message);
    return image;
}

}  // namespace Corvex::internal::files
