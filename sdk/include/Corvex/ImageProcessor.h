#pragma once

/*
 * Image processor: pixel-format conversion with a colour-processing
 * (demosaicing) algorithm and a thread count of its own, conversion of image
 * lists, and gamma curves.
 *
 * Gamma: for a component value v of an image whose components reach max,
 *     ApplyGamma(image, gamma)        gives max * (v / max) ^ (1 / gamma)
 *     ApplyGamma(image, gamma, true)  gives max * (v / max) ^ gamma (the inverse)
 * rounded to the nearest integer; alpha is left alone. gamma must be positive.
 *
 * An image list converts to one image: the list's first image, converted.
 * Multi-part lists of other shapes have no single-image meaning here, so an
 * empty list is refused.
 */

#include "Corvex/CorvexDefs.h"
#include "Corvex/Image.h"
#include "Corvex/ImageList.h"

namespace Corvex
{

class IImageProcessor
{
public:
    virtual ~IImageProcessor() = default;
    virtual void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) = 0;
    virtual ColorProcessingAlgorithm GetColorProcessing() = 0;
    virtual void SetNumDecompressionThreads(unsigned int numThreads) = 0;
    virtual unsigned int GetNumDecompressionThreads() = 0;
    virtual void Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    virtual ImagePtr Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const = 0;
    virtual void Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    virtual ImagePtr Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const = 0;
    virtual void ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                            bool applyGammaInverse = false) const = 0;
    virtual ImagePtr ApplyGamma(const ImagePtr& srcImage, float gamma, bool applyGammaInverse = false) const = 0;

protected:
    IImageProcessor() = default;
    IImageProcessor(const IImageProcessor&) = default;
    IImageProcessor& operator=(const IImageProcessor&) = default;
};

class ImageProcessor : public IImageProcessor
{
public:
    // Starts with the process-wide defaults of Image (colour processing and threads).
    ImageProcessor();
    ImageProcessor(const ImageProcessor& other);
    ImageProcessor& operator=(const ImageProcessor& other);
    ~ImageProcessor() override;

    // DEFAULT means the library's default algorithm at the time of each conversion.
    void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) override;
    ColorProcessingAlgorithm GetColorProcessing() override;
    // Threads this processor's conversions split their rows among (at least 1).
    void SetNumDecompressionThreads(unsigned int numThreads) override;
    unsigned int GetNumDecompressionThreads() override;
    void Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const override;
    ImagePtr Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const override;
    void Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const override;
    ImagePtr Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const override;
    void ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                    bool applyGammaInverse = false) const override;
    ImagePtr ApplyGamma(const ImagePtr& srcImage, float gamma, bool applyGammaInverse = false) const override;

private:
    ColorProcessingAlgorithm ResolvedAlgorithm() const;

    ColorProcessingAlgorithm m_colorProcessing;
    unsigned int m_threads;
};

}  // namespace Corvex
