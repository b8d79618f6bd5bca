// Image statistics checked against straightforward per-pixel references.

#include "Corvex/ImageStatistics.h"

#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Corvex;
using utility_test::ErrorOf;
using utility_test::MakeImage;
using utility_test::Pattern;

namespace
{

// Expected results for one channel. The histogram has one bin per possible value from 0 to
// rangeMax, including values that do not occur.
struct Figures
{
    unsigned rangeMax = 0;
    unsigned low = 0, high = 0;
    double mean = 0;
    std::vector<int> histogram;
};

// Needs at least one value, because it reads the smallest and largest and divides by the count. No
// value may exceed rangeMax, since values index the histogram directly.
Figures Reference(const std::vector<uint32_t>& values, unsigned rangeMax)
{
    Figures f;
    f.rangeMax = rangeMax;
    // rangeMax is itself a valid value, hence the extra bin: 255 gives 256 bins and a hue range of
    // 359 gives 360.
    f.histogram.assign(rangeMax + 1, 0);
    f.low = *std::min_element(values.begin(), values.end());
    f.high = *std::max_element(values.begin(), values.end());
    double sum = 0;
    for (uint32_t v : values)
    {
        ++f.histogram[v];
        sum += v;
    }
    f.mean = sum / values.size();
    return f;
}

// Per-pixel channel values by the textbook HSL formulas (in component units,
// so that values exactly halfway round the same way as in integer arithmetic).
std::map<StatisticsChannel, std::vector<uint32_t>> ChannelValues(const std::vector<uint32_t>& rgb, uint32_t maxValue)
{
    // The input is a flat list of R, G, B triples with components no larger than maxValue. Each
    // triple adds one value to each channel's list, so position p means the same pixel in all
    // lists.
    std::map<StatisticsChannel, std::vector<uint32_t>> out;
    const double m = maxValue;
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        const double r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        // For (200, 100, 50) this gives hi 200, lo 50, d 150 and l 125.
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo, l = (hi + lo) / 2;
        double h = 0, s = 0;
        // Grey pixels have no hue, so h and s stay 0 and the divisions by d are avoided. The
        // divisor in the saturation formula is also nonzero inside this branch, because it reaches
        // 0 just for pure black and pure white, where d is 0.
        if (d > 0)
        {
            // Since d is in component units, s runs from 0 to maxValue rather than 0 to 1. With d
            // 150, l 125 and maxValue 255 it is 150 * 255 / 250 = 153.
            s = d / (1 - std::fabs(2 * l / m - 1));
            // Adding 6 before the remainder keeps reds that lean to blue from getting a negative
            // angle: (255, 0, 51) gives -0.2 + 6 = 5.8, so 348 degrees. If two components tie for
            // the highest, either matching branch gives the same angle.
            if (hi == r)
                h = 60 * std::fmod((g - b) / d + 6, 6);
            else if (hi == g)
                h = 60 * ((b - r) / d + 2);
            else
                h = 60 * ((r - g) / d + 4);
        }
        // The weights add up to 1000 and the sum is a whole number until the single division, so
        // an exact half stays exact for lround.
        out[GREY].push_back(static_cast<uint32_t>(std::lround((299 * r + 587 * g + 114 * b) / 1000)));
        out[RED].push_back(rgb[i]);
        out[GREEN].push_back(rgb[i + 1]);
        out[BLUE].push_back(rgb[i + 2]);
        // Rounding can reach 360, which is the same angle as 0 and has no bin, so 359.6 wraps to
        // 0.
        out[HUE].push_back(static_cast<uint32_t>(std::lround(h)) % 360);
        // lround returns long and std::min needs two arguments of one type, hence the cast.
        out[SATURATION].push_back(static_cast<uint32_t>(std::min(std::lround(s), long(maxValue))));
        out[LIGHTNESS].push_back(static_cast<uint32_t>(std::lround(l)));
    }
    return out;
}

void ExpectFigures(ImageStatistics& stats, StatisticsChannel channel, const Figures& expected)
{
    SCOPED_TRACE(::testing::Message() << "channel " << channel);
    // 99 and -1 cannot be right answers for the range minimum and the mean, so an output that the
    // call leaves untouched shows up as a failure.
    unsigned rangeMin = 99, rangeMax = 0, low = 0, high = 0, bins = 0;
    float mean = -1;
    int* histogram = nullptr;
    stats.GetStatistics(channel, &rangeMin, &rangeMax, &low, &high, &bins, &mean, &histogram);
    EXPECT_EQ(rangeMin, 0u);
    EXPECT_EQ(rangeMax, expected.rangeMax);
    EXPECT_EQ(low, expected.low);
    EXPECT_EQ(high, expected.high);
    // The mean is returned as a float, so the tolerance grows with it: 30 for a mean of 30000, but
    // never less than 0.001.
    EXPECT_NEAR(mean, expected.mean, 1e-3 * std::max(1.0, expected.mean));
    // The bin count and the pointer must be right before the histogram is read through them; a
    // failure here leaves this helper and lets the caller go on to the next channel.
    ASSERT_EQ(bins, expected.histogram.size());
    ASSERT_NE(histogram, nullptr);
    EXPECT_EQ(std::vector<int>(histogram, histogram + bins), expected.histogram);
}

}  // namespace

TEST(ImageStatistics, EveryChannelMatchesTheReferenceOnMonoAndColourImages)
{
    struct Case
    {
        PixelFormatEnums format;
        size_t bytes;
        uint32_t maxValue;
        bool bgr;
    };
    // maxValue is the largest value of the format, not of its storage: the 12-bit formats use two
    // bytes but stop at 4095. The bgr flag marks formats that store blue first.
    const Case cases[] = {
        {PixelFormat_Mono8, 1, 255, false},    {PixelFormat_Mono12, 2, 4095, false},
        {PixelFormat_Mono16, 2, 65535, false}, {PixelFormat_RGB8, 1, 255, false},
        {PixelFormat_BGR8, 1, 255, true},      {PixelFormat_RGB16, 2, 65535, false},
        {PixelFormat_RGB12, 2, 4095, false},   {PixelFormat_BGRa8, 1, 255, true},
    };
    const size_t width = 7, height = 5;
    for (const Case& c : cases)
    {
        const auto& info = internal::GetPixelFormatInfo(c.format);
        SCOPED_TRACE(std::string(info.name));
        std::vector<uint32_t> components = Pattern(width * height * info.channels, c.maxValue, c.format + 1);
        if (info.channels >= 3)
        {
            // Grey pixels and pure hues sit on the formulas' edges.
            components[0] = components[1] = components[2] = c.maxValue / 3;
            // The second pixel has its first stored component at full and the next two at 0. That
            // is pure red with hue 0 in RGB order and pure blue with hue 240 in BGR order.
            components[info.channels] = c.maxValue;
            components[info.channels + 1] = components[info.channels + 2] = 0;
        }
        // The reference works on R, G, B per pixel.
        std::vector<uint32_t> rgb;
        for (size_t p = 0; p < width * height; ++p)
            for (size_t k = 0; k < 3; ++k)
            {
                // Turns storage order into R, G, B: for BGR, k = 0 reads component 2. A mono pixel
                // repeats its one component three times, and the fourth component of BGRa8 is
                // skipped.
                const size_t component = info.channels == 1 ? 0 : (c.bgr ? 2 - k : k);
                rgb.push_back(components[p * info.channels + component]);
            }
        // For a mono pixel the three components are equal, so hue and saturation come out as 0 and
        // lightness as the pixel's own value.
        auto values = ChannelValues(rgb, c.maxValue);
        if (info.channels == 1)
            values[GREY] = values[RED];

        ImagePtr image = MakeImage(width, height, c.format, components, c.bytes);
        ImageStatistics stats;
        // Channels have to be switched on before the calculation, because figures for a channel
        // that was off cannot be fetched afterwards.
        stats.SetAll(true);
        image->CalculateStatistics(stats);
        for (int channel = GREY; channel < NUM_STATISTICS_CHANNELS; ++channel)
        {
            const auto ch = static_cast<StatisticsChannel>(channel);
            // Hue is an angle, so its range ends at 359 whatever the bit depth; the other channels
            // use the range of the format.
            ExpectFigures(stats, ch, Reference(values[ch], ch == HUE ? 359 : c.maxValue));
        }
    }
}

// A Bayer pixel carries one colour, so each colour channel covers just its own sites: two red,
// four green and two blue of the eight pixels. Grey covers all eight raw values with no
// interpolation.
TEST(ImageStatistics, BayerColourChannelsCountTheirFilterSites)
{
    // 4 x 2 BayerGB8: row 0 G B G B, row 1 R G R G.
    const std::vector<uint32_t> raw = {10, 200, 12, 202, 50, 14, 52, 16};
    ImagePtr image = MakeImage(4, 2, PixelFormat_BayerGB8, raw, 1);
    ImageStatistics stats;
    for (auto channel : {GREY, RED, GREEN, BLUE})
        stats.SetChannelStatus(channel, true);
    image->CalculateStatistics(stats);
    ExpectFigures(stats, GREY, Reference(raw, 255));
    ExpectFigures(stats, RED, Reference({50, 52}, 255));
    ExpectFigures(stats, GREEN, Reference({10, 12, 14, 16}, 255));
    ExpectFigures(stats, BLUE, Reference({200, 202}, 255));

    // Hue needs all three colours at one pixel. Enabling it makes the whole calculation fail, even
    // though the other four channels are still enabled and worked before.
    stats.SetChannelStatus(HUE, true);
    EXPECT_EQ(ErrorOf([&] { image->CalculateStatistics(stats); }), CORVEX_ERR_IM_NOT_SUPPORTED);
}

TEST(ImageStatistics, OnlyEnabledChannelsAreComputedAndBadRequestsAreRefused)
{
    ImagePtr image = MakeImage(2, 2, PixelFormat_Mono8, {1, 2, 3, 4}, 1);
    ImageStatistics stats;
    // A new statistics object starts with all channels off.
    for (int channel = GREY; channel < NUM_STATISTICS_CHANNELS; ++channel)
        EXPECT_FALSE(stats.GetChannelStatus(static_cast<StatisticsChannel>(channel)));
    stats.SetChannelStatus(GREY, true);
    image->CalculateStatistics(stats);
    unsigned high = 0;
    // Null may be passed for outputs the caller does not want; here just the highest value is
    // fetched.
    stats.GetStatistics(GREY, nullptr, nullptr, nullptr, &high, nullptr, nullptr, static_cast<int**>(nullptr));
    EXPECT_EQ(high, 4u);
    EXPECT_EQ(ErrorOf([&] {
                  stats.GetStatistics(RED, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      static_cast<int**>(nullptr));
              }),
              CORVEX_ERR_NOT_AVAILABLE);
    // Disabling a channel drops its old figures at the next calculation.
    stats.SetChannelStatus(GREY, false);
    // The image and the object stay the same, so the error below can come only from the changed
    // channel selection, not from GREY lacking figures all along.
    stats.SetChannelStatus(RED, true);
    image->CalculateStatistics(stats);
    EXPECT_EQ(ErrorOf([&] {
                  stats.GetStatistics(GREY, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      static_cast<int**>(nullptr));
              }),
              CORVEX_ERR_NOT_AVAILABLE);

    struct Refusal
    {
        const char* what;
        std::function<void()> call;
        Error code;
    };
    // NUM_STATISTICS_CHANNELS is the end of the channel loop above, so it is the first number that
    // is not a channel. RED is still enabled when the format rows run, so those calculations do
    // have a channel to work on.
    const Refusal refusals[] = {
        {"unknown channel", [&] { stats.SetChannelStatus(NUM_STATISTICS_CHANNELS, true); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"packed format",
         [&] {
             MakeImage(2, 1, PixelFormat_Mono12p, {0, 0, 0}, 1)->CalculateStatistics(stats);
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"signed format",
         [&] {
             MakeImage(2, 1, PixelFormat_Mono8s, {0, 0}, 1)->CalculateStatistics(stats);
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"empty image", [&] { utility_test::EmptyImage()->CalculateStatistics(stats); }, CORVEX_ERR_IM_NOT_SUPPORTED},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf(r.call), r.code) << r.what;
}
