#pragma once

/*
 * Settings records for saving images. Passing one of them to IImage::Save
 * selects the file format it belongs to; every record ends in sixteen
 * reserved words that must stay zero. TIFFOption lives in CorvexDefs.h.
 *
 * Value ranges, as the encoders read them:
 * - PNGOption::compressionLevel: 0 (store) .. 9 (smallest); interlaced writes Adam7.
 * - JPEGOption::quality: 1 .. 100 (the usual IJG quality scale); progressive
 *   writes a multi-scan file.
 * - JPG2Option::quality: 1 .. 100. 100 is lossless (reversible 5/3 wavelet);
 *   below that the irreversible 9/7 wavelet at a compression ratio of
 *   100 / quality (the default 16 gives about 6:1).
 * - BMPOption::indexedColor_8bit: mono images as 8-bit grey palette files
 *   instead of 24-bit.
 * - PGMOption / PPMOption::binaryFile: raw samples (P5/P6) or ASCII (P2/P3).
 * - SIOption: the library's own lossless format (.cvxi), which keeps the pixel
 *   format and every frame attribute.
 */

namespace Corvex
{

struct PNGOption
{
    bool interlaced = false;
    unsigned int compressionLevel = 6;
    unsigned int reserved[16] = {};
};

struct PPMOption
{
    bool binaryFile = true;
    unsigned int reserved[16] = {};
};

struct PGMOption
{
    bool binaryFile = true;
    unsigned int reserved[16] = {};
};

struct JPEGOption
{
    bool progressive = false;
    unsigned int quality = 75;
    unsigned int reserved[16] = {};
};

struct JPG2Option
{
    unsigned int quality = 16;
    unsigned int reserved[16] = {};
};

struct BMPOption
{
    bool indexedColor_8bit = false;
    unsigned int reserved[16] = {};
};

struct SIOption
{
    unsigned int reserved[16] = {};
};

}  // namespace Corvex
