#pragma once

// Saving and loading image files: format choice and file I/O around the codecs.

#include "Corvex/Image.h"
#include "Corvex/ImageFileOptions.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace Corvex::internal::files
{

// Which encoder and settings a Save call asked for.
using SaveRequest = std::variant<SIOption, BMPOption, JPG2Option, JPEGOption, TIFFOption, PGMOption, PPMOption,
                                 PNGOption, ImageFileFormat>;

void SaveImage(const IImage& image, const char* path, const SaveRequest& request);
ImagePtr LoadImage(const char* path, ImageFileFormat format);

// Decodes a file held in memory. isOwnFormat selects the library's own format
// (which has no ImageFileFormat value); otherwise format names the decoder.
ImagePtr DecodeImage(std::span<const uint8_t> file, ImageFileFormat format, bool isOwnFormat);

void SaveImageList(std::span<const ImagePtr> images, const char* path);
std::vector<ImagePtr> LoadImageList(const char* path);

}  // namespace Corvex::internal::files

namespace Corvex::internal::files
{

// Image::Create's forms. Images made from user data copy it: they own their
// pixels and never refer to the caller's buffer. A null pData gives a zeroed
// image of the geometry; dataSize (when given) must cover the geometry and
// bytes beyond it (chunk data) are kept.
ImagePtr CreateFromData(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums format,
                        const void* pData, PayloadTypeInfoIDs payloadType, const size_t* dataSize);
// A deep copy: pixels, geometry and frame attributes.
ImagePtr CreateCopy(const IImage& image);

}  // namespace Corvex::internal::files
