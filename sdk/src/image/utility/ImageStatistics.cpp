#include "Corvex/ImageStatistics.h"

#include "Internal.h"
#include "image/utility/ImageAccess.h"
#include "image/utility/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Corvex
{
namespace
{

void CheckChannel(StatisticsChannel channel)
{
    if (channel < GREY || channel >= NUM_STATISTICS_CHANNELS)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "Unknown statistics channel " + std::to_string(static_cast<int>(channel)) + ".");
}

const char* ChannelName(int channel)
{
    static constexpr const char* names[] = {"GREY", "RED", "GREEN", "BLUE", "HUE", "SATURATION", "LIGHTNESS"};
    return names[channel];
}

// One channel's running figures.
struct Accumulator
{
    explicit Accumulator(uint32_t rangeMax) : histogram(size_t{rangeMax} + 1), rangeMax(rangeMax) {}
    void Add(uint32_t value) noexcept
    {
        value = std::min(value, rangeMax);
        ++histogram[value];
        sum += value;
        ++count;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    std::vector<int> histogram;
    uint32_t rangeMax;
    uint64_t sum = 0;
    uint64_t count = 0;
    uint32_t low = std::numeric_limits<uint32_t>::max();
    uint32_t high = 0;
};

struct Hsl
{
    uint32_t hue, saturation, lightness;
};

// HSL of one pixel whose components run 0..maxValue.
Hsl ToHsl(uint32_t r, uint32_t g, uint32_t b, uint32_t maxValue) noexcept
{
    const uint32_t high = std::max({r, g, b});
    const uint32_t low = std::min({r, g, b});
    const uint32_t lightness = (high + low + 1) / 2;
    if (high == low)
        return {0, 0, lightness};
    const double delta = double(high - low);
    // S = delta / (1 - |2L - 1|), in units of maxValue.
    const double saturation = delta * maxValue / (maxValue - std::abs(double(high) + double(low) - maxValue));
    double hue;
    if (high == r)
        hue = 60.0 * std::fmod((double(g) - double(b)) / delta + 6.0, 6.0);
    else if (high == g)
        hue = 60.0 * ((double(b) - double(r)) / delta + 2.0);
    else
        hue = 60.0 * ((double(r) - double(g)) / delta + 4.0);
    return {static_cast<uint32_t>(std::lround(hue)) % 360,
            static_cast<uint32_t>(std::min<long>(std::lround(saturation), maxValue)), lightness};
}

// Which of R (0), G (1), B (2) the colour filter puts at (x, y).
int BayerSite(PixelColorFilterEnums filter, size_t x, size_t y) noexcept
{
    const int position = int(y % 2) * 2 + int(x % 2);  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    switch (filter)
    {
    case PixelColorFilter_BayerRG: return position == 0 ? 0 : position == 3 ? 2 : 1;
    case PixelColorFilter_BayerBG: return position == 0 ? 2 : position == 3 ? 0 : 1;
    case PixelColorFilter_BayerGR: return position == 1 ? 0 : position == 2 ? 2 : 1;
    case PixelColorFilter_BayerGB: return position == 1 ? 2 : position == 2 ? 0 : 1;
    default: return 1;
    }
}

}  // namespace

void ImageStatistics::SetChannelStatus(StatisticsChannel channel, bool enable)
{
    CheckChannel(channel);
    m_enabled[channel] = enable;
}

bool ImageStatistics::GetChannelStatus(StatisticsChannel channel) const
{
    CheckChannel(channel);
    return m_enabled[channel];
}

void ImageStatistics::SetAll(bool enable)
{
    m_enabled.fill(enable);
}

void ImageStatistics::GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                                    unsigned int* pPixelValueMin, unsigned int* pPixelValueMax,
                                    unsigned int* pNumPixelValues, float* pPixelValueMean, int** pHistogram)
{
    const int* histogram = nullptr;
    std::as_const(*this).GetStatistics(channel, pRangeMin, pRangeMax, pPixelValueMin, pPixelValueMax, pNumPixelValues,
                                       pPixelValueMean, &histogram);
    if (pHistogram != nullptr)
        *pHistogram = const_cast<int*>(histogram);
}

void ImageStatistics::GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                                    unsigned int* pPixelValueMin, unsigned int* pPixelValueMax,
                                    unsigned int* pNumPixelValues, float* pPixelValueMean, const int** pHistogram) const
{
    CheckChannel(channel);
    const ChannelFigures& figures = m_figures[channel];
    if (!figures.calculated)
        internal::Fail(CORVEX_ERR_NOT_AVAILABLE,
                       std::string("No statistics for channel ") + ChannelName(channel) +
                           ": enable it with SetChannelStatus before calculating the image's statistics.");
    if (pRangeMin != nullptr)
        *pRangeMin = figures.rangeMin;
    if (pRangeMax != nullptr)
        *pRangeMax = figures.rangeMax;
    if (pPixelValueMin != nullptr)
        *pPixelValueMin = figures.pixelValueMin;
    if (pPixelValueMax != nullptr)
        *pPixelValueMax = figures.pixelValueMax;
    if (pNumPixelValues != nullptr)
        *pNumPixelValues = static_cast<unsigned int>(figures.histogram.size());
    if (pPixelValueMean != nullptr)
        *pPixelValueMean = figures.mean;
    if (pHistogram != nullptr)
        *pHistogram = figures.histogram.data();
}

namespace internal
{

void StatisticsAccess::Calculate(const IImage& image, ImageStatistics& statistics)
{
    const ComponentView view = ViewComponents(image, "CalculateStatistics");
    const bool bayer = view.info->layout == PixelLayout::Bayer;
    const auto& enabled = statistics.m_enabled;
    const bool wantHsl = enabled[HUE] || enabled[SATURATION] || enabled[LIGHTNESS];
    if (bayer && wantHsl)
        Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "Hue, saturation and lightness of a raw Bayer image (" +
                                              std::string(view.info->name) +
                                              ") need colour pixels; convert the image to a colour format first.");

    std::vector<Accumulator> accumulators;
    TranslateStdErrors([&] {
        accumulators.reserve(NUM_STATISTICS_CHANNELS);
        for (int channel = 0; channel < NUM_STATISTICS_CHANNELS; ++channel)
            accumulators.emplace_back(!enabled[channel] ? 0 : channel == HUE ? 359 : view.maxValue);
    });
    Accumulator& grey = accumulators[GREY];
    Accumulator& red = accumulators[RED];
    Accumulator& green = accumulators[GREEN];
    Accumulator& blue = accumulators[BLUE];
    const size_t redIndex = view.RedIndex();
    const size_t blueIndex = view.BlueIndex();
    const size_t greenIndex = view.IsColor() ? 1 : 0;

    for (size_t y = 0; y < view.height; ++y)
    {
        const std::byte* row = view.Row(y);
        for (size_t x = 0; x < view.width; ++x)
        {
            const size_t base = x * view.channels;
            if (bayer)
            {
                const uint32_t value = view.At(row, base);
                if (enabled[GREY])
                    grey.Add(value);
                const int site = BayerSite(view.info->colorFilter, x, y);
                if (enabled[RED + site])
                    accumulators[RED + site].Add(value);
                continue;
            }
            const uint32_t r = view.At(row, base + redIndex);
            const uint32_t g = view.At(row, base + greenIndex);
            const uint32_t b = view.At(row, base + blueIndex);
            if (enabled[GREY])
                grey.Add(view.IsColor() ? (299 * r + 587 * g + 114 * b + 500) / 1000 : r);
            if (enabled[RED])
                red.Add(r);
            if (enabled[GREEN])
                green.Add(g);
            if (enabled[BLUE])
                blue.Add(b);
            if (wantHsl)
            {
                const Hsl hsl = ToHsl(std::min(r, view.maxValue), std::min(g, view.maxValue),
                                      std::min(b, view.maxValue), view.maxValue);
                if (enabled[HUE])
                    accumulators[HUE].Add(hsl.hue);
                if (enabled[SATURATION])
                    accumulators[SATURATION].Add(hsl.saturation);
                if (enabled[LIGHTNESS])
                    accumulators[LIGHTNESS].Add(hsl.lightness);
            }
        }
    }

    for (int channel = 0; channel < NUM_STATISTICS_CHANNELS; ++channel)
    {
        ImageStatistics::ChannelFigures& figures = statistics.m_figures[channel];
        figures = {};
        if (!enabled[channel])
            continue;
        Accumulator& accumulator = accumulators[channel];
        figures.calculated = true;
        figures.rangeMin = 0;
        figures.rangeMax = accumulator.rangeMax;
        figures.pixelValueMin = accumulator.count != 0 ? accumulator.low : 0;
        figures.pixelValueMax = accumulator.high;
        figures.mean = accumulator.count != 0 ? float(double(accumulator.sum) / double(accumulator.count)) : 0.0f;
        figures.histogram = std::move(accumulator.histogram);
    }
}

}  // namespace internal
}  // namespace Corvex
