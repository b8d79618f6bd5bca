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

// The pixels of a compressed image (IsCompressed) decoded with that many
// threads into an image of its pixel format; its description is the source's.
// Throws CORVEX_ERR_IM_DECOMPRESSION for a damaged payload.
std::unique_ptr<internal::ImageState> DecompressImage(const internal::ImageState& source, unsigned threads);

/*
 * The one way a result reaches an existing image: the destination forms of
 * Convert, ApplyGamma and the utilities, DeepCopy and ResetImage. The
 * destination becomes the result exactly as the returning form would have
 * handed it out: geometry, format, pixels, compression, frame data (ID,
 * stream index, frame ID, timestamp, chunk layout, status, payload type),
 * chunk values and colour processing. Results carry the frame data of their
 * source, so after Convert(destination, ...) the destination describes the
 * source's frame. A stream buffer the destination held goes back to its
 * stream first: its pixels are being replaced. The result is left empty.
 */
void WriteResult(Image& destination, internal::ImageState& result);
// The image a destination pointer holds, checked for operation: null, or an
// image not made by this library, raise CORVEX_ERR_INVALID_PARAMETER.
Image& CheckedDestination(const ImagePtr& destination, const char* operation);
// WriteResult into a checked destination.
void WriteResult(const ImagePtr& destination, internal::ImageState& result, const char* operation);

}  // namespace Corvex::internal
