/*
 * Applies a 3x3 colour matrix with optional offsets to RGB or BGR images and can encode the result
 * with the sRGB curve. The settings are first turned into one Correction, either parsed from
 * custom text or taken from a built-in table. ColorCorrect then scales each pixel to 0..1,
 * multiplies, brings the result back into range and writes it in the source's pixel format. For
 * 8-bit images the products and the curve come from tables built before the pixel loop; wider ones
 * are computed directly. The two public overloads differ just in how the result is handed over.
 */
#include "Corvex/ImageUtility.h"

#include "Internal.h"
#include "image/utility/ImageAccess.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace Corvex
{
namespace
{

using Matrix = std::array<double, 9>;

struct Correction
{
    Matrix matrix{};
    std::array<double, 3> offset{};
};

/*
 * Colour-correction matrices of the IMX250 colour sensor, one per
 * illuminant (row-major, rows sum to 1 so that greys stay grey). Warmer
 * light leaves the channels more alike, hence the stronger separation.
 */
constexpr Matrix kImx250[] = {
    {1.60, -0.45, -0.15, -0.30, 1.50, -0.20, -0.10, -0.65, 1.75},  // TUNGSTEN_2800K
    {1.56, -0.42, -0.14, -0.28, 1.47, -0.19, -0.09, -0.60, 1.69},  // WARM_FLUORESCENT_3000K
    {1.50, -0.38, -0.12, -0.26, 1.44, -0.18, -0.08, -0.52, 1.60},  // COOL_FLUORESCENT_4000K
    {1.45, -0.34, -0.11, -0.24, 1.40, -0.16, -0.06, -0.46, 1.52},  // SUNNY_5000K
    {1.40, -0.30, -0.10, -0.22, 1.37, -0.15, -0.05, -0.40, 1.45},  // CLOUDY_6500K
    {1.36, -0.27, -0.09, -0.20, 1.34, -0.14, -0.04, -0.36, 1.40},  // SHADE_8000K
    {1.48, -0.36, -0.12, -0.25, 1.42, -0.17, -0.07, -0.49, 1.56},  // GENERAL
};

[[noreturn]] void BadCode(const std::string& code, const std::string& why)
{
    internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                   "CustomCCMCode \"" + code + "\" " + why +
                       "; expected nine comma-separated numbers \"m00,m01,...,m22\", optionally followed by three "
                       "offsets.");
}

// Splits at commas and accepts exactly 9 or 12 numbers: the matrix row by row, then the offsets.
// An empty field is an error, so a trailing comma is refused as well.
Correction ParseCustomCode(const std::string& code)
{
    std::vector<double> numbers;
    std::string_view rest(code);
    while (true)
    {
        const size_t comma = rest.find(',');
        // For the last field comma is npos, and substr then takes all that remains.
        std::string_view field = rest.substr(0, comma);
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
            field.remove_prefix(1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
            field.remove_suffix(1);
        // from_chars does not accept a leading plus sign, so it is removed first.
        if (!field.empty() && field.front() == '+')
            field.remove_prefix(1);
        double value = 0.0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The end pointer must reach the end of the field, otherwise "1.5x" would pass as 1.5.
        // from_chars also accepts "inf" and "nan", which the finite test keeps out of the matrix.
        if (field.empty() || error != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
            BadCode(code, "has \"" + std::string(field) + "\" where a number belongs");
        numbers.push_back(value);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    if (numbers.size() != 9 && numbers.size() != 12)
        BadCode(code, "has " + std::to_string(numbers.size()) + " numbers");
    Correction correction;
    std::copy_n(numbers.begin(), 9, correction.matrix.begin());
    if (numbers.size() == 12)
        std::copy_n(numbers.begin() + 9, 3, correction.offset.begin());
    return correction;
}

// Type and colour space are checked in every case, as ColorCorrect uses them with custom text too.
// Custom text then takes precedence: sensor, temperature and application are neither checked nor
// applied, so the microscopy blend affects the built-in matrices alone.
Correction ChooseCorrection(const CCMSettings& settings)
{
    if (settings.Type != LINEAR && settings.Type != ADVANCED)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "Unknown colour-correction type " + std::to_string(static_cast<int>(settings.Type)) + ".");
    if (settings.ColorSpace != OFF && settings.ColorSpace != sRGB)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour space " +
                                                         std::to_string(static_cast<int>(settings.ColorSpace)) +
                                                         " for colour correction.");
    if (!settings.CustomCCMCode.empty())
        return ParseCustomCode(settings.CustomCCMCode);
    if (settings.Sensor != IMX250)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "No colour-correction matrices for sensor " +
                                                         std::to_string(static_cast<int>(settings.Sensor)) + ".");
    // The value indexes kImx250 directly, so this test keeps the access within the table. The
    // enum's order and the table's row order must stay the same, with GENERAL last.
    if (settings.ColorTemperature < TUNGSTEN_2800K || settings.ColorTemperature > GENERAL)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour temperature " +
                                                         std::to_string(static_cast<int>(settings.ColorTemperature)) +
                                                         ".");
    if (settings.Application != CCM_APPLICATION_GENERIC && settings.Application != CCM_APPLICATION_MICROSCOPY)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour-correction application " +
                                                         std::to_string(static_cast<int>(settings.Application)) + ".");
    Correction correction;
    correction.matrix = kImx250[settings.ColorTemperature];
    // Averages the matrix with the identity, which halves the strength of the correction: 1.60
    // becomes 1.30 and -0.45 becomes -0.225. Indexes 0, 4 and 8 are the diagonal. Rows that summed
    // to 1 still do, so greys stay grey.
    if (settings.Application == CCM_APPLICATION_MICROSCOPY)
        for (size_t i = 0; i < 9; ++i)
            correction.matrix[i] = (correction.matrix[i] + (i % 4 == 0 ? 1.0 : 0.0)) / 2.0;
    return correction;
}

// Expects 0..1 and returns 0..1. Close to black the curve is a straight line, above that a power
// curve; 0.5 encodes to about 0.735.
double SrgbEncode(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Brings a colour into [0, 1]^3 along the line to its luminance, keeping its hue.
void FitKeepingHue(std::array<double, 3>& rgb)
{
    if (std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= 0.0 && c <= 1.0; }))
        return;
    // The weights sum to 1. Clamping the luminance keeps the target point inside the range, so
    // both divisions below have a positive divisor.
    const double luminance = std::clamp(0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2], 0.0, 1.0);
    double scale = 1.0;
    for (double c : rgb)
    {
        // The channel furthest out sets the scale for all three. For (1.2, 0.5, 0.1) the luminance
        // is about 0.62 and the scale 0.38 / 0.58 = 0.655, which gives about (1, 0.54, 0.28).
        if (c > 1.0)
            scale = std::min(scale, (1.0 - luminance) / (c - luminance));
        else if (c < 0.0)
            scale = std::min(scale, luminance / (luminance - c));
    }
    // One common scale keeps the proportions between the channels; the clamp takes off what
    // rounding leaves outside the range.
    for (double& c : rgb)
        c = std::clamp(luminance + scale * (c - luminance), 0.0, 1.0);
}

ImagePtr ColorCorrect(const ImagePtr& srcImage, const CCMSettings& settings)
{
    const internal::ComponentView view = internal::ViewComponents(srcImage, "CreateColorCorrected");
    if (!view.IsColor())
        internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
                       "Colour correction needs an RGB or BGR image, not " + std::string(view.info->name) + ".");
    const Correction correction = ChooseCorrection(settings);
    const bool keepHue = settings.Type == ADVANCED;
    const bool encode = settings.ColorSpace == sRGB;
    const double scale = view.maxValue;
    // The transfer curve as a table over the output range for 8-bit images.
    std::vector<uint16_t> curve;
    // Entry i holds the encoded output for i / 4095. For wider components the curve stays empty,
    // which is how the pixel loop knows to call SrgbEncode itself; 4096 steps would be too coarse
    // for 16-bit output.
    if (encode && view.bytesPerComponent == 1)
    {
        curve.resize(4096);
        for (size_t i = 0; i < curve.size(); ++i)
            curve[i] = static_cast<uint16_t>(std::lround(SrgbEncode(double(i) / (curve.size() - 1)) * scale));
    }

    ImagePtr result = internal::NewImage(*srcImage.get(), view.width, view.height, view.info->format);
    std::byte* out = internal::MutablePixels(result);
    const size_t outStride = result->GetStride();
    const size_t r = view.RedIndex(), b = view.BlueIndex();
    // Maps red, green, blue to their places within a pixel, so the matrix code below works in that
    // order for both layouts. With red stored last it is {2, 1, 0}.
    const size_t index[3] = {r, 1, b};
    const auto& m = correction.matrix;
    // 8-bit sources: every matrix entry times every component value, looked up.
    std::vector<double> weighted;
    if (view.bytesPerComponent == 1)
    {
        // Entry i of the matrix and component value v share slot i * 256 + v; entry 1 with value
        // 128 is at 384. The pixel loop then only adds.
        weighted.resize(9 * 256);
        for (size_t i = 0; i < 9; ++i)
            for (size_t v = 0; v < 256; ++v)
                weighted[i * 256 + v] = m[i] * (double(v) / scale);
    }
    for (size_t y = 0; y < view.height; ++y)
    {
        const std::byte* row = view.Row(y);
        std::byte* outRow = out + y * outStride;
        for (size_t x = 0; x < view.width; ++x)
        {
            const size_t base = x * view.channels;
            std::array<double, 3> rgb;
            if (!weighted.empty())
            {
                const uint8_t* in[3];
                for (size_t k = 0; k < 3; ++k)
                    in[k] = reinterpret_cast<const uint8_t*>(row) + base + index[k];
                // Output k uses matrix entries 3k to 3k + 2, so green sums the slots of entries 3,
                // 4 and 5.
                for (size_t k = 0; k < 3; ++k)
                    rgb[k] = weighted[(3 * k) * 256 + *in[0]] + weighted[(3 * k + 1) * 256 + *in[1]] +
                             weighted[(3 * k + 2) * 256 + *in[2]] + correction.offset[k];
            }
            else
            {
                double in[3];
                // A component can be stored in more bits than its format uses; the minimum keeps
                // such a value from exceeding 1.0 after scaling.
                for (size_t k = 0; k < 3; ++k)
                    in[k] = std::min(view.At(row, base + index[k]), view.maxValue) / scale;
                for (size_t k = 0; k < 3; ++k)
                    rgb[k] = m[3 * k] * in[0] + m[3 * k + 1] * in[1] + m[3 * k + 2] * in[2] + correction.offset[k];
            }
            // Has to run before the clamp below, which cuts each channel on its own and would
            // shift the hue of strong colours.
            if (keepHue)
                FitKeepingHue(rgb);
            for (size_t k = 0; k < 3; ++k)
            {
                const double linear = std::clamp(rgb[k], 0.0, 1.0);
                uint32_t value;
                // Adding 0.5 rounds to the nearest entry: 0.5 gives index 2048. An input of 1.0
                // gives 4095.5, which truncates to the last entry.
                if (!curve.empty())
                    value = curve[static_cast<size_t>(linear * double(curve.size() - 1) + 0.5)];
                else
                    value = static_cast<uint32_t>((encode ? SrgbEncode(linear) : linear) * scale + 0.5);
                // Counts components, not bytes, hence the doubling for 16-bit output. Using the
                // same index as on input keeps the source's channel order.
                const size_t at = base + index[k];
                if (view.bytesPerComponent == 1)
                    outRow[at] = static_cast<std::byte>(value);
                else
                {
                    const auto wide = static_cast<uint16_t>(value);
                    std::memcpy(outRow + 2 * at, &wide, 2);
                }
            }
            // Alpha passes through.
            for (size_t k = 3; k < view.channels; ++k)
            {
                // Alpha is copied as stored, without matrix, clamp or curve. Three-channel images
                // never enter this loop.
                const uint32_t alpha = view.At(row, base + k);
                if (view.bytesPerComponent == 1)
                    outRow[base + k] = static_cast<std::byte>(alpha);
                else
                {
                    const auto wide = static_cast<uint16_t>(alpha);
                    std::memcpy(outRow + 2 * (base + k), &wide, 2);
                }
            }
        }
    }
    return result;
}

}  // namespace

ImagePtr ImageUtilityCCM::CreateColorCorrected(const ImagePtr& srcImage, const CCMSettings& settings)
{
    return ColorCorrect(srcImage, settings);
}

// The corrected image is complete before the destination is touched, so when the correction
// throws, destImage is left as it was.
void ImageUtilityCCM::CreateColorCorrected(const ImagePtr& srcImage, ImagePtr& destImage, const CCMSettings& settings)
{
    internal::AssignToDestination(destImage, ColorCorrect(srcImage, settings), "CreateColorCorrected");
}

}  // namespace Corvex
