/*
 * Turns a mono image into RGB8 by giving each grey value a colour from a gradient. The gradient
 * walks a fixed colour sequence between two chosen end colours and is stretched over a percentage
 * range of the format's maximum. Both choices are process-wide settings behind a mutex, changed by
 * the setters and copied once at the start of each conversion. The colours are computed into a
 * table, one entry per possible value, and the pixel loop just looks them up.
 */
#include "Corvex/ImageUtility.h"

#include "Internal.h"
#include "image/utility/ImageAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex
{
namespace
{

using Rgb = std::array<uint8_t, 3>;

// The colour sequence a gradient walks, indexed by HeatmapColor - 1.
constexpr std::array<Rgb, 7> kSequence = {{
    {0, 0, 0},        // black
    {0, 0, 255},      // blue
    {0, 255, 255},    // cyan
    {0, 255, 0},      // green
    {255, 255, 0},    // yellow
    {255, 0, 0},      // red
    {255, 255, 255},  // white
}};

// The range is in percent of the format's maximum, so it fits any bit depth. Low must stay below
// high, because Heatmap divides by their difference; the defaults and SetHeatmapRange keep to
// this.
struct HeatmapSettings
{
    ImageUtilityHeatmap::HeatmapColor lowColor = ImageUtilityHeatmap::HEATMAP_BLACK;
    ImageUtilityHeatmap::HeatmapColor highColor = ImageUtilityHeatmap::HEATMAP_WHITE;
    unsigned int lowPercent = 0;
    unsigned int highPercent = 100;
};

// The process-wide heat-map settings; every access goes through the mutex.
std::mutex g_settingsMutex;
HeatmapSettings g_settings;

// Returns a copy made under the lock, so a caller sees colours and range from one moment and does
// not hold the mutex while it works through an image.
HeatmapSettings CurrentSettings()
{
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

// GradientAt uses the colour minus one as an index into kSequence, so a value outside 1..7 must
// not reach the settings.
void CheckColor(ImageUtilityHeatmap::HeatmapColor color)
{
    if (color < ImageUtilityHeatmap::HEATMAP_BLACK || color > ImageUtilityHeatmap::HEATMAP_WHITE)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown heat-map colour " +
                                                         std::to_string(static_cast<int>(color)) +
                                                         " (HEATMAP_BLACK 1 to HEATMAP_WHITE 7).");
}

// The colour at fraction t (0..1) of the walk from low to high.
Rgb GradientAt(const HeatmapSettings& settings, double t)
{
    const int from = settings.lowColor - 1;
    const int to = settings.highColor - 1;
    const int steps = std::abs(to - from);
    // Equal end colours give a single flat colour. Without this exit, segment would become -1
    // below.
    if (steps == 0)
        return kSequence[from];
    const int direction = to > from ? 1 : -1;
    const double position = t * steps;
    // At t = 1 the position equals steps; the minimum keeps it in the last segment with fraction
    // 1, which yields the end colour without indexing past it. Blue to red has 4 steps, so t =
    // 0.625 is position 2.5: segment 2, halfway from green to yellow, or {128, 255, 0}.
    const int segment = std::min(steps - 1, static_cast<int>(position));
    const double fraction = position - segment;
    const Rgb& a = kSequence[from + direction * segment];
    const Rgb& b = kSequence[from + direction * (segment + 1)];
    Rgb out;
    for (size_t k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(std::lround(a[k] + (double(b[k]) - a[k]) * fraction));
    return out;
}

ImagePtr Heatmap(const ImagePtr& srcImage)
{
    const internal::ComponentView view = internal::ViewComponents(srcImage, "CreateHeatmap");
    if (view.info->layout != internal::PixelLayout::Mono)
        internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
                       "A heat map needs a mono image, not " + std::string(view.info->name) + ".");
    const HeatmapSettings settings = CurrentSettings();
    // A range of 20 to 80 percent on 8-bit data gives 51 and 204.
    const double low = settings.lowPercent / 100.0 * view.maxValue;
    const double high = settings.highPercent / 100.0 * view.maxValue;
    // One colour per possible value.
    std::vector<Rgb> table(size_t{view.maxValue} + 1);
    // Values outside the range take the end colours through the clamp. With 51 and 204, the value
    // 128 lands at 77 / 153, about 0.503.
    for (size_t v = 0; v < table.size(); ++v)
        table[v] = GradientAt(settings, std::clamp((double(v) - low) / (high - low), 0.0, 1.0));

    ImagePtr result = internal::NewImage(*srcImage.get(), view.width, view.height, PixelFormat_RGB8);
    std::byte* out = internal::MutablePixels(result);
    const size_t outStride = result->GetStride();
    for (size_t y = 0; y < view.height; ++y)
    {
        const std::byte* row = view.Row(y);
        auto* outRow = reinterpret_cast<uint8_t*>(out + y * outStride);
        for (size_t x = 0; x < view.width; ++x)
        {
            // The table ends at maxValue, so a stored value above it is lowered to the last entry
            // rather than read past the end.
            const Rgb& colour = table[std::min(view.At(row, x), view.maxValue)];
            std::copy(colour.begin(), colour.end(), outRow + 3 * x);
        }
    }
    return result;
}

}  // namespace

// Both colours are checked before either is stored, so a bad one leaves the old gradient whole.
// They change under one lock, and a conversion never sees a new low with an old high.
void ImageUtilityHeatmap::SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor)
{
    CheckColor(newLowColor);
    CheckColor(newHighColor);
    std::lock_guard lock(g_settingsMutex);
    g_settings.lowColor = newLowColor;
    g_settings.highColor = newHighColor;
}

void ImageUtilityHeatmap::GetHeatmapColorGradient(HeatmapColor& currentLowColor, HeatmapColor& currentHighColor)
{
    const HeatmapSettings settings = CurrentSettings();
    currentLowColor = settings.lowColor;
    currentHighColor = settings.highColor;
}

// The strict comparison refuses an empty range such as 50 to 50, which would make Heatmap divide
// by zero. A refused call changes nothing. Running conversions keep the copy they took.
void ImageUtilityHeatmap::SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue)
{
    if (newLowValue >= newHighValue || newHighValue > 100)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "The heat-map range is in percent of the format's maximum and needs 0 <= low < high <= 100, "
                       "not " +
                           std::to_string(newLowValue) + " to " + std::to_string(newHighValue) + ".");
    std::lock_guard lock(g_settingsMutex);
    g_settings.lowPercent = newLowValue;
    g_settings.highPercent = newHighValue;
}

void ImageUtilityHeatmap::GetHeatmapRange(unsigned int& currentLowValue, unsigned int& currentHighValue)
{
    const HeatmapSettings settings = CurrentSettings();
    currentLowValue = settings.lowPercent;
    currentHighValue = settings.highPercent;
}

ImagePtr ImageUtilityHeatmap::CreateHeatmap(const ImagePtr& srcImage)
{
    return Heatmap(srcImage);
}

// The heat map is built in full before destImage is assigned, so an error in building it leaves
// the destination unchanged.
void ImageUtilityHeatmap::CreateHeatmap(const ImagePtr& srcImage, ImagePtr& destImage)
{
    internal::AssignToDestination(destImage, Heatmap(srcImage), "CreateHeatmap");
}

}  // namespace Corvex
