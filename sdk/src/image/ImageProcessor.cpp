/*
 * Converts and gamma-corrects images with an algorithm and thread count kept per processor. Each
 * operation checks the source, computes a separate new state, and then either wraps it in a new
 * image or passes it to Deliver for the caller's destination. The overloads taking a list process
 * its first image only. The settings are plain members without locking, so they must not be
 * changed while another thread converts with the same processor.
 */
#include "Corvex/ImageProcessor.h"

#include "Internal.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"
#include "image/convert/Convert.h"
#include "image/convert/Parallel.h"

#include <cmath>
#include <string>
#include <vector>

namespace Corvex
{
namespace
{

// The pixels and description are reachable only through the concrete Image, hence the
// dynamic_cast, which yields null for any other IImage implementation. The returned reference
// borrows from the pointer passed in, which must stay alive while it is used.
const Image& SourceImage(const ImagePtr& image)
{
    if (!image)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The source image pointer is null.");
    const auto* concrete = dynamic_cast<const Image*>(image.get());
    if (concrete == nullptr)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The source must be an image made by the library.");
    return *concrete;
}

// Puts a new image's state into destImage: into the image it holds (see
// internal::WriteResult), or into a new image when it holds none.
void Deliver(std::unique_ptr<internal::ImageState> state, ImagePtr& destImage)
{
    if (!destImage)
    {
        // The new image takes the state over by move. In the other branch the content goes into
        // the existing image, so other holders of that image see the new result too.
        destImage = ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
        return;
    }
    internal::WriteResult(destImage, *state, "ImageProcessor");
}

ImagePtr FirstOf(const ImageList& list)
{
    if (list.GetSize() == 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The image list is empty: there is no image to convert.");
    return list.GetByIndex(0);
}

template <class T>
void ApplyTable(T* data, size_t stride, size_t width, size_t height, unsigned channels, bool skipAlpha,
                const std::vector<uint16_t>& table, unsigned threads)
{
    // Works as a bit mask because the table length is a power of two. With 10-bit data it is 1023,
    // so a stray sample of 1029 looks up entry 5 instead of reading past the table.
    const size_t mask = table.size() - 1;
    // Each call handles rows y0 up to but not including y1 and writes only those, while the table
    // is only read, so the threads need no lock.
    internal::ParallelRows(height, threads, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
        {
            // The stride counts bytes, so the row address is computed on a byte pointer; adding it
            // to a 16-bit T pointer would step twice as far.
            T* row = reinterpret_cast<T*>(reinterpret_cast<std::byte*>(data) + y * stride);
            for (size_t x = 0; x < width; ++x)
                for (unsigned c = 0; c < channels; ++c)
                    if (!(skipAlpha && c == 3))
                        row[x * channels + c] = static_cast<T>(table[row[x * channels + c] & mask]);
        }
    });
}

std::unique_ptr<internal::ImageState> GammaCorrected(const Image& source, float gamma, bool inverse, unsigned threads)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected with
    // zero and negatives. Infinity passes that test and is caught by isfinite.
    if (!(gamma > 0.0f) || !std::isfinite(gamma))
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Gamma must be a positive number.");
    const auto& state = source.State();
    const auto* info = internal::FindPixelFormat(state.pixelFormat);
    // The table needs each sample in its own whole 8- or 16-bit unsigned container. Packed formats
    // such as Mono10p share bytes between samples, and signed samples cannot serve as indexes.
    const bool plainContainers =
        info != nullptr && info->packing == internal::Packing::None &&
        (info->intType == IntType_UINT8 || info->intType == IntType_UINT10 || info->intType == IntType_UINT12 ||
         info->intType == IntType_UINT14 || info->intType == IntType_UINT16);
    // A gamma curve only makes sense for brightness values, not for chroma, coordinates or
    // confidence.
    const bool intensity = info != nullptr && info->layout != internal::PixelLayout::YCbCr &&
                           info->layout != internal::PixelLayout::Coord3D &&
                           info->layout != internal::PixelLayout::Confidence;
    if (!plainContainers || !intensity)
        CORVEX_THROW(CORVEX_ERR_IM_NOT_SUPPORTED,
                     ("Gamma is not supported for " + (info ? std::string(info->name) : std::string("unknown")) +
                      " images; convert them to an unpacked Mono, Bayer or RGB format first.")
                         .c_str());
    // Converting to the same format yields a separate result that the table can then change in
    // place, leaving the source untouched.
    auto result = internal::ConvertImage(state, state.pixelFormat, NO_COLOR_PROCESSING, threads);
    result->colorProcessing = state.colorProcessing;
    const unsigned bits = info->bitsPerComponent;
    const double max = static_cast<double>((1u << bits) - 1);
    // With gamma 2 the exponent is 0.5, and the 8-bit value 64 becomes 255 * sqrt(64 / 255),
    // rounded to 128. The inverse uses exponent 2 and takes 128 back to 64.
    const double exponent = inverse ? gamma : 1.0 / gamma;
    std::vector<uint16_t> table(size_t{1} << bits);
    // One entry per possible sample: 256 for 8 bits, 65536 for 16. For any accepted gamma 0 stays
    // 0 and the maximum stays the maximum, so no entry exceeds the sample range.
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = static_cast<uint16_t>(std::lround(max * std::pow(static_cast<double>(v) / max, exponent)));
    // Alpha is opacity, not brightness, so ApplyTable leaves the fourth channel as it is.
    const bool alpha = info->layout == internal::PixelLayout::Rgba || info->layout == internal::PixelLayout::Bgra;
    if (bits <= 8)
        ApplyTable(reinterpret_cast<uint8_t*>(result->data), result->stride, result->width, result->height,
                   info->channels, alpha, table, threads);
    else
        ApplyTable(reinterpret_cast<uint16_t*>(result->data), result->stride, result->width, result->height,
                   info->channels, alpha, table, threads);
    return result;
}

}  // namespace

ImageProcessor::ImageProcessor()
    : m_colorProcessing(Image::GetDefaultColorProcessing()), m_threads(Image::GetNumDecompressionThreads())
{
}

ImageProcessor::ImageProcessor(const ImageProcessor& other) = default;
ImageProcessor& ImageProcessor::operator=(const ImageProcessor& other) = default;
ImageProcessor::~ImageProcessor() = default;

void ImageProcessor::SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm)
{
    // Unlike the process-wide setter, this one stores DEFAULT as given, and ResolvedAlgorithm
    // looks the default up at each conversion.
    if (colorAlgorithm < DEFAULT || colorAlgorithm > WEIGHTED_DIRECTIONAL_FILTER)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour processing algorithm.");
    m_colorProcessing = colorAlgorithm;
}

ColorProcessingAlgorithm ImageProcessor::GetColorProcessing()
{
    return m_colorProcessing;
}

void ImageProcessor::SetNumDecompressionThreads(unsigned int numThreads)
{
    if (numThreads == 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The number of decompression threads must be at least 1.");
    m_threads = numThreads;
}

unsigned int ImageProcessor::GetNumDecompressionThreads()
{
    return m_threads;
}

void ImageProcessor::Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const
{
    // The pointer returned by FirstOf lives until this statement ends, which keeps the image alive
    // during the conversion.
    Convert(FirstOf(srcImageList), destImage, destFormat);
}

ImagePtr ImageProcessor::Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const
{
    return Convert(FirstOf(srcImageList), destFormat);
}

void ImageProcessor::Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const
{
    const Image& source = SourceImage(srcImage);
    // The conversion is finished before Deliver runs, so source and destination may be the same
    // image, and a failed conversion leaves destImage as it was.
    Deliver(internal::ConvertImage(source.State(), destFormat, ResolvedAlgorithm(), m_threads), destImage);
}

ImagePtr ImageProcessor::Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const
{
    const Image& source = SourceImage(srcImage);
    return ImagePtr(
        BasePtr<IImage>(new Image(internal::ConvertImage(source.State(), destFormat, ResolvedAlgorithm(), m_threads))));
}

void ImageProcessor::ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                                bool applyGammaInverse) const
{
    Deliver(GammaCorrected(SourceImage(srcImage), gamma, applyGammaInverse, m_threads), destImage);
}

ImagePtr ImageProcessor::ApplyGamma(const ImagePtr& srcImage, float gamma, bool applyGammaInverse) const
{
    return ImagePtr(
        BasePtr<IImage>(new Image(GammaCorrected(SourceImage(srcImage), gamma, applyGammaInverse, m_threads))));
}

// A newly constructed processor holds the default of that moment and ignores later changes to it.
// Only after SetColorProcessing(DEFAULT) does it follow the process-wide setting.
ColorProcessingAlgorithm ImageProcessor::ResolvedAlgorithm() const
{
    return m_colorProcessing == DEFAULT ? Image::GetDefaultColorProcessing() : m_colorProcessing;
}

}  // namespace Corvex
