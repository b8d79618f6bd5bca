/*
 * Makes new images from existing ones, either resized by nearest-neighbour sampling or with their
 * component values mapped linearly into a chosen range. The public overloads at the end only pick
 * arguments; Scale and Normalize read the source through a ComponentView, finish their argument
 * checks before allocating a result, and then fill it row by row. The overloads with a destination
 * image compute the complete result first and pass it to AssignToDestination afterwards.
 */
#include "Corvex/ImageUtility.h"

#include "Internal.h"
#include "image/utility/ImageAccess.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Corvex
{
namespace
{

using internal::ComponentView;
using internal::Fail;

// Scale's error text spells this number out as 1048576, so change both together. The limit is
// inclusive: a side of exactly 1048576 is accepted.
constexpr double kLargestSide = 1 << 20;  // a scaled image wider or taller is refused, not attempted

ImagePtr Scale(const ImagePtr& srcImage, ImageUtility::ImageScalingAlgorithm scalingAlg, double scalingFactor)
{
    const ComponentView view = internal::ViewComponents(srcImage, "CreateScaled", true);
    if (scalingAlg != ImageUtility::NEAREST_NEIGHBOR)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Unknown scaling algorithm " + std::to_string(static_cast<int>(scalingAlg)) + ".");
    // NaN has to be caught by isfinite: it compares false with everything, so it would pass both
    // the test against 0 and the size limit below.
    if (!std::isfinite(scalingFactor) || scalingFactor <= 0.0)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "The scaling factor must be a positive number, not " + std::to_string(scalingFactor) + ".");
    if (view.info->layout == internal::PixelLayout::Bayer)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "Scaling a raw Bayer image (" + std::string(view.info->name) +
                                              ") would break its colour pattern; convert it to a colour format first.");
    // Kept as double until the limit is checked, because converting an out-of-range double to
    // size_t is undefined. Halves round away from zero: 5 pixels at 0.5 give 2.5 and so 3.
    const double scaledWidth = std::round(double(view.width) * scalingFactor);
    const double scaledHeight = std::round(double(view.height) * scalingFactor);
    if (scaledWidth > kLargestSide || scaledHeight > kLargestSide)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Scaling by " + std::to_string(scalingFactor) + " makes the image larger than 1048576 pixels on a side.");
    // A small factor can round a side to nothing (4 pixels at 0.1 give 0.4, so 0); one pixel is
    // kept in that case.
    const size_t width = std::max<size_t>(1, static_cast<size_t>(scaledWidth));
    const size_t height = std::max<size_t>(1, static_cast<size_t>(scaledHeight));

    ImagePtr result = internal::NewImage(*srcImage.get(), width, height, view.info->format);
    std::byte* out = internal::MutablePixels(result);
    const size_t pixelBytes = view.channels * view.bytesPerComponent;
    const size_t outStride = result->GetStride();
    // Source column of every output column, computed once.
    std::vector<size_t> columns(width);
    // Maps the centre of each output pixel back to the source and truncates. From 4 columns to 2,
    // x = 0 gives 0.5 * 4 / 2 = 1 and x = 1 gives 3; from 2 to 4 the columns are 0, 0, 1, 1. The
    // min keeps a rounding error from reaching view.width.
    for (size_t x = 0; x < width; ++x)
        columns[x] = std::min(view.width - 1, static_cast<size_t>((double(x) + 0.5) * double(view.width) / width));
    for (size_t y = 0; y < height; ++y)
    {
        const size_t sourceY =
            std::min(view.height - 1, static_cast<size_t>((double(y) + 0.5) * double(view.height) / height));
        const std::byte* sourceRow = view.Row(sourceY);
        std::byte* row = out + y * outStride;
        for (size_t x = 0; x < width; ++x)
            std::memcpy(row + x * pixelBytes, sourceRow + columns[x] * pixelBytes, pixelBytes);
    }
    return result;
}

// The channel family of a layout: normalising never changes what the channels mean.
int LayoutFamily(internal::PixelLayout layout)
{
    // Mono and Bayer count as one family, so Normalize accepts either as the destination of the
    // other; any other layout matches by its own enumerator value.
    return layout == internal::PixelLayout::Mono || layout == internal::PixelLayout::Bayer ? 0
                                                                                           : static_cast<int>(layout);
}

// Bounds given by the caller, or the destination format's whole range.
struct Bounds
{
    // While this is false, min and max are ignored and Normalize fills in 0 and the destination's
    // maximum.
    bool given = false;
    double min = 0.0;
    double max = 0.0;
};

// Takes two passes over the pixels: the first finds the lowest and highest component, the second
// writes each component through a lookup table. All channels share one range and one gain, so they
// are not stretched separately.
ImagePtr Normalize(const ImagePtr& srcImage, PixelFormatEnums destFormat, Bounds bounds,
                   ImageUtility::SourceDataRange srcDataRange)
{
    const ComponentView view = internal::ViewComponents(srcImage, "CreateNormalized");
    // Tested by enumerator order. A mode added outside these two ends is refused until this test
    // and the two end flags below cover it.
    if (srcDataRange < ImageUtility::IMAGE_DATA_RANGE || srcDataRange > ImageUtility::ABSOLUTE_MIN_IMAGE_MAX)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Unknown source data range " + std::to_string(static_cast<int>(srcDataRange)) + ".");
    const internal::PixelFormatInfo* dest = internal::FindPixelFormat(destFormat);
    // Each component must fill 8 or 16 bits: 48 bits over 3 channels pass, 12 bits over 1 channel
    // do not. The null test comes first because the other terms dereference dest.
    const bool destUnpacked = dest != nullptr && dest->bitsPerPixel % dest->channels == 0 &&
                              (dest->bitsPerPixel / dest->channels == 8 || dest->bitsPerPixel / dest->channels == 16) &&
                              dest->intType != IntType_INT8 && dest->intType != IntType_INT16;
    if (!destUnpacked)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
             "CreateNormalized cannot write pixel format " +
                 (dest ? std::string(dest->name) : std::to_string(static_cast<int>(destFormat))) +
                 "; choose an unpacked unsigned 8- or 16-bit format.");
    // The copy below goes by component index, so an equal channel count alone could put values
    // into channels with another meaning.
    if (dest->channels != view.channels || LayoutFamily(dest->layout) != LayoutFamily(view.info->layout))
        Fail(CORVEX_ERR_INVALID_PARAMETER, "CreateNormalized keeps the channels: " + std::string(view.info->name) +
                                               " cannot become " + std::string(dest->name) + ".");
    // Counts significant bits, not storage: 12 bits kept in 16 give 4095, not 65535.
    const double destMax = double((uint64_t{1} << dest->bitsPerComponent) - 1);
    if (!bounds.given)
        bounds = {true, 0.0, destMax};
    // Equal bounds are allowed; the gain is then 0 and the result uniform.
    if (!std::isfinite(bounds.min) || !std::isfinite(bounds.max) || bounds.min < 0.0 || bounds.max > destMax ||
        bounds.min > bounds.max)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "Normalisation bounds [" + std::to_string(bounds.min) + ", " + std::to_string(bounds.max) +
                 "] must satisfy 0 <= min <= max <= " + std::to_string(static_cast<uint64_t>(destMax)) + " for " +
                 std::string(dest->name) + ".");

    // The image's own range over every component (alpha included: it is data too).
    uint32_t imageLow = view.maxValue;
    uint32_t imageHigh = 0;
    const size_t rowComponents = view.width * view.channels;
    for (size_t y = 0; y < view.height; ++y)
        for (size_t i = 0; i < rowComponents; ++i)
        {
            // Capped here and again when writing, because the table has just maxValue + 1 entries
            // and a larger value would index past its end.
            const uint32_t value = std::min(view.At(view.Row(y), i), view.maxValue);
            imageLow = std::min(imageLow, value);
            imageHigh = std::max(imageHigh, value);
        }
    // Each end comes either from the image or from the absolute limits 0 and view.maxValue, so the
    // two flags together express the range mode.
    const bool imageLowEnd =
        srcDataRange == ImageUtility::IMAGE_DATA_RANGE || srcDataRange == ImageUtility::IMAGE_MIN_ABSOLUTE_MAX;
    const bool imageHighEnd =
        srcDataRange == ImageUtility::IMAGE_DATA_RANGE || srcDataRange == ImageUtility::ABSOLUTE_MIN_IMAGE_MAX;
    const double low = imageLowEnd ? imageLow : 0.0;
    const double high = imageHighEnd ? imageHigh : view.maxValue;
    // A flat image has high equal to low; gain 0 avoids the division by zero and sends every
    // component to bounds.min. For an image range of 50 to 200 and bounds 0 to 255 the gain is
    // 1.7, so 100 becomes 85.
    const double gain = high > low ? (bounds.max - bounds.min) / (high - low) : 0.0;

    // One output value per possible input value.
    std::vector<uint16_t> table(size_t{view.maxValue} + 1);
    for (size_t v = 0; v < table.size(); ++v)
    {
        const double mapped = std::round(bounds.min + (double(v) - low) * gain);
        // The table also covers inputs outside low to high, whose mapped value may be negative;
        // clamping comes first so that the cast stays defined.
        table[v] = static_cast<uint16_t>(std::clamp(mapped, bounds.min, bounds.max));
    }

    ImagePtr result = internal::NewImage(*srcImage.get(), view.width, view.height, destFormat);
    std::byte* out = internal::MutablePixels(result);
    const size_t outStride = result->GetStride();
    // Decided by storage size, since a 12-bit component held in 16 bits still needs two bytes.
    const bool wide = dest->bitsPerPixel / dest->channels == 16;
    for (size_t y = 0; y < view.height; ++y)
    {
        const std::byte* row = view.Row(y);
        std::byte* outRow = out + y * outStride;
        for (size_t i = 0; i < rowComponents; ++i)
        {
            const uint16_t value = table[std::min(view.At(row, i), view.maxValue)];
            if (wide)
                std::memcpy(outRow + 2 * i, &value, 2);
            else
                outRow[i] = static_cast<std::byte>(value);
        }
    }
    return result;
}

// The format a destination-form normalisation writes: the destination's, else the source's.
PixelFormatEnums DestinationFormat(const ImagePtr& srcImage, const ImagePtr& destImage)
{
    // A destination whose format is not in the table counts as having none, and the source's
    // format is used.
    if (destImage.IsValid() && internal::FindPixelFormat(destImage->GetPixelFormat()) != nullptr)
        return destImage->GetPixelFormat();
    if (!srcImage.IsValid())
        Fail(CORVEX_ERR_INVALID_PARAMETER, "CreateNormalized: the source image pointer is null.");
    return srcImage->GetPixelFormat();
}

// Runs while Normalize's arguments are evaluated, before any check in Normalize, so it has to test
// the pointer itself.
PixelFormatEnums SourceFormat(const ImagePtr& srcImage)
{
    if (!srcImage.IsValid())
        Fail(CORVEX_ERR_INVALID_PARAMETER, "CreateNormalized: the source image pointer is null.");
    return srcImage->GetPixelFormat();
}

}  // namespace

ImagePtr ImageUtility::CreateScaled(const ImagePtr& srcImage, ImageScalingAlgorithm scalingAlg, double scalingFactor)
{
    return Scale(srcImage, scalingAlg, scalingFactor);
}

// Scale finishes before AssignToDestination is entered, so a refused scaling leaves destImage as
// it was.
void ImageUtility::CreateScaled(const ImagePtr& srcImage, ImagePtr& destImage, ImageScalingAlgorithm scalingAlg,
                                double scalingFactor)
{
    internal::AssignToDestination(destImage, Scale(srcImage, scalingAlg, scalingFactor), "CreateScaled");
}

ImagePtr ImageUtility::CreateNormalized(const ImagePtr& srcImage, PixelFormatEnums destPixelFormat,
                                        SourceDataRange srcDataRange)
{
    return Normalize(srcImage, destPixelFormat, {}, srcDataRange);
}

// The source's own format becomes the destination format, so a packed source is refused here even
// though no format was asked for.
ImagePtr ImageUtility::CreateNormalized(const ImagePtr& srcImage, double min, double max, SourceDataRange srcDataRange)
{
    return Normalize(srcImage, SourceFormat(srcImage), {true, min, max}, srcDataRange);
}

ImagePtr ImageUtility::CreateNormalized(const ImagePtr& srcImage, double min, double max,
                                        PixelFormatEnums destPixelFormat, SourceDataRange srcDataRange)
{
    return Normalize(srcImage, destPixelFormat, {true, min, max}, srcDataRange);
}

void ImageUtility::CreateNormalized(const ImagePtr& srcImage, ImagePtr& destImage, SourceDataRange srcDataRange)
{
    internal::AssignToDestination(
        destImage, Normalize(srcImage, DestinationFormat(srcImage, destImage), {}, srcDataRange), "CreateNormalized");
}

void ImageUtility::CreateNormalized(const ImagePtr& srcImage, ImagePtr& destImage, double min, double max,
                                    SourceDataRange srcDataRange)
{
    internal::AssignToDestination(
        destImage, Normalize(srcImage, DestinationFormat(srcImage, destImage), {true, min, max}, srcDataRange),
        "CreateNormalized");
}

}  // namespace Corvex
