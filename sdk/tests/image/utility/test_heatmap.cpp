// Heat maps: hand-computed colours along the gradient, and the shared settings.

#include "Corvex/ImageUtility.h"

#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Corvex;
using utility_test::Components;
using utility_test::EmptyImage;
using utility_test::ErrorOf;
using utility_test::MakeImage;

namespace
{

using H = ImageUtilityHeatmap;

// The settings are process-wide: every test leaves the defaults behind.
class Heatmap : public ::testing::Test
{
protected:
    // The test framework also runs this after a failed assertion, so a broken test does not pass
    // its colours or range on to the next. The settings test relies on it, as it begins by reading
    // the defaults.
    void TearDown() override
    {
        H::SetHeatmapColorGradient(H::HEATMAP_BLACK, H::HEATMAP_WHITE);
        H::SetHeatmapRange(0, 100);
    }
};

// Puts the colours in the flat red, green, blue order that Components is compared with.
std::vector<uint32_t> Flatten(const std::vector<std::array<uint32_t, 3>>& colours)
{
    std::vector<uint32_t> out;
    for (const auto& c : colours)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

}  // namespace

TEST_F(Heatmap, ColoursFollowTheGradientAcrossTheRange)
{
    struct Case
    {
        const char* what;
        H::HeatmapColor low, high;
        // Percentages refer to the full scale of the pixel format, so 25 is 63.75 for Mono8.
        unsigned lowPercent, highPercent;
        PixelFormatEnums format;
        size_t bytes;
        // Must hold six values for the 3 x 2 image, which is why some rows repeat their last
        // entries; colours lists the results in the same order.
        std::vector<uint32_t> values;
        std::vector<std::array<uint32_t, 3>> colours;
    };
    // The steps run black, blue, cyan, green, yellow, red, white. With the full range, 51 / 255 =
    // 0.2 and 0.2 * 6 = 1.2 steps, so the colour is blue plus a fifth of the way to cyan: (0, 51,
    // 255). From blue to red there are four steps, and 128 / 255 * 4 = 2.008 lands just past
    // green: (2, 255, 0). The 16-bit values are the same fractions of 65535. Equal end colours
    // leave no steps at all and must still give that colour.
    const Case cases[] = {
        // Six steps black..white: t = 1/3 is cyan, 2/3 yellow, 0.2 a fifth of the way from blue to cyan.
        {"black to white",
         H::HEATMAP_BLACK,
         H::HEATMAP_WHITE,
         0,
         100,
         PixelFormat_Mono8,
         1,
         {0, 255, 85, 170, 51, 0},
         {{0, 0, 0}, {255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 51, 255}, {0, 0, 0}}},
        // Four steps blue..red: t = 1/3 lies a third of the way from cyan to green, 128/255 just past green.
        {"blue to red",
         H::HEATMAP_BLUE,
         H::HEATMAP_RED,
         0,
         100,
         PixelFormat_Mono8,
         1,
         {0, 255, 85, 128, 0, 0},
         {{0, 0, 255}, {255, 0, 0}, {0, 255, 170}, {2, 255, 0}, {0, 0, 255}, {0, 0, 255}}},
        {"white down to black",
         H::HEATMAP_WHITE,
         H::HEATMAP_BLACK,
         0,
         100,
         PixelFormat_Mono8,
         1,
         {0, 255, 85, 170, 0, 0},
         {{255, 255, 255}, {0, 0, 0}, {255, 255, 0}, {0, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
        // 25..75 percent of 255 is 63.75..191.25: at and beyond its ends the end colours.
        {"narrowed range",
         H::HEATMAP_BLACK,
         H::HEATMAP_WHITE,
         25,
         75,
         PixelFormat_Mono8,
         1,
         {63, 192, 0, 255, 63, 63},
         {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}}},
        {"one colour",
         H::HEATMAP_RED,
         H::HEATMAP_RED,
         0,
         100,
         PixelFormat_Mono8,
         1,
         {0, 255, 9, 9, 9, 9},
         std::vector<std::array<uint32_t, 3>>(6, {255, 0, 0})},
        {"16-bit source",
         H::HEATMAP_BLACK,
         H::HEATMAP_WHITE,
         0,
         100,
         PixelFormat_Mono16,
         2,
         {0, 65535, 21845, 43690, 13107, 0},
         {{0, 0, 0}, {255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 51, 255}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // CreateHeatmap takes no settings of its own, so both setters have to run before it.
        H::SetHeatmapColorGradient(c.low, c.high);
        H::SetHeatmapRange(c.lowPercent, c.highPercent);
        ImagePtr source = MakeImage(3, 2, c.format, c.values, c.bytes);
        ImagePtr heat = H::CreateHeatmap(source);
        // The result is 8-bit RGB for the 16-bit source too; only the position along the gradient
        // depends on the source depth.
        EXPECT_EQ(heat->GetPixelFormat(), PixelFormat_RGB8);
        EXPECT_EQ(heat->GetWidth(), 3u);
        EXPECT_EQ(heat->GetHeight(), 2u);
        EXPECT_EQ(Components(heat), Flatten(c.colours));
        ImagePtr destination = EmptyImage();
        H::CreateHeatmap(source, destination);
        EXPECT_EQ(Components(destination), Flatten(c.colours));
    }
}

TEST_F(Heatmap, SettingsAreCheckedAndReadBackWhole)
{
    H::HeatmapColor low, high;
    H::GetHeatmapColorGradient(low, high);
    EXPECT_EQ(low, H::HEATMAP_BLACK);
    EXPECT_EQ(high, H::HEATMAP_WHITE);
    // Starting at 1, which is neither default, makes a getter that writes nothing fail the checks.
    unsigned lowValue = 1, highValue = 1;
    H::GetHeatmapRange(lowValue, highValue);
    EXPECT_EQ(lowValue, 0u);
    EXPECT_EQ(highValue, 100u);

    struct Refusal
    {
        const char* what;
        std::function<void()> call;
        Error code;
    };
    // The range needs low strictly below high and high at most 100. Several calls pair a valid
    // value with a bad one, such as red with colour 8: a setter that stored the first before
    // checking the second would show up in the read-back after the loop.
    const Refusal refusals[] = {
        {"colour 0", [] { H::SetHeatmapColorGradient(static_cast<H::HeatmapColor>(0), H::HEATMAP_RED); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"colour 8", [] { H::SetHeatmapColorGradient(H::HEATMAP_RED, static_cast<H::HeatmapColor>(8)); },
         CORVEX_ERR_INVALID_PARAMETER},
        {"empty range", [] { H::SetHeatmapRange(50, 50); }, CORVEX_ERR_INVALID_PARAMETER},
        {"reversed range", [] { H::SetHeatmapRange(60, 40); }, CORVEX_ERR_INVALID_PARAMETER},
        {"beyond 100 percent", [] { H::SetHeatmapRange(10, 101); }, CORVEX_ERR_INVALID_PARAMETER},
        {"colour source",
         [] {
             H::CreateHeatmap(MakeImage(1, 1, PixelFormat_RGB8, {1, 2, 3}, 1));
         },
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"null destination",
         [] {
             ImagePtr null;
             H::CreateHeatmap(MakeImage(1, 1, PixelFormat_Mono8, {1}, 1), null);
         },
         CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf(r.call), r.code) << r.what;
    // A refused setting changes nothing.
    H::GetHeatmapColorGradient(low, high);
    EXPECT_EQ(low, H::HEATMAP_BLACK);
    H::GetHeatmapRange(lowValue, highValue);
    EXPECT_EQ(highValue, 100u);

    // Writers on other threads set pairs; a reader never sees half of one.
    std::atomic<bool> done{false};
    // The lambda captures done by reference, so the thread must be joined before that variable
    // goes out of scope.
    std::thread writer([&] {
        // The two pairs share no colour, so a mix such as blue with yellow cannot pass for either
        // of them.
        for (int i = 0; i < 2000; ++i)
        {
            H::SetHeatmapColorGradient(H::HEATMAP_BLUE, H::HEATMAP_RED);
            H::SetHeatmapColorGradient(H::HEATMAP_GREEN, H::HEATMAP_YELLOW);
        }
        done = true;
    });
    // Only the reading thread touches this count, so it needs no atomic.
    int torn = 0;
    while (!done.load())
    {
        H::GetHeatmapColorGradient(low, high);
        // Black to white also counts as whole, because the reader may run before the writer's
        // first call.
        if (!((low == H::HEATMAP_BLUE && high == H::HEATMAP_RED) ||
              (low == H::HEATMAP_GREEN && high == H::HEATMAP_YELLOW) ||
              (low == H::HEATMAP_BLACK && high == H::HEATMAP_WHITE)))
            ++torn;
    }
    // Destroying a thread that is still joinable ends the process. Joining here also means
    // TearDown restores the defaults after the last write.
    writer.join();
    EXPECT_EQ(torn, 0);
}
