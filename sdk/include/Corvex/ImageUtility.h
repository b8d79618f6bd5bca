#pragma once

/*
 * Image utilities: scaling, normalisation, heat maps and polarisation
 * products (declared with their classes in CorvexDefs.h) and colour
 * correction.
 */

#include "Corvex/CorvexDefs.h"
#include "Corvex/Image.h"

#include <string>

namespace Corvex
{

/*
 * How ImageUtilityCCM corrects colours.
 *
 * The matrix comes from CustomCCMCode when it is not empty, otherwise from
 * the library's table for Sensor, ColorTemperature and Application.
 * CustomCCMCode is nine comma-separated numbers "m00,m01,m02,m10,...,m22"
 * (row-major; row i gives output channel i of R, G, B), optionally followed
 * by three offsets "o0,o1,o2" in units of the full scale (1.0 = the format's
 * maximum); blanks around the numbers are allowed.
 */
struct CCMSettings
{
    CCMColorTemperature ColorTemperature = GENERAL;
    CCMType Type = ADVANCED;
    CCMSensor Sensor = IMX250;
    std::string CustomCCMCode;
    CCMColorSpace ColorSpace = sRGB;
    CCMApplication Application = CCM_APPLICATION_GENERIC;
};

/*
 * Colour correction of RGB/BGR images (8 or 16 bits per component, alpha
 * kept). Components are taken as linear, scaled to [0, 1], multiplied by the
 * 3x3 matrix (plus offsets) and written back in the source's format.
 *
 * LINEAR clips each channel to [0, 1] on its own. ADVANCED keeps the hue of
 * colours the matrix pushes out of range: such a pixel is blended towards
 * its own luminance (Rec. 709 weights) just far enough to fit. ColorSpace
 * sRGB applies the sRGB transfer curve to the result, OFF leaves it linear.
 * CCM_APPLICATION_MICROSCOPY uses a milder matrix (halfway to identity):
 * stained samples are already saturated.
 */
class ImageUtilityCCM
{
public:
    static ImagePtr CreateColorCorrected(const ImagePtr& srcImage, const CCMSettings& settings);
    static void CreateColorCorrected(const ImagePtr& srcImage, ImagePtr& destImage, const CCMSettings& settings);
};

}  // namespace Corvex
