/*
 * Derives images from polarised sensor data: angle and degree of linear polarisation, Stokes
 * parameters, a glare-reduced picture, or the plane of a single polariser angle. The work starts
 * in SplitQuadrants, which checks the source and unpacks it into four planes of doubles, one per
 * angle, and ends in WritePlanes, which rounds them into a new image of half the width and height.
 * In between, colour sources may be demosaiced angle by angle before the four angles are combined.
 * The public methods are thin wrappers around this, and no state is kept between calls.
 */
#include "Corvex/ImageUtility.h"

#include "Internal.h"
#include "image/utility/ImageAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace Corvex
{
namespace
{

using Quadrant = ImageUtilityPolarization::PolarizationQuadrant;

struct PolarizedFormat
{
    PixelFormatEnums format;
    unsigned bits;         // significant bits of a value
    unsigned storageBits;  // bits a value takes in the buffer (packed formats: the same)
    bool color;            // super-pixels behind an RG Bayer pattern
    // Format for a single angle plane. Taking one angle from every super-pixel leaves the RG
    // colour pattern intact, so colour sources map to BayerRG formats. The packed 10 and 12-bit
    // sources map to formats that are written with two bytes per value.
    PixelFormatEnums quadrantFormat;
    // Used by GlareReduced for colour sources only.
    PixelFormatEnums rgbFormat;
};

constexpr PolarizedFormat kPolarizedFormats[] = {
    {PixelFormat_Polarized8, 8, 8, false, PixelFormat_Mono8, PixelFormat_RGB8},
    {PixelFormat_Polarized10p, 10, 10, false, PixelFormat_Mono10, PixelFormat_RGB10},
    {PixelFormat_Polarized12p, 12, 12, false, PixelFormat_Mono12, PixelFormat_RGB12},
    {PixelFormat_Polarized16, 16, 16, false, PixelFormat_Mono16, PixelFormat_RGB16},
    {PixelFormat_BayerRGPolarized8, 8, 8, true, PixelFormat_BayerRG8, PixelFormat_RGB8},
    {PixelFormat_BayerRGPolarized10p, 10, 10, true, PixelFormat_BayerRG10, PixelFormat_RGB10},
    {PixelFormat_BayerRGPolarized12p, 12, 12, true, PixelFormat_BayerRG12, PixelFormat_RGB12},
    {PixelFormat_BayerRGPolarized16, 16, 16, true, PixelFormat_BayerRG16, PixelFormat_RGB16},
};

// Position of each angle in the 2x2 super-pixel (x, y), indexed by PolarizationQuadrant.
constexpr std::array<std::array<size_t, 2>, 4> kQuadrantOffsets = {{
    {1, 1},  // I0
    {1, 0},  // I45
    {0, 0},  // I90
    {0, 1},  // I135
}};

// A single-channel plane of values.
struct Plane
{
    // Values are stored row by row without padding, so planes of equal size can be combined by
    // running over values with one index.
    size_t width = 0;
    size_t height = 0;
    std::vector<double> values;
    double& at(size_t x, size_t y) { return values[y * width + x]; }
    double at(size_t x, size_t y) const { return values[y * width + x]; }
};

// The four angle planes of a polarised image, one value per super-pixel.
struct Quadrants
{
    // Points into the static format table, so it stays valid when a Quadrants is returned or
    // copied.
    const PolarizedFormat* format = nullptr;
    std::array<Plane, 4> planes;  // indexed by PolarizationQuadrant
    // The largest value the source depth can hold, for example 4095 for 12 bits, not the largest
    // one found in the image.
    double maxValue = 0;
};

// The reference is to a table entry and outlives the call. The function has no return after Fail,
// so Fail must not come back.
const PolarizedFormat& FindPolarizedFormat(const IImage& image, const char* operation)
{
    for (const auto& format : kPolarizedFormats)
        if (format.format == image.GetPixelFormat())
            return format;
    internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED, std::string(operation) +
                                                    " needs a polarised image (Polarized8 ... "
                                                    "BayerRGPolarized16), not " +
                                                    std::string(image.GetPixelFormatName().c_str()) + ".");
}

// The checks run from the pointer over format and size to the buffer, because each one uses what
// the previous one established; the pixel reads at the end rely on all of them.
Quadrants SplitQuadrants(const ImagePtr& srcImage, const char* operation)
{
    if (!srcImage.IsValid())
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, std::string(operation) + ": the source image pointer is null.");
    const IImage& image = *srcImage.get();
    const PolarizedFormat& format = FindPolarizedFormat(image, operation);
    const size_t width = image.GetWidth();
    const size_t height = image.GetHeight();
    if (width < 2 || height < 2)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, std::string(operation) +
                                                         " needs at least one 2x2 super-pixel; the image is " +
                                                         std::to_string(width) + " x " + std::to_string(height) + ".");
    // Rounds up to whole bytes: 5 pixels of 10 bits are 50 bits and take 7 bytes.
    const size_t rowBytes = (width * format.storageBits + 7) / 8;
    const size_t stride = image.GetStride();
    if (stride < rowBytes)
        internal::Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image's rows (" +
                                                      std::to_string(stride) + " bytes apart) are shorter than " +
                                                      std::to_string(width) + " pixels.");
    // The last row needs no padding after its pixels. With stride 16, height 4 and 10 bytes of
    // pixels per row, 58 bytes are enough.
    const size_t needed = stride * (height - 1) + rowBytes;
    // A reported size of 0 skips the comparison instead of failing it.
    if (image.GetBufferSize() != 0 && image.GetBufferSize() < needed)
        internal::Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image's buffer holds " +
                                                      std::to_string(image.GetBufferSize()) +
                                                      " bytes, its pixels need " + std::to_string(needed) + ".");
    const auto* data = static_cast<const uint8_t*>(image.GetData());
    if (data == nullptr)
        internal::Fail(CORVEX_ERR_INVALID_BUFFER, std::string(operation) + ": the image has no pixel buffer.");

    // Serves two purposes: it cuts a packed value out of the bit stream, and it is the full-scale
    // value stored as maxValue.
    const uint32_t mask = (uint32_t{1} << format.bits) - 1;
    // Packed formats are a little-endian bit stream per row.
    auto read = [&](size_t x, size_t y) -> uint32_t {
        const uint8_t* row = data + y * stride;
        switch (format.storageBits)
        {
        case 8: return row[x];
        // Putting the bytes together by hand reads little-endian data correctly on any host and
        // needs no alignment.
        case 16: return uint32_t{row[2 * x]} | (uint32_t{row[2 * x + 1]} << 8);
        default: {
            // For 10 bits, pixel 1 starts at bit 10, which is byte 1 with shift 2. Its word is
            // made of bytes 1 and 2, and shifting by 2 and masking leaves its ten bits.
            const size_t bit = x * format.storageBits;
            const size_t byte = bit / 8;
            const unsigned shift = bit % 8;
            uint32_t word = row[byte] | (uint32_t{row[byte + 1]} << 8);
            // The third byte is read only if the value reaches into it. Pixel 3 of a 10-bit row
            // has shift 6 and ends exactly at bit 16 of the word, so an unconditional read could
            // run past the end of the last row.
            if (shift + format.bits > 16)
                word |= uint32_t{row[byte + 2]} << 16;
            return (word >> shift) & mask;
        }
        }
    };

    Quadrants quadrants;
    quadrants.format = &format;
    quadrants.maxValue = mask;
    for (size_t q = 0; q < 4; ++q)
    {
        Plane& plane = quadrants.planes[q];
        // Integer division drops an odd last column or row, which has no complete super-pixel:
        // width 5 gives 2.
        plane.width = width / 2;
        plane.height = height / 2;
        internal::TranslateStdErrors([&] { plane.values.resize(plane.width * plane.height); });
        // Offset of this angle inside the super-pixel. For I45 it is (1, 0), so plane position (3,
        // 2) is read from image pixel (7, 4).
        const auto [dx, dy] = kQuadrantOffsets[q];
        for (size_t y = 0; y < plane.height; ++y)
            for (size_t x = 0; x < plane.width; ++x)
                plane.at(x, y) = read(2 * x + dx, 2 * y + dy);
    }
    return quadrants;
}

// Colour (0 R, 1 G, 2 B) of an RG Bayer site.
int BayerRgSite(size_t x, size_t y) noexcept
{
    // Coordinates count super-pixels, not sensor pixels, since the colour pattern repeats every
    // two super-pixels.
    const bool oddX = x % 2 != 0, oddY = y % 2 != 0;
    return !oddX && !oddY ? 0 : oddX && oddY ? 2 : 1;
}

/*
 * Bilinear demosaicing of an RG Bayer plane: a colour missing at a site is
 * the mean of that colour's sites among the eight neighbours. Every
 * demosaicing algorithm maps here for polarisation products; this is the
 * one place to plug in another.
 */
std::array<Plane, 3> DemosaicRg(const Plane& raw, ColorProcessingAlgorithm)
{
    std::array<Plane, 3> rgb;
    for (Plane& plane : rgb)
    {
        plane.width = raw.width;
        plane.height = raw.height;
        internal::TranslateStdErrors([&] { plane.values.resize(raw.values.size()); });
    }
    for (size_t y = 0; y < raw.height; ++y)
        for (size_t x = 0; x < raw.width; ++x)
        {
            const int own = BayerRgSite(x, y);
            std::array<double, 3> sum{};
            std::array<int, 3> count{};
            // The window is cut off at the borders. The test for 0 is needed because y - 1 on an
            // unsigned 0 would wrap to a huge value. raw must not be empty, or raw.height - 1
            // would wrap as well; SplitQuadrants ensures at least 1 x 1.
            for (size_t ny = y == 0 ? 0 : y - 1; ny <= std::min(raw.height - 1, y + 1); ++ny)
                for (size_t nx = x == 0 ? 0 : x - 1; nx <= std::min(raw.width - 1, x + 1); ++nx)
                {
                    const int site = BayerRgSite(nx, ny);
                    // Neighbours of the site's own colour are left out, because that colour is
                    // taken from the raw value unblurred.
                    if (site == own || (nx == x && ny == y))
                        continue;
                    sum[site] += raw.at(nx, ny);
                    ++count[site];
                }
            // At the corner (0, 0), red is the raw value, green the mean of (1, 0) and (0, 1), and
            // blue comes from (1, 1) alone. In a plane one value wide or high some colour may have
            // no neighbour at all, and it becomes 0 instead of dividing by 0.
            for (int c = 0; c < 3; ++c)
                rgb[c].at(x, y) = c == own ? raw.at(x, y) : count[c] > 0 ? sum[c] / count[c] : 0.0;
        }
    return rgb;
}

// Selects the formula in Compute and the operation name that appears in error messages.
enum class Product
{
    Aolp,
    Dolp,
    S0,
    S1,
    S2
};

const char* ProductName(Product product)
{
    switch (product)
    {
    case Product::Aolp: return "CreateAolp";
    case Product::Dolp: return "CreateDolp";
    case Product::S0: return "CreateStokesS0";
    case Product::S1: return "CreateStokesS1";
    case Product::S2: return "CreateStokesS2";
    }
    return "";
}

// One output value (0..outMax) from the four intensities scaled to 0..outMax.
double Compute(Product product, double i0, double i45, double i90, double i135, double outMax)
{
    // The pairs I0 + I90 and I45 + I135 each measure the total intensity, so s0 is the mean of the
    // two sums and runs to 2 * outMax.
    const double s0 = (i0 + i45 + i90 + i135) / 2;
    const double s1 = i0 - i90;
    const double s2 = i45 - i135;
    switch (product)
    {
    // Halving s0 brings it back to 0..outMax, which makes the output the mean of the four
    // intensities.
    case Product::S0: return s0 / 2;
    // s1 and s2 run from -outMax to outMax and are shifted so that they fit an unsigned image.
    // Zero maps to mid-scale, which for 255 is 127.5 and is rounded to 128 later.
    case Product::S1: return (s1 + outMax) / 2;
    case Product::S2: return (s2 + outMax) / 2;
    // Intensities 200, 150, 100, 150 give s0 = 300, s1 = 100, s2 = 0, so a degree of 1/3, written
    // as 85 of 255. Noise or clipping can push the ratio above 1: 255, 255, 0, 0 gives 1.41, hence
    // the cap. A black super-pixel gives 0 instead of dividing by 0.
    case Product::Dolp: return s0 > 0 ? std::min(1.0, std::sqrt(s1 * s1 + s2 * s2) / s0) * outMax : 0.0;
    case Product::Aolp: {
        // Halving atan2 gives -90..90 degrees; an orientation repeats after 180, so negative
        // angles move up by 180. With s1 = 0 and s2 = -100 this is -45, then 135 degrees, which is
        // 191.25 of 255.
        double degrees = 0.5 * std::atan2(s2, s1) * 180.0 / std::numbers::pi;
        if (degrees < 0)
            degrees += 180.0;
        // A tiny negative angle plus 180 can round to exactly 180, which is the same orientation
        // as 0 and must not come out as full scale.
        return degrees >= 180.0 ? 0.0 : degrees / 180.0 * outMax;
    }
    }
    return 0.0;
}

// Writes planes (one per channel) into a new image of format, rounding and clamping to 0..outMax.
ImagePtr WritePlanes(const IImage& origin, const std::vector<const Plane*>& planes, PixelFormatEnums format,
                     double outMax)
{
    // planes must not be empty, and all have to be as large as the first, whose size is the only
    // one read. Their order is the order of the channels in a pixel.
    const size_t width = planes[0]->width, height = planes[0]->height, channels = planes.size();
    ImagePtr result = internal::NewImage(origin, width, height, format);
    std::byte* out = internal::MutablePixels(result);
    const size_t stride = result->GetStride();
    // The sample size follows from outMax, not from format, so callers have to pass a matching
    // pair, such as a two-byte format with 1023.
    const bool wide = outMax > 255;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            for (size_t c = 0; c < channels; ++c)
            {
                // Clamping comes before the cast because converting an out-of-range double to
                // uint16_t is undefined.
                const auto value = static_cast<uint16_t>(std::clamp(std::round(planes[c]->at(x, y)), 0.0, outMax));
                const size_t index = x * channels + c;
                if (wide)
                    std::memcpy(out + y * stride + 2 * index, &value, 2);
                else
                    out[y * stride + index] = static_cast<std::byte>(value);
            }
    return result;
}

// The range test relies on DEFAULT being the lowest and WEIGHTED_DIRECTIONAL_FILTER the highest
// value of the enumeration. DEFAULT is replaced here by the current library-wide setting, so
// callers compare against a concrete algorithm.
ColorProcessingAlgorithm ResolveAlgorithm(ColorProcessingAlgorithm algorithm)
{
    if (algorithm < DEFAULT || algorithm > WEIGHTED_DIRECTIONAL_FILTER)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "Unknown colour processing algorithm " + std::to_string(static_cast<int>(algorithm)) + ".");
    return algorithm == DEFAULT ? IImage::GetDefaultColorProcessing() : algorithm;
}

ImagePtr MakeProduct(const ImagePtr& srcImage, Product product, ColorProcessingAlgorithm algorithm)
{
    const char* operation = ProductName(product);
    // Runs before the image is examined, so an unknown algorithm is rejected even for monochrome
    // sources, which do not use it.
    algorithm = ResolveAlgorithm(algorithm);
    Quadrants quadrants = SplitQuadrants(srcImage, operation);
    const PolarizedFormat& format = *quadrants.format;
    const bool eightBit = format.bits == 8;
    const double outMax = eightBit ? 255.0 : 65535.0;
    // Stretches the source depth to the full output range, so 1023 in a 10-bit image and 4095 in a
    // 12-bit one both become 65535. Sources deeper than 8 bits give 16-bit results.
    const double toOut = outMax / quadrants.maxValue;

    // Applies the product formula position by position. The planes must come in the order I0, I45,
    // I90, I135 that Compute expects, and must be of equal size.
    auto combine = [&](const std::array<const Plane*, 4>& angle) {
        Plane result;
        result.width = angle[0]->width;
        result.height = angle[0]->height;
        internal::TranslateStdErrors([&] { result.values.resize(angle[0]->values.size()); });
        for (size_t i = 0; i < result.values.size(); ++i)
            result.values[i] = Compute(product, angle[0]->values[i] * toOut, angle[1]->values[i] * toOut,
                                       angle[2]->values[i] * toOut, angle[3]->values[i] * toOut, outMax);
        return result;
    };
    const auto& p = quadrants.planes;
    // A super-pixel's four angles share one colour site, so combining them without demosaicing
    // never mixes colours. For a colour source the result keeps the RG pattern and is labelled as
    // a Bayer image.
    if (!format.color || algorithm == NO_COLOR_PROCESSING)
    {
        const Plane result = combine({&p[0], &p[1], &p[2], &p[3]});
        const PixelFormatEnums outFormat = !format.color ? (eightBit ? PixelFormat_Mono8 : PixelFormat_Mono16)
                                                         : (eightBit ? PixelFormat_BayerRG8 : PixelFormat_BayerRG16);
        return WritePlanes(*srcImage.get(), {&result}, outFormat, outMax);
    }
    // Demosaicing comes before the product because the angle and degree are not linear: averaging
    // finished angles of 1 and 179 degrees would give 90 instead of about 0.
    std::array<std::array<Plane, 3>, 4> colour;
    for (size_t q = 0; q < 4; ++q)
        colour[q] = DemosaicRg(p[q], algorithm);
    std::array<Plane, 3> channels;
    // Each colour channel gets its own product, made from that colour's plane at the four angles.
    for (size_t c = 0; c < 3; ++c)
        channels[c] = combine({&colour[0][c], &colour[1][c], &colour[2][c], &colour[3][c]});
    return WritePlanes(*srcImage.get(), {&channels[0], &channels[1], &channels[2]},
                       eightBit ? PixelFormat_RGB8 : PixelFormat_RGB16, outMax);
}

// Reflected glare is largely polarised and so differs strongly between the angles; keeping the
// darkest of the four at each position suppresses it.
ImagePtr GlareReduced(const ImagePtr& srcImage)
{
    const Quadrants quadrants = SplitQuadrants(srcImage, "CreateGlareReduced");
    const PolarizedFormat& format = *quadrants.format;
    auto minimum = [](const std::array<const Plane*, 4>& angle) {
        // Copying the first plane supplies the size; its values are all overwritten below.
        Plane result = *angle[0];
        for (size_t i = 0; i < result.values.size(); ++i)
            result.values[i] =
                std::min({angle[0]->values[i], angle[1]->values[i], angle[2]->values[i], angle[3]->values[i]});
        return result;
    };
    const auto& p = quadrants.planes;
    if (!format.color)
    {
        const Plane result = minimum({&p[0], &p[1], &p[2], &p[3]});
        // Unlike MakeProduct, this keeps the source scale: a 12-bit source gives values up to
        // 4095, not 65535.
        return WritePlanes(*srcImage.get(), {&result}, format.quadrantFormat, quadrants.maxValue);
    }
    std::array<std::array<Plane, 3>, 4> colour;
    // Colour sources go through demosaicing here even if the default is NO_COLOR_PROCESSING, so
    // the result is RGB.
    for (size_t q = 0; q < 4; ++q)
        colour[q] = DemosaicRg(p[q], IImage::GetDefaultColorProcessing());
    std::array<Plane, 3> channels;
    // The minimum is taken per channel, so red, green and blue of one output pixel may come from
    // different angles.
    for (size_t c = 0; c < 3; ++c)
        channels[c] = minimum({&colour[0][c], &colour[1][c], &colour[2][c], &colour[3][c]});
    return WritePlanes(*srcImage.get(), {&channels[0], &channels[1], &channels[2]}, format.rgbFormat,
                       quadrants.maxValue);
}

ImagePtr QuadrantImage(const ImagePtr& srcImage, Quadrant quadrant)
{
    // quadrant indexes planes below, so it has to lie within 0..3.
    if (quadrant < ImageUtilityPolarization::QUADRANT_I0 || quadrant > ImageUtilityPolarization::QUADRANT_I135)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "Unknown polarisation quadrant " + std::to_string(static_cast<int>(quadrant)) + ".");
    const Quadrants quadrants = SplitQuadrants(srcImage, "ExtractPolarQuadrant");
    // No demosaicing takes place: a colour source gives a Bayer image, which the caller can
    // convert like any other.
    return WritePlanes(*srcImage.get(), {&quadrants.planes[quadrant]}, quadrants.format->quadrantFormat,
                       quadrants.maxValue);
}

}  // namespace

// clang-format off
ImagePtr ImageUtilityPolarization::CreateAolp(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg)
{ return MakeProduct(srcImage, Product::Aolp, colorProcessingAlg); }
ImagePtr ImageUtilityPolarization::CreateDolp(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg)
{ return MakeProduct(srcImage, Product::Dolp, colorProcessingAlg); }
ImagePtr ImageUtilityPolarization::CreateStokesS0(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg)
{ return MakeProduct(srcImage, Product::S0, colorProcessingAlg); }
ImagePtr ImageUtilityPolarization::CreateStokesS1(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg)
{ return MakeProduct(srcImage, Product::S1, colorProcessingAlg); }
ImagePtr ImageUtilityPolarization::CreateStokesS2(const ImagePtr& srcImage, ColorProcessingAlgorithm colorProcessingAlg)
{ return MakeProduct(srcImage, Product::S2, colorProcessingAlg); }
// clang-format on

void ImageUtilityPolarization::CreateAolp(const ImagePtr& srcImage, ImagePtr& destImage,
                                          ColorProcessingAlgorithm colorProcessingAlg)
{
    // The product is finished before AssignToDestination is entered, so an error while computing
    // it leaves destImage as it was. The other overloads with a destination work the same way.
    internal::AssignToDestination(destImage, MakeProduct(srcImage, Product::Aolp, colorProcessingAlg), "CreateAolp");
}

void ImageUtilityPolarization::CreateDolp(const ImagePtr& srcImage, ImagePtr& destImage,
                                          ColorProcessingAlgorithm colorProcessingAlg)
{
    internal::AssignToDestination(destImage, MakeProduct(srcImage, Product::Dolp, colorProcessingAlg), "CreateDolp");
}

void ImageUtilityPolarization::CreateStokesS0(const ImagePtr& srcImage, ImagePtr& destImage,
                                              ColorProcessingAlgorithm colorProcessingAlg)
{
    internal::AssignToDestination(destImage, MakeProduct(srcImage, Product::S0, colorProcessingAlg), "CreateStokesS0");
}

void ImageUtilityPolarization::CreateStokesS1(const ImagePtr& srcImage, ImagePtr& destImage,
                                              ColorProcessingAlgorithm colorProcessingAlg)
{
    internal::AssignToDestination(destImage, MakeProduct(srcImage, Product::S1, colorProcessingAlg), "CreateStokesS1");
}

void ImageUtilityPolarization::CreateStokesS2(const ImagePtr& srcImage, ImagePtr& destImage,
                                              ColorProcessingAlgorithm colorProcessingAlg)
{
    internal::AssignToDestination(destImage, MakeProduct(srcImage, Product::S2, colorProcessingAlg), "CreateStokesS2");
}

ImagePtr ImageUtilityPolarization::CreateGlareReduced(const ImagePtr& srcImage)
{
    return GlareReduced(srcImage);
}

void ImageUtilityPolarization::CreateGlareReduced(const ImagePtr& srcImage, ImagePtr& destImage)
{
    internal::AssignToDestination(destImage, GlareReduced(srcImage), "CreateGlareReduced");
}

ImagePtr ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr& srcImage, PolarizationQuadrant desiredQuadrant)
{
    return QuadrantImage(srcImage, desiredQuadrant);
}

void ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr& srcImage, ImagePtr& destQuadImage,
                                                    PolarizationQuadrant desiredQuadrant)
{
    internal::AssignToDestination(destQuadImage, QuadrantImage(srcImage, desiredQuadrant), "ExtractPolarQuadrant");
}

}  // namespace Corvex
