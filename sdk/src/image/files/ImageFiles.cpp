/*
 * Saves images to files and loads them back, choosing the codec from the request, the format value
 * or the file extension. SaveImage settles the format, Encode builds the complete file in memory,
 * and WriteFile opens the path only after that, so an encoding error leaves an existing file
 * untouched. Loading reads the whole file and passes its bytes to DecodeImage. FileKind carries
 * the choice between these steps. Lists skip it and use the library's list format whatever the
 * file is called.
 */
#include "image/files/ImageFiles.h"

#include "Internal.h"
#include "image/ImageState.h"
#include "image/convert/Convert.h"
#include "image/files/Codecs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Corvex::internal::files
{
namespace
{

// The library's own format has no ImageFileFormat value; it is chosen by
// SIOption or by its extension.
constexpr const char* kOwnExtension = ".cvxi";

// With own set, format stays FROM_FILE_EXT, so own must be tested first. KindFromExtension fills
// the fields by position, so their order matters.
struct FileKind
{
    ImageFileFormat format = FROM_FILE_EXT;
    bool own = false;
    bool codestream = false;  // JPEG 2000 without the JP2 container
};

std::string Lowercase(std::string text)
{
    // tolower is undefined for most negative values, which a plain char above 127 can become,
    // hence the unsigned char.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Extension(const char* path)
{
    const std::string name(path);
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.find_last_of('.');
    // A dot before the last separator belongs to a directory: shots.d/frame has no extension,
    // while shots.d/frame.TIFF gives .tiff.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Lowercase(name.substr(dot));
}

FileKind KindFromExtension(const char* path)
{
    const std::string ext = Extension(path);
    if (ext == ".pgm")
        return {PGM};
    if (ext == ".ppm")
        return {PPM};
    if (ext == ".bmp")
        return {BMP};
    if (ext == ".jpg" || ext == ".jpeg")
        return {JPEG};
    if (ext == ".jp2")
        return {JPEG2000};
    if (ext == ".j2k" || ext == ".j2c")
        return {JPEG2000, false, true};
    if (ext == ".tif" || ext == ".tiff")
        return {TIFF};
    if (ext == ".png")
        return {PNG};
    if (ext == ".raw")
        return {RAW};
    if (ext == kOwnExtension)
        return {FROM_FILE_EXT, true};
    Fail(CORVEX_ERR_INVALID_PARAMETER, "Cannot tell the file format from the name '" + std::string(path) +
                                           "': use one of .pgm .ppm .bmp .jpg .jpeg .jp2 .j2k .tif .tiff .png .raw " +
                                           kOwnExtension + ", or pass the format.");
}

void CheckPath(const char* path)
{
    if (path == nullptr || *path == '\0')
        Fail(CORVEX_ERR_INVALID_PARAMETER, "The file name is empty.");
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void WriteFile(const char* path, const Bytes& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file)
        Fail(CORVEX_ERR_IO, "Cannot write '" + std::string(path) + "': " + std::strerror(errno) + ".");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Saved here because fclose may change errno.
    const int error = errno;
    // Buffered bytes may be written out only at fclose, so its result counts as part of the write.
    // release gives up ownership first, or FileCloser would close the file a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed)
    {
        std::remove(path);  // no half-written file left behind
        Fail(CORVEX_ERR_IO,
             "Cannot write '" + std::string(path) + "': " + std::strerror(written ? errno : error) + ".");
    }
}

Bytes ReadFile(const char* path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        Fail(CORVEX_ERR_IO, "Cannot open '" + std::string(path) + "': " + std::strerror(errno) + ".");
    Bytes bytes;
    uint8_t buffer[1 << 16];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    {
        // Tested before the append, so the buffer stops at 2 * 2^30 bytes, twice the limit for
        // decoded pixels.
        if (bytes.size() + count > 2 * kMaxDecodedBytes)
            Fail(CORVEX_ERR_IO, "'" + std::string(path) + "' is larger than this library loads.");
        TranslateStdErrors([&] { bytes.insert(bytes.end(), buffer, buffer + count); });
    }
    // fread returns 0 both at the end of the file and on an error; this tells them apart.
    if (std::ferror(file.get()))
        Fail(CORVEX_ERR_IO, "Cannot read '" + std::string(path) + "'.");
    return bytes;
}

// The bytes of the image as they are held: rows with their padding.
Bytes RawBytes(const IImage& image)
{
    const auto* data = static_cast<const uint8_t*>(image.GetData());
    if (data == nullptr)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "The image holds no pixels to save.");
    // A size of 0 falls back to stride times height, and min keeps the result inside the buffer: 3
    // rows at stride 12 give 36, cut to 34 if the buffer ends after the last row's pixels.
    size_t size = image.GetImageSize();
    if (size == 0)
        size = image.GetStride() * image.GetHeight();
    size = std::min(size, image.GetBufferSize());
    return Bytes(data, data + size);
}

[[noreturn]] void NoTwelveBitJpeg()
{
    Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
         "12-bit JPEG (JPEG12_C) is not available: the JPEG library this SDK is built with handles 8-bit samples "
         "only. Save as JPEG (8-bit), or losslessly as PNG, TIFF or JPEG 2000 to keep 12 bits.");
}

// std::visit picks the overload for the type held in the request. The raster encoders receive what
// PrepareRaster makes of their needs; that temporary lives until the encoder returns, as does the
// image it may point into.
Bytes Encode(const IImage& image, const SaveRequest& request, const FileKind& kind)
{
    struct Visitor
    {
        const IImage& image;
        const FileKind& kind;

        Bytes operator()(const SIOption&) const { return EncodeCorvexImage(image); }
        Bytes operator()(const BMPOption& option) const
        {
            // With 8-bit samples and no alpha, Mono16 keeps its high byte and RGBa8 loses its
            // fourth channel.
            return EncodeBmp(
                PrepareRaster(image,
                              {.mono = true, .colour = true, .alpha = false, .sixteenBit = false, .formatName = "BMP"}),
                option.indexedColor_8bit);
        }
        Bytes operator()(const JPG2Option& option) const
        {
            // The codestream flag follows from the file name, not from the option.
            return EncodeJpeg2000(
                PrepareRaster(
                    image,
                    {.mono = true, .colour = true, .alpha = true, .sixteenBit = true, .formatName = "JPEG 2000"}),
                option, kind.codestream);
        }
        Bytes operator()(const JPEGOption& option) const
        {
            return EncodeJpeg(
                PrepareRaster(
                    image, {.mono = true, .colour = true, .alpha = false, .sixteenBit = false, .formatName = "JPEG"}),
                option);
        }
        // Takes the image itself, because the encoder treats bilevel sources such as Mono1p
        // specially and a Raster has no 1-bit form.
        Bytes operator()(const TIFFOption& option) const { return EncodeTiff(image, option); }
        Bytes operator()(const PGMOption& option) const
        {
            // Without colour, an RGB image goes through Convert to grey first.
            return EncodePnm(
                PrepareRaster(image,
                              {.mono = true, .colour = false, .alpha = false, .sixteenBit = true, .formatName = "PGM"}),
                false, option.binaryFile);
        }
        Bytes operator()(const PPMOption& option) const
        {
            // Without mono, a grey sample is repeated into three channels, so 90 becomes 90, 90,
            // 90.
            return EncodePnm(
                PrepareRaster(image,
                              {.mono = false, .colour = true, .alpha = false, .sixteenBit = true, .formatName = "PPM"}),
                true, option.binaryFile);
        }
        Bytes operator()(const PNGOption& option) const
        {
            return EncodePng(
                PrepareRaster(image,
                              {.mono = true, .colour = true, .alpha = true, .sixteenBit = true, .formatName = "PNG"}),
                option);
        }
        // A bare format means default options, so it calls the overload for that option type.
        // SaveImage has already replaced FROM_FILE_EXT; a value without a case ends in the error.
        Bytes operator()(ImageFileFormat format) const
        {
            switch (format)
            {
            case PGM: return (*this)(PGMOption{});
            case PPM: return (*this)(PPMOption{});
            case BMP: return (*this)(BMPOption{});
            case JPEG: return (*this)(JPEGOption{});
            case JPEG2000: return (*this)(JPG2Option{});
            case TIFF: return (*this)(TIFFOption{});
            case PNG: return (*this)(PNGOption{});
            case RAW: return RawBytes(image);
            case JPEG12_C: NoTwelveBitJpeg();
            default: break;
            }
            Fail(CORVEX_ERR_INVALID_PARAMETER,
                 "Unknown image file format " + std::to_string(static_cast<int>(format)) + ".");
        }
    };
    return std::visit(Visitor{image, kind}, request);
}

}  // namespace

void SaveImage(const IImage& image, const char* path, const SaveRequest& request)
{
    CheckPath(path);
    FileKind kind;
    SaveRequest resolved = request;
    // An explicit format or option wins over the name, so PNGOption with a .bmp path writes PNG
    // data. The extension then decides just between a bare codestream and JP2.
    if (const auto* format = std::get_if<ImageFileFormat>(&request); format && *format == FROM_FILE_EXT)
    {
        kind = KindFromExtension(path);
        if (kind.own)
            resolved = SIOption{};
        else
            resolved = kind.format;
    }
    else if (Extension(path) == ".j2k" || Extension(path) == ".j2c")
        kind.codestream = true;
    // Files hold pixels: a compressed camera payload is decoded first.
    if (const auto* own = dynamic_cast<const Image*>(&image); own != nullptr && own->IsCompressed())
    {
        // This applies to the library's own format too. The decoded image must stay alive through
        // Encode, since a Raster may point into its buffer.
        const ImagePtr decoded(
            BasePtr<IImage>(new Image(DecompressImage(own->State(), Image::GetNumDecompressionThreads()))));
        WriteFile(path, Encode(*decoded.get(), resolved, kind));
        return;
    }
    WriteFile(path, Encode(image, resolved, kind));
}

ImagePtr DecodeImage(std::span<const uint8_t> file, ImageFileFormat format, bool isOwnFormat)
{
    if (isOwnFormat)
        return DecodeCorvexImage(file);
    switch (format)
    {
    case PGM:
    case PPM: return DecodePnm(file);
    case BMP: return DecodeBmp(file);
    case JPEG:
    // Loading sends this value through the ordinary JPEG decoder, although saving refuses it.
    case JPEG12_C: return DecodeJpeg(file);
    case JPEG2000: return DecodeJpeg2000(file);
    case TIFF: return DecodeTiff(file);
    case PNG: return DecodePng(file);
    case RAW:
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
             "A RAW file holds no width, height or pixel format, so it cannot be loaded; read its bytes and use "
             "Image::Create with the geometry instead.");
    default: break;
    }
    Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown image file format " + std::to_string(static_cast<int>(format)) + ".");
}

ImagePtr LoadImage(const char* path, ImageFileFormat format)
{
    CheckPath(path);
    // An explicit format leaves own false and ignores the extension, so the library's own files
    // are loaded through FROM_FILE_EXT.
    FileKind kind{format};
    if (format == FROM_FILE_EXT)
        kind = KindFromExtension(path);
    else if (format < PGM || format > JPEG12_C)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Unknown image file format " + std::to_string(static_cast<int>(format)) + ".");
    if (kind.format == RAW)
        DecodeImage({}, RAW, false);  // refuses before touching the file
    // Outside the try block because ReadFile's messages already name the path.
    const Bytes bytes = ReadFile(path);
    try
    {
        return DecodeImage(bytes, kind.format, kind.own);
    }
    catch (const Exception& error)
    {
        // Corrupt reports unreadable content as CORVEX_ERR_IO without knowing the path, so it is
        // added here. Errors with another code pass on unchanged.
        if (error.GetError() != CORVEX_ERR_IO)
            throw;
        Fail(CORVEX_ERR_IO, "'" + std::string(path) + "': " + error.GetErrorMessage());
    }
}

void SaveImageList(std::span<const ImagePtr> images, const char* path)
{
    CheckPath(path);
    WriteFile(path, EncodeCorvexImageList(images));
}

std::vector<ImagePtr> LoadImageList(const char* path)
{
    CheckPath(path);
    // The file's bytes are a temporary, but the images stay valid because ReadImageRecord copies
    // the data into buffers they own.
    return DecodeCorvexImageList(ReadFile(path));
}

}  // namespace Corvex::internal::files
