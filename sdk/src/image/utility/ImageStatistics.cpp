/*
 * Builds a histogram per enabled channel from an image's pixels and answers queries about range,
 * lowest and highest value, mean and the histogram itself. Calculate reads the enable flags, makes
 * one pass over the pixels to count values, then derives the other figures from the finished
 * histograms and stores them in the ImageStatistics object. GetStatistics reads those stored
 * figures, so channels have to be enabled before the calculation, not just before the query. Hue,
 * saturation and lightness come from a per-pixel conversion, which uses lookup tables when
 * components run to 255.
 */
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

// Guards the array accesses of the public methods: channel is used directly as an index into
// m_enabled and m_figures, so both ends of the enumeration are tested.
void CheckChannel(StatisticsChannel channel)
{
    if (channel < GREY || channel >= NUM_STATISTICS_CHANNELS)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "Unknown statistics channel " + std::to_string(static_cast<int>(channel)) + ".");
}

const char* ChannelName(int channel)
{
    // The order has to match the values of StatisticsChannel, because the channel number is the
    // index. There is no range check here; GetStatistics runs CheckChannel first.
    static constexpr const char* names[] = {"GREY", "RED", "GREEN", "BLUE", "HUE", "SATURATION", "LIGHTNESS"};
    return names[channel];
}

// One channel's histogram; the other figures follow from it at the end.
struct Accumulator
{
    // One bin for each value 0..rangeMax, hence the + 1, done in size_t so that it cannot wrap.
    // The initialiser reads the parameter rangeMax, not the member, so it does not matter that
    // histogram is initialised first.
    explicit Accumulator(uint32_t rangeMax) : histogram(size_t{rangeMax} + 1), rangeMax(rangeMax) {}
    // A value above the range is counted in the last bin: with rangeMax 4095, a stored 5000 lands
    // in bin 4095. This keeps the index inside the histogram and the total equal to the number of
    // pixels added.
    void Add(uint32_t value) noexcept { ++histogram[std::min(value, rangeMax)]; }
    std::vector<int> histogram;
    uint32_t rangeMax;
};

struct Hsl
{
    uint32_t hue, saturation, lightness;
};

// Hue in whole degrees of a pixel whose largest component is channel sector
// (0 R, 1 G, 2 B); difference is the next channel minus the one after it
// (G - B, B - R or R - G), delta the largest minus the smallest component.
uint32_t HueOf(int sector, int difference, uint32_t delta) noexcept
{
    // delta must not be 0; both converters return early for grey pixels. For a real pixel the
    // ratio lies in -1..1.
    const double ratio = double(difference) / double(delta);
    // Sector 0 straddles 0 degrees, so a negative ratio has to wrap: -0.5 becomes 5.5 and gives
    // 330. The other sectors are centred on 120 and 240 and stay positive for real pixels.
    const double hue = sector == 0 ? 60.0 * std::fmod(ratio + 6.0, 6.0) : 60.0 * (ratio + 2.0 * sector);
    // Rounding can reach 360, for example 359.76 from difference -1 and delta 255. The modulo
    // turns that into 0, so the result fits the 360 hue bins.
    return static_cast<uint32_t>(std::lround(hue)) % 360;
}

// S = delta / (1 - |2L - 1|) in units of maxValue, from the sum of the largest and smallest component.
uint32_t SaturationOf(uint32_t sum, uint32_t delta, uint32_t maxValue) noexcept
{
    // sum stands for 2L. With high 200, low 100 and maxValue 255 this is 100 * 255 / (255 - 45) =
    // 121.4, so 121. The divisor is 0 just for sums of 0 and 2 * maxValue, which a real pixel
    // reaches only when it is grey.
    const double saturation = double(delta) * maxValue / (maxValue - std::abs(double(sum) - maxValue));
    return static_cast<uint32_t>(std::min<long>(std::lround(saturation), maxValue));
}

// HSL of one pixel whose components run 0..maxValue.
Hsl ToHsl(uint32_t r, uint32_t g, uint32_t b, uint32_t maxValue) noexcept
{
    const uint32_t high = std::max({r, g, b});
    const uint32_t low = std::min({r, g, b});
    // The + 1 rounds halves up: 200 and 101 give 151. Two components at maxValue still give
    // maxValue.
    const uint32_t lightness = (high + low + 1) / 2;
    // Without this return a grey pixel would divide by a delta of 0. Its hue is undefined and is
    // reported as 0.
    if (high == low)
        return {0, 0, lightness};
    // On a tie the earlier channel wins, which does not change the hue: for r == g > b, sector 0
    // gives 60 * 1 and sector 1 gives 60 * (-1 + 2).
    const int sector = high == r ? 0 : high == g ? 1 : 2;
    // The casts come before the subtraction because an unsigned difference would wrap instead of
    // going negative.
    const int difference = sector == 0 ? int(g) - int(b) : sector == 1 ? int(b) - int(r) : int(r) - int(g);
    return {HueOf(sector, difference, high - low), SaturationOf(high + low, high - low, maxValue), lightness};
}

// The same for 8-bit pixels from tables over (difference, delta) and (sum, delta).
class Hsl8
{
public:
    // The tables are built on the first call and shared from then on; C++ guarantees that
    // concurrent first calls initialise the static once.
    static const Hsl8& Get()
    {
        static const Hsl8 tables;
        return tables;
    }
    // Gives what ToHsl gives for maxValue 255, without floating-point work per pixel. Components
    // above 255 would index outside the tables.
    Hsl operator()(uint32_t r, uint32_t g, uint32_t b) const noexcept
    {
        const uint32_t high = std::max({r, g, b});
        const uint32_t low = std::min({r, g, b});
        const uint32_t lightness = (high + low + 1) / 2;
        if (high == low)
            return {0, 0, lightness};
        const int sector = high == r ? 0 : high == g ? 1 : 2;
        const int difference = sector == 0 ? int(g) - int(b) : sector == 1 ? int(b) - int(r) : int(r) - int(g);
        const uint32_t delta = high - low;
        // The 255 shifts differences of -255..255 to rows 0..510. For (200, 100, 50), difference
        // is 50, delta 150 and sum 250, so hue is read at 305 * 256 + 150 (20 degrees) and
        // saturation at 250 * 256 + 150 (153).
        return {m_hue[sector][size_t(difference + 255) * 256 + delta], m_saturation[size_t(high + low) * 256 + delta],
                lightness};
    }

private:
    Hsl8()
    {
        for (int sector = 0; sector < 3; ++sector)
        {
            // 511 differences by 256 deltas. Column 0 stays zero and is not read, since delta 0
            // returns early. Combinations no pixel can have, such as difference 200 with delta 1,
            // are filled too, which keeps the indexing simple.
            m_hue[sector].resize(511 * 256);
            for (int difference = -255; difference <= 255; ++difference)
                for (uint32_t delta = 1; delta < 256; ++delta)
                    m_hue[sector][size_t(difference + 255) * 256 + delta] =
                        static_cast<uint16_t>(HueOf(sector, difference, delta));
        }
        m_saturation.resize(511 * 256);
        for (uint32_t sum = 0; sum <= 510; ++sum)
            for (uint32_t delta = 1; delta < 256; ++delta)
                m_saturation[size_t(sum) * 256 + delta] = static_cast<uint8_t>(SaturationOf(sum, delta, 255));
    }
    // Hue needs 16 bits because it runs to 359; saturation is capped at 255 and fits a byte.
    // Together the tables take about 0.9 MB.
    std::array<std::vector<uint16_t>, 3> m_hue;
    std::vector<uint8_t> m_saturation;
};

// Which of R (0), G (1), B (2) the colour filter puts at (x, y).
int BayerSite(PixelColorFilterEnums filter, size_t x, size_t y) noexcept
{
    const int position = int(y % 2) * 2 + int(x % 2);  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    // The two letters of each filter name are the first two pixels of the top row. Red and blue
    // sit on opposite corners of the 2x2 cell, and the other two sites are green.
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

// Changes the flag only. Figures from an earlier calculation stay readable until the next one
// replaces or clears them.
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
    // The const overload does the checks and fills the other outputs, so the two versions cannot
    // drift apart.
    std::as_const(*this).GetStatistics(channel, pRangeMin, pRangeMax, pPixelValueMin, pPixelValueMax, pNumPixelValues,
                                       pPixelValueMean, &histogram);
    // Dropping const is legal because the histogram belongs to this non-const object. Writes
    // through the pointer change the stored figures.
    if (pHistogram != nullptr)
        *pHistogram = const_cast<int*>(histogram);
}

// Each output pointer may be null, and that figure is then skipped.
void ImageStatistics::GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                                    unsigned int* pPixelValueMin, unsigned int* pPixelValueMax,
                                    unsigned int* pNumPixelValues, float* pPixelValueMean, const int** pHistogram) const
{
    CheckChannel(channel);
    const ChannelFigures& figures = m_figures[channel];
    // Tests whether figures exist, not whether the channel is enabled now. A channel enabled after
    // the last calculation still fails here.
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
    // This is the number of bins, not of pixels: 256 for a range up to 255, 360 for hue.
    if (pNumPixelValues != nullptr)
        *pNumPixelValues = static_cast<unsigned int>(figures.histogram.size());
    if (pPixelValueMean != nullptr)
        *pPixelValueMean = figures.mean;
    // Points into the stored vector without copying, so the pointer is no longer valid once the
    // statistics are recalculated or destroyed.
    if (pHistogram != nullptr)
        *pHistogram = figures.histogram.data();
}

namespace internal
{

// The figures are not touched until the pixel pass is over, so an error raised before that leaves
// the previous results in place.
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
        // Disabled channels get a one-bin accumulator too, so that the vector can be indexed by
        // channel number. Hue has its own range of 0..359 whatever the pixel depth.
        for (int channel = 0; channel < NUM_STATISTICS_CHANNELS; ++channel)
            accumulators.emplace_back(!enabled[channel] ? 0 : channel == HUE ? 359 : view.maxValue);
    });
    Accumulator& grey = accumulators[GREY];
    Accumulator& red = accumulators[RED];
    Accumulator& green = accumulators[GREEN];
    Accumulator& blue = accumulators[BLUE];
    const size_t redIndex = view.RedIndex();
    const size_t blueIndex = view.BlueIndex();
    // In colour layouts green is the middle component, whether red or blue comes first.
    const size_t greenIndex = view.IsColor() ? 1 : 0;
    // The tables are fetched only if needed, and a null pointer tells the pixel loop to use ToHsl
    // instead.
    const Hsl8* hsl8 = wantHsl && view.maxValue == 255 ? &Hsl8::Get() : nullptr;

    if (view.info->layout == internal::PixelLayout::Mono)
    {
        // A mono pixel is grey: R = G = B = L = value, H = S = 0. One histogram serves them all.
        std::vector<int> values;
        TranslateStdErrors([&] { values.resize(size_t{view.maxValue} + 1); });
        for (size_t y = 0; y < view.height; ++y)
        {
            const std::byte* row = view.Row(y);
            // The byte path indexes without clamping and so relies on maxValue being 255 for
            // one-byte components. Wider components can hold values above maxValue and are
            // clamped.
            if (view.bytesPerComponent == 1)
                for (size_t x = 0; x < view.width; ++x)
                    ++values[static_cast<uint8_t>(row[x])];
            else
                for (size_t x = 0; x < view.width; ++x)
                    ++values[std::min(view.At(row, x), view.maxValue)];
        }
        for (int channel : {GREY, RED, GREEN, BLUE, LIGHTNESS})
            if (enabled[channel])
                accumulators[channel].histogram = values;
        // All pixels fall into bin 0, which can be written directly without visiting them.
        for (int channel : {HUE, SATURATION})
            if (enabled[channel])
                accumulators[channel].histogram[0] = static_cast<int>(view.width * view.height);
    }
    else
        for (size_t y = 0; y < view.height; ++y)
        {
            const std::byte* row = view.Row(y);
            for (size_t x = 0; x < view.width; ++x)
            {
                const size_t base = x * view.channels;
                // A raw pixel has one component. Grey counts all sites, while a colour channel
                // counts just its own, so green gets about half of the pixels. RED + site needs
                // RED, GREEN and BLUE to be consecutive.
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
                // The weights add up to 1000, so white stays at the maximum, and the 500 rounds to
                // nearest: (200, 100, 50) gives 124700 / 1000 = 124. With 16-bit components the
                // sum still fits in 32 bits.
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
                    // ToHsl assumes components of at most maxValue; larger ones could make the
                    // saturation divisor zero or negative, so they are clamped first.
                    const Hsl hsl = hsl8 != nullptr ? (*hsl8)(r, g, b)
                                                    : ToHsl(std::min(r, view.maxValue), std::min(g, view.maxValue),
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
        // Clears old figures first, so a channel disabled since the last calculation reports as
        // not available rather than returning values of another image.
        figures = {};
        if (!enabled[channel])
            continue;
        Accumulator& accumulator = accumulators[channel];
        uint64_t count = 0, sum = 0;
        uint32_t low = 0, high = 0;
        for (uint32_t value = 0; value < accumulator.histogram.size(); ++value)
        {
            const auto n = static_cast<uint64_t>(accumulator.histogram[value]);
            if (n == 0)
                continue;
            // A count of 0 marks the first bin in use, whose value is the minimum; the last one in
            // use leaves the maximum. Three pixels of 10 and one of 20 give low 10, high 20, count
            // 4 and sum 50, so a mean of 12.5.
            if (count == 0)
                low = value;
            high = value;
            count += n;
            sum += n * value;
        }
        figures.calculated = true;
        figures.rangeMin = 0;
        figures.rangeMax = accumulator.rangeMax;
        figures.pixelValueMin = low;
        figures.pixelValueMax = high;
        // An image without pixels gets mean, minimum and maximum 0 and still counts as calculated.
        figures.mean = count != 0 ? float(double(sum) / double(count)) : 0.0f;
        figures.histogram = std::move(accumulator.histogram);
    }
}

}  // namespace internal
}  // namespace Corvex
