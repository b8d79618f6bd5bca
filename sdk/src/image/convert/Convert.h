#pragma once

// Pixel-format conversion of whole images: unpacking, demosaicing, colour
// space changes and packing, row-parallel over a given number of threads.

#include "Corvex/CorvexDefs.h"
#include "image/ImageState.h"

#include <memory>

namespace Corvex::internal
{

// The algorithm is a concrete one or NO_COLOR_PROCESSING (DEFAULT is resolved
// by the caller). The result owns its pixels and carries the source's
// geometry and frame information. Throws CORVEX_ERR_IM_NOT_SUPPORTED for a
// pair of formats that has no meaningful conversion.
std::unique_ptr<internal::ImageState> ConvertImage(const internal::ImageState& source, PixelFormatEnums destination,
                                                   ColorProcessingAlgorithm algorithm, unsigned threads);

// Moves converted pixels and their description into an existing image's state
// (the destination form of Convert).
void AdoptImage(internal::ImageState& target, std::unique_ptr<internal::ImageState> converted);
// The same for the state of another image, whose pixels move over (it is left empty).
void AdoptImage(internal::ImageState& target, internal::ImageState& source);

}  // namespace Corvex::internal
