#pragma once

/*
 * Per-channel statistics of an image, filled by IImage::CalculateStatistics.
 *
 * Channels: GREY is the pixel value of mono (and Bayer) images and the
 * rounded Rec. 601 luma 0.299 R + 0.587 G + 0.114 B of colour images; RED,
 * GREEN, BLUE are the components (a mono pixel counts as R = G = B = value).
 * HUE, SATURATION and LIGHTNESS are the HSL model of the pixel: hue in whole
 * degrees 0..359 (0 for grey pixels), saturation and lightness scaled to the
 * image's component range (0..255 for 8-bit, 0..2^bits - 1 otherwise).
 *
 * For each channel: the range of possible values [rangeMin, rangeMax], the
 * smallest and largest value found, the mean, and a histogram of
 * rangeMax - rangeMin + 1 bins (bin i counts the value rangeMin + i).
 */

#include "Corvex/CorvexDefs.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Corvex
{

namespace internal
{
struct StatisticsAccess;
}

class ImageStatistics
{
public:
    // Every channel starts disabled; enable the ones to compute.
    ImageStatistics() = default;

    void SetChannelStatus(StatisticsChannel channel, bool enable);
    bool GetChannelStatus(StatisticsChannel channel) const;
    void SetAll(bool enable);

    /*
     * The figures of a channel the last CalculateStatistics computed (a
     * Corvex::Exception when it was disabled then). Null out-pointers are
     * skipped. *pHistogram points into this record: valid until it is
     * recalculated or destroyed.
     */
    void GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                       unsigned int* pPixelValueMin, unsigned int* pPixelValueMax, unsigned int* pNumPixelValues,
                       float* pPixelValueMean, int** pHistogram);
    void GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                       unsigned int* pPixelValueMin, unsigned int* pPixelValueMax, unsigned int* pNumPixelValues,
                       float* pPixelValueMean, const int** pHistogram) const;

private:
    friend struct internal::StatisticsAccess;

    struct ChannelFigures
    {
        bool calculated = false;
        unsigned int rangeMin = 0;
        unsigned int rangeMax = 0;
        unsigned int pixelValueMin = 0;
        unsigned int pixelValueMax = 0;
        float mean = 0.0f;
        std::vector<int> histogram;
    };

    std::array<bool, NUM_STATISTICS_CHANNELS> m_enabled{};
    std::array<ChannelFigures, NUM_STATISTICS_CHANNELS> m_figures{};
};

}  // namespace Corvex
