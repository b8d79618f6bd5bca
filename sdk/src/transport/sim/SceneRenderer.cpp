#include "transport/sim/SceneRenderer.h"

#include "image/convert/Pack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <tuple>
#include <utility>

namespace Corvex::transport::sim
{
namespace
{

enum Channel
{
    kRed = 0,
    kGreen = 1,
    kBlue = 2
};

// Sensitivity of the red, green and blue sites relative to green. The camera's
// automatic white balance assumes these (1/0.8 and 1/0.6).
constexpr std::array<double, 3> kFilterResponse{0.8, 1.0, 0.6};

// Linear reflectances of the parts of the scene that are not chart patches.
constexpr double kChartFrame = 0.7;  // a light grey card around the patches
constexpr double kZoneMean = 0.5;
constexpr double kZoneAmplitude = 0.45;
constexpr double kTrack = 0.55;
constexpr std::array<double, 3> kDisc{0.95, 0.9, 0.7};
constexpr double kTargetMean = 0.5;  // of full scale, at the reference exposure and 0 dB
constexpr double kPeakLight = 0.98;  // the brightest static part stays below full scale at the reference

constexpr size_t kNoiseSamples = size_t{1} << 16;

using Rgb = std::array<double, 3>;

double Luminance(const Rgb& c)
{
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

size_t ChartWidth(size_t sensorWidth)
{
    return sensorWidth / 2;
}

size_t TrackTop(size_t sensorHeight)
{
    return sensorHeight * 4 / 5;
}

// The static scene (without the disc) at a point of the sensor, in linear reflectance.
class Scene
{
public:
    Scene(size_t sensorWidth, size_t sensorHeight) : m_width(sensorWidth), m_height(sensorHeight)
    {
        for (size_t i = 0; i < kChartPatches.size(); ++i)
        {
            m_patchRects[i] = ChartPatchRect(i, sensorWidth, sensorHeight);
            for (size_t c = 0; c < 3; ++c)
                m_patchColors[i][c] = SrgbToLinear(kChartPatches[i].srgb[c]);
        }
        m_zone = ZonePlateRect(sensorWidth, sensorHeight);
        m_zoneRadius = std::max(1.0, static_cast<double>(std::min(m_zone.width, m_zone.height)) / 2);
    }

    Rgb At(double x, double y) const
    {
        if (y >= static_cast<double>(TrackTop(m_height)))
            return {kTrack, kTrack, kTrack};
        if (x < static_cast<double>(ChartWidth(m_width)))
        {
            for (size_t i = 0; i < m_patchRects.size(); ++i)
                if (Inside(m_patchRects[i], x, y))
                    return m_patchColors[i];
            return {kChartFrame, kChartFrame, kChartFrame};
        }
        // Rings whose spatial frequency r / (2 R) rises to 0.5 cycles per pixel at the rim.
        const double dx = x - (static_cast<double>(m_zone.x) + static_cast<double>(m_zone.width) / 2);
        const double dy = y - (static_cast<double>(m_zone.y) + static_cast<double>(m_zone.height) / 2);
        const double r2 = dx * dx + dy * dy;
        double v = kZoneMean;
        if (r2 <= m_zoneRadius * m_zoneRadius)
            v += kZoneAmplitude * std::cos(std::numbers::pi * r2 / (2 * m_zoneRadius));
        return {v, v, v};
    }

private:
    static bool Inside(const SensorRect& r, double x, double y)
    {
        return x >= static_cast<double>(r.x) && x < static_cast<double>(r.x + r.width) &&
               y >= static_cast<double>(r.y) && y < static_cast<double>(r.y + r.height);
    }

    size_t m_width, m_height;
    std::array<SensorRect, kChartPatches.size()> m_patchRects{};
    std::array<Rgb, kChartPatches.size()> m_patchColors{};
    SensorRect m_zone;
    double m_zoneRadius;
};

// Scales the scene so that it averages kTargetMean of full scale, unless that
// would saturate its brightest static part.
double Illumination(const Scene& scene, size_t sensorWidth, size_t sensorHeight)
{
    constexpr size_t kGrid = 160;
    double sum = 0;
    double peak = 0;
    for (size_t j = 0; j < kGrid; ++j)
        for (size_t i = 0; i < kGrid; ++i)
        {
            const Rgb c = scene.At((static_cast<double>(i) + 0.5) * static_cast<double>(sensorWidth) / kGrid,
                                   (static_cast<double>(j) + 0.5) * static_cast<double>(sensorHeight) / kGrid);
            sum += Luminance(c);
            peak = std::max(peak, *std::ranges::max_element(c));
        }
    const double mean = sum / (kGrid * kGrid);
    return std::min(kTargetMean / mean, kPeakLight / peak);
}

uint64_t Mix(uint64_t x)
{
    // splitmix64's finaliser: every input bit affects every output bit.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

double SrgbToLinear(uint8_t value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

SensorRect ChartPatchRect(size_t index, size_t sensorWidth, size_t sensorHeight)
{
    const size_t cellW = ChartWidth(sensorWidth) / kChartColumns;
    const size_t cellH = TrackTop(sensorHeight) / kChartRows;
    const size_t insetX = std::max<size_t>(1, cellW * 15 / 100);
    const size_t insetY = std::max<size_t>(1, cellH * 15 / 100);
    const size_t col = index % kChartColumns;
    const size_t row = index / kChartColumns;
    return {col * cellW + insetX, row * cellH + insetY, cellW - std::min(cellW, 2 * insetX),
            cellH - std::min(cellH, 2 * insetY)};
}

SensorRect ZonePlateRect(size_t sensorWidth, size_t sensorHeight)
{
    return {ChartWidth(sensorWidth), 0, sensorWidth - ChartWidth(sensorWidth), TrackTop(sensorHeight)};
}

SensorRect TrackRect(size_t sensorWidth, size_t sensorHeight)
{
    return {0, TrackTop(sensorHeight), sensorWidth, sensorHeight - TrackTop(sensorHeight)};
}

// What each image pixel sees of the static scene: the fraction of a full well
// it collects at the reference exposure, its filter's response included.
struct SceneRenderer::Layout
{
    SceneSettings geometry;
    double illumination = 1.0;
    std::vector<float> light;      // per sample (one per pixel, three per RGB pixel)
    std::vector<uint8_t> channel;  // per sample: kRed, kGreen, kBlue (kGreen for mono)
    std::vector<float> noise;      // kNoiseSamples + samples per row standard normal samples

    bool Matches(const SceneSettings& s) const
    {
        const auto& g = geometry;
        return g.format->layout == s.format->layout && g.format->colorFilter == s.format->colorFilter &&
               g.sensorWidth == s.sensorWidth && g.sensorHeight == s.sensorHeight && g.width == s.width &&
               g.height == s.height && g.offsetX == s.offsetX && g.offsetY == s.offsetY && g.scaleX == s.scaleX &&
               g.scaleY == s.scaleY && g.reverseX == s.reverseX && g.reverseY == s.reverseY;
    }
};

namespace
{

// Sensor coordinate sampled by image column x (row y): the centre of its bin.
double SensorX(const SceneSettings& s, size_t x)
{
    const size_t xx = s.reverseX ? s.width - 1 - x : x;
    return static_cast<double>((s.offsetX + xx) * s.scaleX) + static_cast<double>(s.scaleX) / 2;
}

double SensorY(const SceneSettings& s, size_t y)
{
    const size_t yy = s.reverseY ? s.height - 1 - y : y;
    return static_cast<double>((s.offsetY + yy) * s.scaleY) + static_cast<double>(s.scaleY) / 2;
}

// Samples per pixel: three for RGB and BGR, one for mono and Bayer.
size_t SamplesPerPixel(const internal::PixelFormatInfo& f)
{
    return f.layout == internal::PixelLayout::Rgb || f.layout == internal::PixelLayout::Bgr ? 3 : 1;
}

// The colour that sample k of image pixel (x, y) records. RGB and BGR are
// both rendered in RGB order (BGR is reordered when written), so that the
// two show the same frame with the same noise.
uint8_t ChannelAt(const internal::PixelFormatInfo& f, size_t x, size_t y, size_t k)
{
    if (f.layout == internal::PixelLayout::Rgb || f.layout == internal::PixelLayout::Bgr)
        return static_cast<uint8_t>(k);
    if (f.layout != internal::PixelLayout::Bayer)
        return kGreen;
    size_t rx = 0, ry = 0;
    switch (f.colorFilter)
    {
    case PixelColorFilter_BayerGR: rx = 1; break;
    case PixelColorFilter_BayerGB: ry = 1; break;
    case PixelColorFilter_BayerBG: rx = 1, ry = 1; break;
    default: break;
    }
    const bool xr = (x & 1) == rx;
    const bool yr = (y & 1) == ry;
    return xr && yr ? kRed : (!xr && !yr ? kBlue : kGreen);
}

}  // namespace

SceneRenderer::SceneRenderer(const SceneSettings& settings, const SceneRenderer* previous) : m_settings(settings)
{
    const auto& f = *settings.format;
    const size_t w = settings.width;
    const size_t h = settings.height;
    m_rowBytes = internal::RowBytes(f, w);
    m_maxCode = (1u << f.bitsPerComponent) - 1;
    m_samplesPerPixel = SamplesPerPixel(f);
    // An RGB pixel records what a Bayer sensor's three sites would, each colour behind its own filter.
    const bool mono = f.layout != internal::PixelLayout::Bayer && m_samplesPerPixel == 1;
    const size_t perRow = w * m_samplesPerPixel;

    if (previous != nullptr && previous->m_layout->Matches(settings))
        m_layout = previous->m_layout;
    else
    {
        auto layout = std::make_shared<Layout>();
        layout->geometry = settings;
        layout->geometry.lut = nullptr;
        const Scene scene(settings.sensorWidth, settings.sensorHeight);
        layout->illumination = Illumination(scene, settings.sensorWidth, settings.sensorHeight);
        layout->light.resize(perRow * h);
        layout->channel.resize(perRow * h);
        for (size_t y = 0; y < h; ++y)
        {
            const double sy = SensorY(settings, y);
            for (size_t x = 0; x < w; ++x)
            {
                const Rgb c = scene.At(SensorX(settings, x), sy);
                for (size_t k = 0; k < m_samplesPerPixel; ++k)
                {
                    const uint8_t ch = ChannelAt(f, x, y, k);
                    const double reflectance = mono ? Luminance(c) : c[ch] * kFilterResponse[ch];
                    const size_t i = y * perRow + x * m_samplesPerPixel + k;
                    layout->light[i] = static_cast<float>(reflectance * layout->illumination);
                    layout->channel[i] = ch;
                }
            }
        }
        std::mt19937 generator(20261215);
        std::normal_distribution<float> normal;
        layout->noise.resize(kNoiseSamples + perRow);
        for (auto& n : layout->noise)
            n = normal(generator);
        m_layout = std::move(layout);
    }

    // Signal and noise in codes: light (a fraction of the well) times exposure
    // gives electrons with shot and read noise; gain and white balance scale both.
    const double gain = std::pow(10.0, settings.gainDb / 20.0);
    const double black = settings.blackLevelPercent / 100.0 * m_maxCode;
    auto balance = [&](uint8_t ch) {
        if (mono)
            return 1.0;
        return ch == kRed ? settings.balanceRatio[0] : (ch == kBlue ? settings.balanceRatio[1] : 1.0);
    };
    auto meanAndSigma = [&](double light, uint8_t ch, float& mean, float& sigma) {
        const double well = std::min(light * settings.relativeExposure, 1.0);
        const double codesPerElectron = gain * balance(ch) * m_maxCode / kFullWell;
        mean = static_cast<float>(black + well * kFullWell * codesPerElectron);
        sigma = static_cast<float>(std::sqrt(well * kFullWell + kReadNoise * kReadNoise) * codesPerElectron);
    };
    m_mean.resize(perRow * h);
    m_sigma.resize(perRow * h);
    for (size_t i = 0; i < perRow * h; ++i)
        meanAndSigma(m_layout->light[i], m_layout->channel[i], m_mean[i], m_sigma[i]);
    for (uint8_t ch = 0; ch < 3; ++ch)
    {
        const double reflectance = mono ? Luminance(kDisc) : kDisc[ch] * kFilterResponse[ch];
        meanAndSigma(reflectance * m_layout->illumination, ch, m_discMean[ch], m_discSigma[ch]);
    }

    if (settings.gammaEnable || settings.lut != nullptr)
    {
        m_tone.resize(m_maxCode + 1);
        const double max = m_maxCode;
        for (uint32_t v = 0; v <= m_maxCode; ++v)
        {
            double t = v / max;
            if (settings.gammaEnable)
                t = std::pow(t, settings.gamma);
            if (settings.lut != nullptr)
                t = static_cast<double>((*settings.lut)[static_cast<size_t>(std::lround(t * 255.0))]) / 255.0;
            m_tone[v] = static_cast<uint16_t>(std::lround(std::clamp(t, 0.0, 1.0) * max));
        }
    }
    m_settings.lut = nullptr;  // the camera's table may change; its effect is in m_tone
}

uint16_t SceneRenderer::Quantise(float value) const noexcept
{
    return static_cast<uint16_t>(std::clamp(value, 0.0f, static_cast<float>(m_maxCode)) + 0.5f);
}

void SceneRenderer::Render(uint64_t frameId, std::byte* out) const
{
    std::vector<uint16_t> codes(m_settings.width * m_samplesPerPixel);
    for (size_t y = 0; y < m_settings.height; ++y)
        RenderRow(frameId, y, codes, out + y * m_rowBytes);
}

void SceneRenderer::RenderRow(uint64_t frameId, size_t y, std::vector<uint16_t>& codes, std::byte* out) const
{
    const auto& s = m_settings;
    const size_t w = s.width;
    const size_t perRow = w * m_samplesPerPixel;
    const float* __restrict mean = m_mean.data() + y * perRow;
    const float* __restrict sigma = m_sigma.data() + y * perRow;
    const size_t offset = Mix(s.seed ^ Mix(frameId ^ Mix(y))) % kNoiseSamples;
    const float* __restrict noise = m_layout->noise.data() + offset;
    uint16_t* __restrict code = codes.data();
    const auto maxCode = static_cast<float>(m_maxCode);
    for (size_t i = 0; i < perRow; ++i)
        code[i] = static_cast<uint16_t>(std::clamp(mean[i] + sigma[i] * noise[i], 0.0f, maxCode) + 0.5f);

    // The disc, moving left to right across the track and coming round again.
    const double radius = 0.35 * static_cast<double>(TrackRect(s.sensorWidth, s.sensorHeight).height);
    const auto track = TrackRect(s.sensorWidth, s.sensorHeight);
    const double cy = static_cast<double>(track.y) + static_cast<double>(track.height) / 2;
    const auto period = static_cast<uint64_t>(static_cast<double>(s.sensorWidth) + 2 * radius) + 1;
    const double cx = static_cast<double>((frameId * kDiscStep) % period) - radius;
    const double dy = SensorY(s, y) - cy;
    if (std::abs(dy) < radius)
    {
        const double half = std::sqrt(radius * radius - dy * dy);
        const double scale = static_cast<double>(s.scaleX);
        const double first = std::ceil((cx - half - scale / 2) / scale - static_cast<double>(s.offsetX));
        const double last = std::floor((cx + half - scale / 2) / scale - static_cast<double>(s.offsetX));
        if (last >= 0 && first <= static_cast<double>(w - 1) && first <= last)
        {
            size_t x0 = static_cast<size_t>(std::max(first, 0.0));
            size_t x1 = static_cast<size_t>(std::min(last, static_cast<double>(w - 1)));
            if (s.reverseX)
                std::tie(x0, x1) = std::pair(w - 1 - x1, w - 1 - x0);
            const uint8_t* channel = m_layout->channel.data() + y * perRow;
            for (size_t i = x0 * m_samplesPerPixel; i < (x1 + 1) * m_samplesPerPixel; ++i)
                code[i] = Quantise(m_discMean[channel[i]] + m_discSigma[channel[i]] * noise[i]);
        }
    }

    if (!m_tone.empty())
        for (size_t i = 0; i < perRow; ++i)
            code[i] = m_tone[code[i]];

    const auto& f = *s.format;
    if (f.layout == internal::PixelLayout::Bgr)
        for (size_t i = 0; i < perRow; i += 3)
            std::swap(code[i], code[i + 2]);
    const size_t containerBits = f.bitsPerPixel / m_samplesPerPixel;
    if (f.packing == internal::Packing::None && containerBits == 8)
    {
        for (size_t i = 0; i < perRow; ++i)
            out[i] = static_cast<std::byte>(code[i]);
    }
    else if (f.packing == internal::Packing::None && containerBits == 16 && std::endian::native == std::endian::little)
        std::memcpy(out, code, 2 * perRow);
    else
        internal::PackComponents(code, perRow, f.packing, f.bitsPerComponent, out);
}

}  // namespace Corvex::transport::sim
