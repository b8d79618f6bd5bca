#pragma once

/*
 * Demosaicing of Bayer mosaics into interleaved RGB, for every colour filter
 * phase and for 8- and 16-bit samples (any depth up to 16 bits in the latter).
 *
 *   NEAREST_NEIGHBOR      each 2x2 cell's samples copied to its four pixels
 *   NEAREST_NEIGHBOR_AVG  the same, green the mean of the cell's two greens
 *   BILINEAR              mean of the nearest samples of each colour
 *   EDGE_SENSING          Hamilton-Adams: green along the smaller gradient (first
 *                         differences of green plus second differences of the
 *                         sample's own colour), red/blue from colour differences
 *   HQ_LINEAR, IPP        Malvar-He-Cutler gradient-corrected 5x5 linear filters;
 *                         IPP names the same fast, high-quality linear filter
 *   DIRECTIONAL_FILTER    Menon et al.: horizontal and vertical green estimates,
 *                         chosen per pixel by a colour-difference classifier,
 *                         red/blue interpolated along the chosen direction
 *   RIGOROUS              adaptive homogeneity-directed: full horizontal and
 *                         vertical reconstructions, per-pixel choice of the more
 *                         homogeneous one in a luminance/opponent-colour space
 *   WEIGHTED_DIRECTIONAL_FILTER  four directional green estimates blended with
 *                         inverse-gradient weights, red/blue from weighted colour
 *                         differences (residuals against green)
 *
 * Borders are handled by mirroring about the edge pixel, which keeps the
 * colour filter phase.
 */

#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"

#include <cstddef>
#include <cstdint>

namespace Corvex::internal
{

// src: width x height samples, srcStride samples between rows; dst: 3 samples
// (R, G, B) per pixel, dstStride samples between rows. maxValue is the largest
// sample value of the depth (255, 1023, 4095, 65535...). The algorithm must be
// a concrete one (not DEFAULT or NO_COLOR_PROCESSING); width and height >= 2.
template <class T>
void Demosaic(const T* src, size_t srcStride, size_t width, size_t height, PixelColorFilterEnums cfa, unsigned maxValue,
              ColorProcessingAlgorithm algorithm, T* dst, size_t dstStride, unsigned threads);

extern template void Demosaic<uint8_t>(const uint8_t*, size_t, size_t, size_t, PixelColorFilterEnums, unsigned,
                                       ColorProcessingAlgorithm, uint8_t*, size_t, unsigned);
extern template void Demosaic<uint16_t>(const uint16_t*, size_t, size_t, size_t, PixelColorFilterEnums, unsigned,
                                        ColorProcessingAlgorithm, uint16_t*, size_t, unsigned);

}  // namespace Corvex::internal
