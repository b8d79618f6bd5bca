#pragma once

/*
 * The scene the simulated camera looks at, and the sensor that images it.
 *
 * The scene is laid out over the whole sensor (a region of interest sees a
 * crop of it): a 6x4 chart of colour patches with known sRGB values in the
 * upper left two thirds, a zone plate whose rings reach the Nyquist limit at
 * its rim in the upper right third, and along the bottom fifth a dark track
 * on which a bright disc travels eight sensor pixels per frame.
 *
 * The sensor: each pixel collects light through the colour filter of the
 * pixel format (or all of it for monochrome formats; red and blue sites are
 * less sensitive than green ones, 0.8 and 0.6; an RGB or BGR pixel has all
 * three, each with its own noise) into a well of kFullWell
 * electrons, with shot noise and kReadNoise electrons of read noise; the
 * analogue gain and the white-balance ratios multiply signal and noise alike,
 * the black level adds an offset, and the result is quantised, clipped,
 * shaped by gamma and the LUT and packed into the format. At the reference
 * exposure and 0 dB the scene averages half of full scale.
 *
 * Everything that does not change from frame to frame (the scene seen by
 * each pixel, each pixel's mean and noise level) is computed once per
 * settings; a frame then only adds noise and the disc. The noise of frame N
 * is a function of the seed and N alone, so frames are reproducible.
 */

#include "image/PixelFormatTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Corvex::transport::sim
{

inline constexpr double kFullWell = 8000.0;  // electrons at full scale and 0 dB
inline constexpr double kReadNoise = 6.0;    // electrons
inline constexpr size_t kDiscStep = 8;       // sensor pixels the disc moves per frame

struct ChartPatch
{
    const char* name;
    std::array<uint8_t, 3> srgb;
};

// Row by row, left to right; the last row is neutral.
inline constexpr std::array<ChartPatch, 24> kChartPatches{{
    {"red", {200, 40, 40}},          {"orange", {230, 130, 30}},   {"yellow", {230, 210, 40}},
    {"green", {50, 160, 60}},        {"cyan", {40, 180, 200}},     {"blue", {40, 60, 190}},
    {"magenta", {190, 50, 160}},     {"purple", {110, 60, 160}},   {"brown", {130, 80, 50}},
    {"olive", {130, 140, 40}},       {"teal", {30, 120, 120}},     {"sky", {100, 150, 220}},
    {"light skin", {220, 170, 140}}, {"dark skin", {140, 90, 70}}, {"pink", {240, 150, 170}},
    {"lime", {160, 220, 60}},        {"navy", {30, 40, 100}},      {"maroon", {120, 30, 50}},
    {"white", {245, 245, 245}},      {"grey 80", {200, 200, 200}}, {"grey 63", {160, 160, 160}},
    {"grey 47", {120, 120, 120}},    {"grey 31", {80, 80, 80}},    {"black", {40, 40, 40}},
}};
inline constexpr size_t kChartColumns = 6;
inline constexpr size_t kChartRows = 4;

// A rectangle in sensor pixels.
struct SensorRect
{
    size_t x = 0, y = 0, width = 0, height = 0;
};

// Where the scene's parts lie on a sensor of that size. A patch's rectangle
// is its uniform interior (the chart's frame excluded).
SensorRect ChartPatchRect(size_t index, size_t sensorWidth, size_t sensorHeight);
SensorRect ZonePlateRect(size_t sensorWidth, size_t sensorHeight);
SensorRect TrackRect(size_t sensorWidth, size_t sensorHeight);

// The linear-light value of an sRGB component (0..255) as a fraction of one.
double SrgbToLinear(uint8_t value);

struct SceneSettings
{
    const internal::PixelFormatInfo* format = nullptr;  // Mono, Bayer, RGB or BGR layout
    size_t sensorWidth = 0, sensorHeight = 0;
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0;  // the image, in its own pixels
    size_t scaleX = 1, scaleY = 1;                           // sensor pixels per image pixel (binning, decimation)
    bool reverseX = false, reverseY = false;
    double relativeExposure = 1.0;  // exposure time over the reference exposure
    double gainDb = 0.0;
    double blackLevelPercent = 0.0;
    std::array<double, 2> balanceRatio{1.0, 1.0};  // red, blue
    double gamma = 1.0;                            // applied when gammaEnable
    bool gammaEnable = false;
    const std::array<int64_t, 256>* lut = nullptr;  // 8-bit look-up table, when enabled
    uint64_t seed = 0;
};

class SceneRenderer
{
public:
    // Reuses the scene a previous renderer computed when the geometry is the same.
    explicit SceneRenderer(const SceneSettings& settings, const SceneRenderer* previous = nullptr);

    size_t RowBytes() const noexcept { return m_rowBytes; }
    size_t ImageBytes() const noexcept { return m_rowBytes * m_settings.height; }

    // Writes frame frameId (ImageBytes() bytes, rows back to back) to out.
    void Render(uint64_t frameId, std::byte* out) const;

private:
    struct Layout;
    struct Disc;

    void RenderRow(uint64_t frameId, size_t y, std::vector<uint16_t>& codes, std::byte* out) const;
    uint16_t Quantise(float value) const noexcept;

    SceneSettings m_settings;
    size_t m_rowBytes = 0;
    size_t m_samplesPerPixel = 1;  // 3 for RGB and BGR
    uint32_t m_maxCode = 0;
    std::shared_ptr<const Layout> m_layout;
    // Per sample: mean code before clipping, and noise standard deviation in codes.
    std::vector<float> m_mean;
    std::vector<float> m_sigma;
    // Mean and noise of the disc as seen by red, green and blue (or mono) sites.
    std::array<float, 3> m_discMean{};
    std::array<float, 3> m_discSigma{};
    // Gamma and LUT applied to clipped codes; empty when both are off.
    std::vector<uint16_t> m_tone;
    std::shared_ptr<const std::vector<float>> m_noise;  // standard normal samples
};

}  // namespace Corvex::transport::sim
