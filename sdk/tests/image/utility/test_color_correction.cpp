// Colour correction against a per-pixel reference of the documented model.

#include "Corvex/ImageUtility.h"

#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Corvex;
using utility_test::Components;
using utility_test::EmptyImage;
using utility_test::ErrorOf;
using utility_test::MakeImage;
using utility_test::Pattern;

namespace
{

// out = M * in + offset on [0, 1] components; ADVANCED pulls an out-of-range
// colour towards its Rec. 709 luminance until it fits; sRGB encodes.
std::vector<double> Reference(const std::vector<uint32_t>& rgb, double maxValue, const std::array<double, 9>& m,
                              const std::array<double, 3>& offset, bool keepHue, bool srgb)
{
    std::vector<double> out;
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        // The pixel is scaled to fractions of full scale before the offset is added, so one offset
        // fits any bit depth: 0.1 is 25.5 counts at 8 bits and 409.5 at 12. Nothing is clipped
        // yet, because the hue step needs to see how far a channel overshoots.
        double c[3];
        for (int row = 0; row < 3; ++row)
            c[row] = (m[3 * row] * rgb[i] + m[3 * row + 1] * rgb[i + 1] + m[3 * row + 2] * rgb[i + 2]) / maxValue +
                     offset[row];
        // A colour already inside the range skips this step and comes out exactly as the matrix
        // left it.
        if (keepHue && std::any_of(c, c + 3, [](double v) { return v < 0 || v > 1; }))
        {
            // Clamping y matters for the search below: with y inside [0, 1] a blend factor of 0
            // fits, so lo starts from a valid value. Without it a colour beyond white would have
            // no factor that fits.
            const double y = std::clamp(0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2], 0.0, 1.0);
            // The largest blend factor that keeps every channel inside [0, 1], found by bisection.
            double lo = 0, hi = 1;
            // Each step halves the interval, and 60 of them shrink it to about 1e-18, far below
            // the comparison tolerance. lo only moves to a factor that was tested and fits; hi
            // marks the side that does not.
            for (int step = 0; step < 60; ++step)
            {
                const double mid = (lo + hi) / 2;
                // Worked example: (1.5, 0.5, 0.5) has y = 0.7126, so red reaches 1 at (1 - 0.7126)
                // / (1.5 - 0.7126) = 0.365 and the colour becomes about (1, 0.635, 0.635). The
                // 1e-12 slack absorbs rounding when a channel sits right on a bound.
                const bool fits = std::all_of(c, c + 3, [&](double v) {
                    const double w = y + mid * (v - y);
                    return w >= -1e-12 && w <= 1 + 1e-12;
                });
                (fits ? lo : hi) = mid;
            }
            for (double& v : c)
                v = y + lo * (v - y);
        }
        for (double v : c)
        {
            // Without keepHue this is the per-channel clipping of the LINEAR type; after the hue
            // step it only trims the 1e-12 slack. It comes before the curve, so 0 and 1 still map
            // to 0 and 1.
            v = std::clamp(v, 0.0, 1.0);
            if (srgb)
                v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            // The value stays unrounded, so the caller's tolerance has to cover the rounding done
            // by the library. As an example, 0.5 encodes to about 0.735, or 187.5 at 8 bits.
            out.push_back(v * maxValue);
        }
    }
    return out;
}

// A fatal assertion needs a void function, and it leaves only this helper, not the calling test.
// The sizes must match before the loop because it indexes both vectors with the same counter.
void ExpectNear(const std::vector<uint32_t>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// The fields not set here keep their defaults, including a sensor and a colour temperature. The
// tests below compare against the custom matrix alone, so they also fail if the sensor matrix gets
// mixed in.
CCMSettings Custom(const std::string& code, CCMType type, CCMColorSpace space)
{
    CCMSettings settings;
    settings.CustomCCMCode = code;
    settings.Type = type;
    settings.ColorSpace = space;
    return settings;
}

}  // namespace

TEST(ColorCorrection, SettingsDefaults)
{
    // The defaults include ADVANCED and sRGB, so a test that wants the plain matrix result must
    // set LINEAR and OFF itself.
    const CCMSettings settings;
    EXPECT_EQ(settings.ColorTemperature, GENERAL);
    EXPECT_EQ(settings.Type, ADVANCED);
    EXPECT_EQ(settings.Sensor, IMX250);
    EXPECT_EQ(settings.CustomCCMCode, "");
    EXPECT_EQ(settings.ColorSpace, sRGB);
    EXPECT_EQ(settings.Application, CCM_APPLICATION_GENERIC);
}

TEST(ColorCorrection, CustomMatricesFollowTheModel)
{
    // Matrices are row-major and each row makes one output channel: the first row here picks blue
    // as the new red.
    const std::array<double, 9> swap = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    // Each row sums to 1, so greys are unchanged, while saturated colours leave the range on both
    // sides: full red gives (2, -0.25, 0). That is what tells clipping apart from hue keeping.
    const std::array<double, 9> boost = {2, -0.5, -0.5, -0.25, 1.5, -0.25, 0, -1, 2};
    const std::array<double, 3> none = {0, 0, 0};
    // The code text goes to the library and the matrix and offset go to Reference. They state the
    // same numbers twice, so a change to one needs the same change to the other.
    struct Case
    {
        const char* what;
        std::string code;
        std::array<double, 9> matrix;
        std::array<double, 3> offset;
        CCMType type;
        CCMColorSpace space;
    };
    // Nine numbers give a matrix and twelve add the three offsets. Blanks around the numbers and
    // an explicit plus sign have to be accepted as well.
    const Case cases[] = {
        {"identity", "1,0,0,0,1,0,0,0,1", {1, 0, 0, 0, 1, 0, 0, 0, 1}, none, LINEAR, OFF},
        {"channel swap, blanks", " 0, 0,1 ,0,1,0, 1,0,0 ", swap, none, LINEAR, OFF},
        {"offsets", "1,0,0,0,1,0,0,0,1,0.1,-0.2,+0.05", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.1, -0.2, 0.05}, LINEAR, OFF},
        {"boost clipped per channel", "2,-0.5,-0.5,-0.25,1.5,-0.25,0,-1,2", boost, none, LINEAR, OFF},
        {"boost keeping hue", "2,-0.5,-0.5,-0.25,1.5,-0.25,0,-1,2", boost, none, ADVANCED, OFF},
        {"boost keeping hue, sRGB", "2,-0.5,-0.5,-0.25,1.5,-0.25,0,-1,2", boost, none, ADVANCED, sRGB},
        {"sRGB curve", "1,0,0,0,1,0,0,0,1", {1, 0, 0, 0, 1, 0, 0, 0, 1}, none, LINEAR, sRGB},
    };
    struct Source
    {
        // maxValue is the full scale of the format, not of its storage: RGB12 uses two bytes per
        // component but ends at 4095.
        PixelFormatEnums format;
        size_t bytes;
        double maxValue;
        bool bgr;
    };
    const Source sources[] = {{PixelFormat_RGB8, 1, 255, false},
                              {PixelFormat_BGR8, 1, 255, true},
                              {PixelFormat_RGB16, 2, 65535, false},
                              {PixelFormat_RGB12, 2, 4095, false}};
    for (const Source& source : sources)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.what << ", format " << source.format);
            std::vector<uint32_t> components = Pattern(4 * 3 * 3, static_cast<uint32_t>(source.maxValue), 3);
            // The matrix is defined on red, green, blue order, so a BGR source is swapped for the
            // reference and the expectation swapped back. The image itself is built from the
            // untouched components.
            std::vector<uint32_t> rgb = components;
            if (source.bgr)
                for (size_t i = 0; i < rgb.size(); i += 3)
                    std::swap(rgb[i], rgb[i + 2]);
            std::vector<double> expected =
                Reference(rgb, source.maxValue, c.matrix, c.offset, c.type == ADVANCED, c.space == sRGB);
            if (source.bgr)
                for (size_t i = 0; i < expected.size(); i += 3)
                    std::swap(expected[i], expected[i + 2]);
            ImagePtr image = MakeImage(4, 3, source.format, components, source.bytes);
            // Rounding to a whole count costs at most 0.5, and 1e-9 covers floating-point noise.
            // The sRGB cases are allowed one full count.
            const double tolerance = c.space == sRGB ? 1.0 : 0.5 + 1e-9;
            ExpectNear(Components(ImageUtilityCCM::CreateColorCorrected(image, Custom(c.code, c.type, c.space))),
                       expected, tolerance);
            // The overload that fills a given image is held to the same reference as the one that
            // returns a new image.
            ImagePtr destination = EmptyImage();
            ImageUtilityCCM::CreateColorCorrected(image, destination, Custom(c.code, c.type, c.space));
            ExpectNear(Components(destination), expected, tolerance);
        }
}

TEST(ColorCorrection, SensorMatricesKeepGreysAndMicroscopyIsMilder)
{
    // A grey ramp and saturated colours, 8-bit; alpha must pass through.
    const std::vector<uint32_t> rgba = {0,   0,  0,  10, 60, 60,  60, 20, 128, 128, 128, 30, 250, 250, 250, 40,
                                        200, 40, 30, 50, 30, 180, 60, 60, 50,  60,  190, 70, 120, 100, 80,  80};
    ImagePtr image = MakeImage(4, 2, PixelFormat_RGBa8, rgba, 1);
    std::vector<std::vector<uint32_t>> results;
    // The loop steps through the numeric values, so the enumerators between these two must be
    // consecutive; a gap would pass an invalid temperature to the library.
    for (int temperature = TUNGSTEN_2800K; temperature <= GENERAL; ++temperature)
    {
        SCOPED_TRACE(temperature);
        CCMSettings generic;
        generic.ColorTemperature = static_cast<CCMColorTemperature>(temperature);
        // LINEAR and OFF leave the bare matrix visible. With the sRGB curve on, the average
        // checked below would no longer be linear in the input.
        generic.Type = LINEAR;
        generic.ColorSpace = OFF;
        CCMSettings microscopy = generic;
        microscopy.Application = CCM_APPLICATION_MICROSCOPY;
        const auto g = Components(ImageUtilityCCM::CreateColorCorrected(image, generic));
        const auto m = Components(ImageUtilityCCM::CreateColorCorrected(image, microscopy));
        // Pixels 0 to 3 are the greys. For the colours, an input of 200 that generic turns into
        // 240 must be about 220 for microscopy. Results at 0 or 255 are skipped because the value
        // before clipping is unknown there. Rounding g adds up to 0.25 and rounding m up to 0.5,
        // which stays within the tolerance of 1.
        for (size_t p = 0; p < 8; ++p)
        {
            EXPECT_EQ(g[4 * p + 3], rgba[4 * p + 3]) << "alpha of pixel " << p;
            if (p < 4)  // greys stay grey
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(g[4 * p + k], rgba[4 * p], 1.0) << "pixel " << p;
            else  // halfway matrix: halfway result where nothing clipped
                for (size_t k = 0; k < 3; ++k)
                    if (g[4 * p + k] > 0 && g[4 * p + k] < 255)
                        EXPECT_NEAR(m[4 * p + k], (g[4 * p + k] + double(rgba[4 * p + k])) / 2, 1.0)
                            << "pixel " << p << " channel " << k;
        }
        // Results are stored in enum order, and the check after the loop compares neighbours only.
        results.push_back(g);
    }
    // Each illuminant has its own matrix.
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_NE(results[i], results[i - 1]) << i;
}

TEST(ColorCorrection, BadSettingsAndSourcesAreRefused)
{
    ImagePtr rgb = MakeImage(1, 1, PixelFormat_RGB8, {1, 2, 3}, 1);
    // Starts from the default settings and lets the caller spoil one field, so a refusal can be
    // traced to that field.
    auto with = [](auto change) {
        CCMSettings settings;
        change(settings);
        return settings;
    };
    struct Refusal
    {
        const char* what;
        ImagePtr image;
        CCMSettings settings;
        Error code;
    };
    // Bad settings and a null source give an invalid-parameter error, while a valid image of an
    // unsuitable format gives not-supported. The number list must be parsed strictly: neither 8
    // nor 10 entries pass, nor text left over after the last number.
    const Refusal refusals[] = {
        {"eight numbers", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,1,0,0,0"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"ten numbers", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,1,0,0,0,1,0"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"word", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,one,0,0,0,1"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"empty field", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,,0,0,0,1"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"trailing text", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,1,0,0,0,1x"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"infinity", rgb, with([](CCMSettings& s) { s.CustomCCMCode = "1,0,0,0,inf,0,0,0,1"; }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown temperature", rgb,
         with([](CCMSettings& s) { s.ColorTemperature = static_cast<CCMColorTemperature>(7); }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown sensor", rgb, with([](CCMSettings& s) { s.Sensor = static_cast<CCMSensor>(1); }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown type", rgb, with([](CCMSettings& s) { s.Type = static_cast<CCMType>(2); }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"unknown colour space", rgb, with([](CCMSettings& s) { s.ColorSpace = static_cast<CCMColorSpace>(2); }),
         CORVEX_ERR_INVALID_PARAMETER},
        {"mono source", MakeImage(1, 1, PixelFormat_Mono8, {1}, 1), CCMSettings(), CORVEX_ERR_IM_NOT_SUPPORTED},
        {"Bayer source", MakeImage(2, 2, PixelFormat_BayerRG8, {1, 2, 3, 4}, 1), CCMSettings(),
         CORVEX_ERR_IM_NOT_SUPPORTED},
        {"null source", ImagePtr(), CCMSettings(), CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOf([&] { ImageUtilityCCM::CreateColorCorrected(r.image, r.settings); }), r.code) << r.what;
}
