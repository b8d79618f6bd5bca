// JPEG through libjpeg(-turbo). Errors leave the library by longjmp; as with
// PNG, the functions that call into it keep no objects with destructors in
// that range and the codec objects are owned by RAII wrappers. Decoder
// warnings (a truncated or damaged stream) count as errors: a half-grey
// image is not what the caller asked for.

#include "Internal.h"
#include "image/files/Codecs.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "JPEG";

struct ErrorManager
{
    jpeg_error_mgr base;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "unknown error";
};

[[noreturn]] void OnError(j_common_ptr codec)
{
    auto* errors = reinterpret_cast<ErrorManager*>(codec->err);
    codec->err->format_message(codec, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr codec, int level)
{
    if (level < 0)  // a warning: damaged data
        OnError(codec);
}

void InstallErrors(ErrorManager& errors)
{
    jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
}

struct Compressor
{
    jpeg_compress_struct codec{};
    ErrorManager errors;
    // Our first guess at the output; libjpeg replaces it with a buffer of its
    // own when it outgrows it (and leaves both for us to free).
    unsigned char* initial = nullptr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&codec);
        if (initial != buffer)
            std::free(initial);
        std::free(buffer);
    }
};

struct Decompressor
{
    jpeg_decompress_struct codec{};
    ErrorManager errors;
    bool created = false;
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&codec);
    }
};

bool Compress(Compressor& c, const Raster& raster, const JPEGOption& option, JSAMPARRAY rows)
{
    if (setjmp(c.errors.jump))
        return false;
    c.codec.err = &c.errors.base;
    jpeg_create_compress(&c.codec);
    c.created = true;
    jpeg_mem_dest(&c.codec, &c.buffer, &c.size);
    c.codec.image_width = static_cast<JDIMENSION>(raster.width);
    c.codec.image_height = static_cast<JDIMENSION>(raster.height);
    c.codec.input_components = static_cast<int>(raster.channels);
    c.codec.in_color_space = raster.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c.codec);
    jpeg_set_quality(&c.codec, static_cast<int>(option.quality), TRUE);
    if (option.progressive)
        jpeg_simple_progression(&c.codec);
    jpeg_start_compress(&c.codec, TRUE);
    while (c.codec.next_scanline < c.codec.image_height)
        jpeg_write_scanlines(&c.codec, rows + c.codec.next_scanline, c.codec.image_height - c.codec.next_scanline);
    jpeg_finish_compress(&c.codec);
    return true;
}

bool ReadHeader(Decompressor& d, ByteView file)
{
    if (setjmp(d.errors.jump))
        return false;
    d.codec.err = &d.errors.base;
    jpeg_create_decompress(&d.codec);
    d.created = true;
    jpeg_mem_src(&d.codec, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d.codec, TRUE);
    // CMYK and YCCK are left to the library's refusal below.
    if (d.codec.jpeg_color_space == JCS_GRAYSCALE)
        d.codec.out_color_space = JCS_GRAYSCALE;
    else if (d.codec.jpeg_color_space == JCS_YCbCr || d.codec.jpeg_color_space == JCS_RGB)
        d.codec.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&d.codec);
    return true;
}

bool ReadRows(Decompressor& d, uint8_t* out, size_t stride)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.codec);
    while (d.codec.output_scanline < d.codec.output_height)
    {
        JSAMPROW row = out + d.codec.output_scanline * stride;
        jpeg_read_scanlines(&d.codec, &row, 1);
    }
    jpeg_finish_decompress(&d.codec);
    return true;
}

}  // namespace

Bytes EncodeJpeg(const Raster& raster, const JPEGOption& option)
{
    if (option.quality < 1 || option.quality > 100)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "JPEG quality " + std::to_string(option.quality) + " is outside 1..100.");
    if (raster.bits != 8 || (raster.channels != 1 && raster.channels != 3))
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "JPEG: the pixels do not match the file type.");
    if (raster.width > JPEG_MAX_DIMENSION || raster.height > JPEG_MAX_DIMENSION)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "JPEG: the image is larger than 65500 pixels on a side.");
    std::vector<JSAMPROW> rows(raster.height);
    for (size_t y = 0; y < raster.height; ++y)
        rows[y] = const_cast<JSAMPROW>(raster.Row(y));
    Compressor c;
    InstallErrors(c.errors);
    // Sized to take a typical frame in one go rather than by repeated growth.
    c.size = static_cast<unsigned long>(raster.RowBytes() * raster.height / 4 + 65536);
    c.initial = c.buffer = static_cast<unsigned char*>(std::malloc(c.size));
    if (c.buffer == nullptr)
        c.size = 0;
    if (!Compress(c, raster, option, rows.data()))
        Fail(CORVEX_ERR_IO, std::string("JPEG: cannot encode the image: ") + c.errors.message);
    return Bytes(c.buffer, c.buffer + c.size);
}

ImagePtr DecodeJpeg(ByteView file)
{
    if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8)
        Corrupt(kName, "it does not start with a JPEG marker.");
    Decompressor d;
    InstallErrors(d.errors);
    if (!ReadHeader(d, file))
        Corrupt(kName, d.errors.message);
    const unsigned channels = static_cast<unsigned>(d.codec.output_components);
    if (channels != 1 && channels != 3)
        Corrupt(kName, "only grey and colour (YCbCr/RGB) files are supported.");
    CheckDecodedSize(kName, d.codec.output_width, d.codec.output_height, channels);
    ImagePtr image = MakeImageFromRaster(d.codec.output_width, d.codec.output_height, channels, 8);
    if (!ReadRows(d, static_cast<uint8_t*>(image->GetData()), image->GetStride()))
        Corrupt(kName, d.errors.message);
    return image;
}

}  // namespace Corvex::internal::files
