#pragma once

// Building blocks shared by the image file codecs. Every codec encodes into
// and decodes from memory; ImageFiles.cpp does the file I/O around them.

#include "Corvex/Image.h"
#include "Corvex/ImageFileOptions.h"
#include "image/PixelFormatTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Corvex::internal::files
{

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// Largest pixel buffer a decoder allocates; a header asking for more is
// treated as corrupt rather than trusted.
inline constexpr size_t kMaxDecodedBytes = size_t{1} << 30;

// Pixels as the interchange formats store them: rows of interleaved
// grey, RGB or RGBA samples, 8 or 16 bits (native byte order), no padding
// unless stride says so.
struct Raster
{
    size_t width = 0;
    size_t height = 0;
    unsigned channels = 0;  // 1, 3 or 4
    unsigned bits = 0;      // 8 or 16
    const uint8_t* data = nullptr;
    size_t stride = 0;
    std::vector<uint8_t> storage;  // set when the pixels had to be rearranged

    const uint8_t* Row(size_t y) const noexcept { return data + y * stride; }
    size_t RowBytes() const noexcept { return width * channels * (bits / 8); }
};

// What an encoder can take; PrepareRaster converts the image to fit.
struct RasterNeeds
{
    bool mono = true;        // takes one channel
    bool colour = true;      // takes RGB
    bool alpha = false;      // takes RGBA (otherwise alpha is dropped)
    bool sixteenBit = true;  // takes 16-bit samples (otherwise converts to 8 bits)
    const char* formatName = "";
};

Raster PrepareRaster(const IImage& image, const RasterNeeds& needs);

// A new image owning a zeroed buffer of the format's size.
ImagePtr MakeImage(size_t width, size_t height, PixelFormatEnums format);
ImagePtr MakeImageFromRaster(size_t width, size_t height, unsigned channels, unsigned bits);

// Throws "<format>: <what>" as CORVEX_ERR_IO, the code of unreadable files.
[[noreturn]] void Corrupt(const char* format, const std::string& what);
// Checks width * height * bytesPerPixel against kMaxDecodedBytes and zero sizes.
void CheckDecodedSize(const char* format, uint64_t width, uint64_t height, uint64_t bytesPerPixel);

Bytes EncodePnm(const Raster& raster, bool colour, bool binary);
ImagePtr DecodePnm(ByteView file);

Bytes EncodeBmp(const Raster& raster, bool indexedGrey);
ImagePtr DecodeBmp(ByteView file);

Bytes EncodePng(const Raster& raster, const PNGOption& option);
ImagePtr DecodePng(ByteView file);

Bytes EncodeJpeg(const Raster& raster, const JPEGOption& option);
ImagePtr DecodeJpeg(ByteView file);

// Bilevel sources (Mono1p, or Mono8 with only 0 and 255) take every method.
Bytes EncodeTiff(const IImage& image, const TIFFOption& option);
ImagePtr DecodeTiff(ByteView file);

// codestream: a bare J2K codestream instead of the JP2 container.
Bytes EncodeJpeg2000(const Raster& raster, const JPG2Option& option, bool codestream);
ImagePtr DecodeJpeg2000(ByteView file);

// The library's own format; see CorvexImageFormat.cpp for the layout.
Bytes EncodeCorvexImage(const IImage& image);
ImagePtr DecodeCorvexImage(ByteView file);
Bytes EncodeCorvexImageList(std::span<const ImagePtr> images);
std::vector<ImagePtr> DecodeCorvexImageList(ByteView file);

}  // namespace Corvex::internal::files
