/*
 * Implements the image object as a thin layer over one ImageState: getters read its fields or look
 * its pixel format up in the format table, while conversion, file access and statistics are handed
 * to internal helpers. Operations that replace an image's content build a complete new state first
 * and then pass it to internal::WriteResult. A stream image also holds a lease on its buffer,
 * which Release or the destructor takes out atomically and returns. Two process-wide atomics, the
 * default colour algorithm and the thread count, are read at the start of each conversion.
 */
#include "Corvex/Image.h"

#include "Internal.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"
#include "image/convert/Convert.h"
#include "image/files/ImageFiles.h"
#include "image/utility/Statistics.h"

#include <atomic>
#include <string>
#include <thread>

namespace Corvex
{
namespace
{

// Never holds DEFAULT: it starts as HQ_LINEAR and the setter swaps DEFAULT for HQ_LINEAR.
// ResolveColorProcessing depends on this, because ConvertImage expects DEFAULT to be resolved by
// its caller.
std::atomic<ColorProcessingAlgorithm> g_defaultColorProcessing{HQ_LINEAR};
// Threads that decode pixel data: decompression, unpacking, demosaicing and
// the other conversion passes of Image::Convert, which split the rows among
// them. Defaults to the hardware's concurrency.
std::atomic<unsigned> g_decompressionThreads{std::max(1u, std::thread::hardware_concurrency())};

// DEFAULT stands for the process-wide default algorithm.
ColorProcessingAlgorithm ResolveColorProcessing(ColorProcessingAlgorithm algorithm)
{
    // The default is read once per conversion, so changing it affects later conversions and not
    // one already running.
    return algorithm == DEFAULT ? g_defaultColorProcessing.load() : algorithm;
}

}  // namespace

ImagePtr::ImagePtr(int value)
{
    // Zero passes and leaves the pointer as its base is default-constructed. Any other integer
    // throws instead of being taken for an address. The long overload follows the same rule.
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "An image pointer can only be made from 0 (null).");
}

ImagePtr::ImagePtr(long value)
{
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "An image pointer can only be made from 0 (null).");
}

ColorProcessingAlgorithm IImage::GetDefaultColorProcessing()
{
    return g_defaultColorProcessing.load();
}

void IImage::SetDefaultColorProcessing(ColorProcessingAlgorithm defaultMethod)
{
    // The check is a range between the two end enumerators, so an algorithm added outside that
    // range is refused until these bounds change.
    if (defaultMethod < DEFAULT || defaultMethod > WEIGHTED_DIRECTIONAL_FILTER)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Unknown colour processing algorithm.");
    // DEFAULT means "the library's default", which is what we store instead.
    g_defaultColorProcessing.store(defaultMethod == DEFAULT ? HQ_LINEAR : defaultMethod);
}

Image::Image(std::unique_ptr<internal::ImageState> state) : m_state(std::move(state))
{
    // m_state is never null after construction, which is why the other members dereference it
    // without a check. A null argument gives an empty image with zero geometry,
    // UNKNOWN_PIXELFORMAT and no data.
    if (!m_state)
        m_state = std::make_unique<internal::ImageState>();
}

Image::~Image()
{
    // An image dropped without Release still gives its buffer back.
    if (auto* lease = m_state->lease.exchange(nullptr))
    {
        // The exchange above made this the sole holder of the lease, so it must both return the
        // buffer and delete the lease object. Return is noexcept, so nothing can escape the
        // destructor from it.
        lease->Return();
        delete lease;
    }
}

ColorProcessingAlgorithm Image::GetDefaultColorProcessing()
{
    return IImage::GetDefaultColorProcessing();
}

void Image::SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm)
{
    // Both classes share one setting: a value set through Image is also what IImage reports, and
    // the reverse.
    IImage::SetDefaultColorProcessing(colorAlgorithm);
}

unsigned int Image::GetNumDecompressionThreads()
{
    // Initially the hardware concurrency but at least 1, since the standard library may report 0
    // when it cannot tell.
    return g_decompressionThreads.load();
}

void Image::SetNumDecompressionThreads(unsigned int numThreads)
{
    if (numThreads == 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The number of decompression threads must be at least 1.");
    // Conversions load the count when they start, so a new value applies from the next one on.
    g_decompressionThreads.store(numThreads);
}

const char* Image::GetImageStatusDescription(ImageStatus status)
{
    // There is no default case: a value that matches no enumerator falls out of the switch and
    // yields null, which callers must expect. The texts are string literals, so nobody frees them.
    switch (status)
    {
    case IMAGE_UNKNOWN_ERROR: return "Image has an unknown error.";
    case IMAGE_NO_ERROR: return "Image is returned from GetNextImage() call without any errors.";
    case IMAGE_CRC_CHECK_FAILED: return "Image failed CRC check.";
    case IMAGE_DATA_OVERFLOW: return "Received more data than the size of the image.";
    case IMAGE_MISSING_PACKETS: return "Image has missing packets.";
    case IMAGE_LEADER_BUFFER_SIZE_INCONSISTENT: return "Image leader is incomplete.";
    case IMAGE_TRAILER_BUFFER_SIZE_INCONSISTENT: return "Image trailer is incomplete.";
    case IMAGE_PACKETID_INCONSISTENT: return "Image has an inconsistent packet id.";
    case IMAGE_MISSING_LEADER: return "Image leader is missing.";
    case IMAGE_MISSING_TRAILER: return "Image trailer is missing.";
    case IMAGE_DATA_INCOMPLETE: return "Image data is incomplete.";
    case IMAGE_INFO_INCONSISTENT: return "Image info is corrupted.";
    case IMAGE_CHUNK_DATA_INVALID: return "Image chunk data is invalid.";
    case IMAGE_NO_SYSTEM_RESOURCES: return "Image cannot be processed due to lack of system resources.";
    }
    return nullptr;
}

ColorProcessingAlgorithm Image::GetColorProcessing() const
{
    // This is the algorithm recorded in this image's state, not the process-wide default. It is
    // NO_COLOR_PROCESSING until a producer sets something else.
    return m_state->colorProcessing;
}

void Image::Release()
{
    // The exchange lets only one caller obtain the lease, even when several threads release at
    // once. A second call, or a call on an image that owns its pixels, finds null and returns
    // without setting released, so GetData keeps working for owned pixels.
    auto* lease = m_state->lease.exchange(nullptr);
    if (lease == nullptr)
        return;
    // Set before the buffer goes back, so that a GetData call made after the return throws instead
    // of handing out memory the stream may be refilling. Pointers fetched before Release must no
    // longer be used.
    m_state->released.store(true);
    lease->Return();
    delete lease;
}

uint64_t Image::GetID() const
{
    return m_state->id;
}

uint64_t Image::GetStreamIndex() const
{
    return m_state->streamIndex;
}

const void* Image::GetData() const
{
    // Size, timing, status and the other descriptive getters make no such check and stay readable
    // after Release.
    if (m_state->released.load())
        CORVEX_THROW(CORVEX_ERR_INVALID_BUFFER, "The image has been released; its buffer belongs to the stream again.");
    return m_state->data;
}

void* Image::GetData()
{
    // as_const selects the const overload, which holds the released check. Without it this
    // function would call itself without end.
    return const_cast<void*>(std::as_const(*this).GetData());
}

void* Image::GetPrivateData() const
{
    return m_state->privateData;
}

float Image::GetDataAbsoluteMax() const
{
    // GetPixelFormatInfo throws for a format not in the table, so the data range of an empty image
    // raises an error, whereas GetBitsPerPixel and GetNumChannels return 0.
    const auto& info = internal::GetPixelFormatInfo(m_state->pixelFormat);
    if (info.intType == IntType_INT8)
        return 127.0f;
    // The largest value of the significant bits: 8 bits give 255, 12 bits give 4095. The shift is
    // done in 64 bits so that a 32-bit component does not overflow it.
    return static_cast<float>((uint64_t{1} << info.bitsPerComponent) - 1);
}

float Image::GetDataAbsoluteMin() const
{
    const auto& info = internal::GetPixelFormatInfo(m_state->pixelFormat);
    return info.intType == IntType_INT8 ? -128.0f : 0.0f;
}

size_t Image::GetBufferSize() const
{
    return m_state->bufferSize;
}

size_t Image::GetWidth() const
{
    return m_state->width;
}

size_t Image::GetHeight() const
{
    return m_state->height;
}

size_t Image::GetStride() const
{
    return m_state->stride;
}

size_t Image::GetBitsPerPixel() const
{
    // FindPixelFormat returns null for an unlisted format, which becomes 0 here. The value counts
    // storage bits over all channels, so three 8-bit channels give 24.
    const auto* info = internal::FindPixelFormat(m_state->pixelFormat);
    return info ? info->bitsPerPixel : 0;
}

size_t Image::GetNumChannels() const
{
    const auto* info = internal::FindPixelFormat(m_state->pixelFormat);
    return info ? info->channels : 0;
}

size_t Image::GetXOffset() const
{
    return m_state->offsetX;
}

size_t Image::GetYOffset() const
{
    return m_state->offsetY;
}

size_t Image::GetXPadding() const
{
    return m_state->paddingX;
}

size_t Image::GetYPadding() const
{
    return m_state->paddingY;
}

uint64_t Image::GetFrameID() const
{
    return m_state->frameID;
}

size_t Image::GetPayloadType() const
{
    return static_cast<size_t>(m_state->payloadType);
}

PayloadTypeInfoIDs Image::GetTLPayloadType() const
{
    return m_state->payloadType;
}

uint64_t Image::GetTLPixelFormat() const
{
    return m_state->tlPixelFormat;
}

PixelFormatNamespaceID Image::GetTLPixelFormatNamespace() const
{
    return m_state->tlPixelFormatNamespace;
}

GenICam::gcstring Image::GetPixelFormatName() const
{
    const auto* info = internal::FindPixelFormat(m_state->pixelFormat);
    if (info == nullptr)
        return "Unknown";
    // The table name is a string_view, so its length is passed along rather than relying on a
    // terminating zero.
    return GenICam::gcstring(info->name.data(), info->name.size());
}

PixelFormatEnums Image::GetPixelFormat() const
{
    return m_state->pixelFormat;
}

PixelFormatIntType Image::GetPixelFormatIntType() const
{
    const auto* info = internal::FindPixelFormat(m_state->pixelFormat);
    return info ? info->intType : IntType_UNKNOWN;
}

bool Image::IsIncomplete() const
{
    // Any status other than IMAGE_NO_ERROR counts, so a frame with IMAGE_CRC_CHECK_FAILED is
    // reported as incomplete too.
    return m_state->status != IMAGE_NO_ERROR;
}

size_t Image::GetValidPayloadSize() const
{
    return m_state->validPayloadSize;
}

uint64_t Image::GetChunkLayoutId() const
{
    return m_state->chunkLayoutId;
}

uint64_t Image::GetTimeStamp() const
{
    return m_state->timestamp;
}

bool Image::HasCRC() const
{
    // Goes together with CheckCRC, which always throws: a caller that asks here first never
    // reaches that exception.
    return false;
}

bool Image::CheckCRC() const
{
    CORVEX_THROW(CORVEX_ERR_NOT_AVAILABLE, "The image carries no CRC.");
}

size_t Image::GetImageSize() const
{
    return m_state->imageSize;
}

bool Image::IsInUse()
{
    // True only while a stream buffer is held; an image that owns its pixels has no lease and
    // reports false.
    return m_state->lease.load() != nullptr;
}

ImageStatus Image::GetImageStatus() const
{
    return m_state->status;
}

bool Image::IsCompressed() const
{
    return m_state->compressed;
}

// ---- Members provided by the image-processing part of the library ----

ImagePtr Image::Create()
{
    return ImagePtr(BasePtr<IImage>(new Image(nullptr)));
}
ImagePtr Image::Create(const ImagePtr image)
{
    // The pointer is dereferenced below, so an empty one has to be refused first.
    if (!image)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Cannot copy an empty image pointer.");
    return internal::files::CreateCopy(*image.get());
}
// Images made from user data copy it (see files::CreateFromData).
ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData)
{
    // The null last argument means no data size was stated. The overload below passes the address
    // of its own parameter instead, which is valid only during the call.
    return internal::files::CreateFromData(width, height, offsetX, offsetY, pixelFormat, pData, PAYLOAD_TYPE_IMAGE,
                                           nullptr);
}
ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize)
{
    return internal::files::CreateFromData(width, height, offsetX, offsetY, pixelFormat, pData, dataPayloadType,
                                           &dataSize);
}
ImagePtr Image::Load(const char* pFilename, ImageFileFormat format)
{
    return internal::files::LoadImage(pFilename, format);
}
ImagePtr Image::Load(const char* pFilename)
{
    return internal::files::LoadImage(pFilename, FROM_FILE_EXT);
}
void Image::Convert(ImagePtr destinationImage, PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) const
{
    // The destination is checked before the costly conversion, and written only after the
    // conversion has succeeded. A failed conversion therefore leaves it unchanged, and the
    // destination may be this very image because the result owns separate pixels.
    Image& destination = internal::CheckedDestination(destinationImage, "Convert");
    auto converted =
        internal::ConvertImage(*m_state, format, ResolveColorProcessing(colorAlgorithm), g_decompressionThreads.load());
    internal::WriteResult(destination, *converted);
}
ImagePtr Image::Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) const
{
    auto converted =
        internal::ConvertImage(*m_state, format, ResolveColorProcessing(colorAlgorithm), g_decompressionThreads.load());
    // The new state is moved into the image, so the pixels are not copied again.
    return ImagePtr(BasePtr<IImage>(new Image(std::move(converted))));
}
// ResetImage and DeepCopy: the image becomes one made the way Create makes it.
void Image::ReplaceWith(const ImagePtr& made)
{
    // WriteResult empties the state it is given, so made must be a fresh image that nobody else
    // uses. The cast is unchecked and relies on callers passing only images built by the files
    // helpers.
    internal::WriteResult(*this, static_cast<Image*>(made.get())->State());
}
void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat)
{
    // The replacement is built in full before this image is touched, so if building it throws, the
    // old content and any held buffer remain. The other ResetImage forms and DeepCopy work in the
    // same order.
    ReplaceWith(internal::files::CreateFromData(width, height, offsetX, offsetY, pixelFormat, nullptr,
                                                PAYLOAD_TYPE_IMAGE, nullptr));
}
void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData)
{
    ReplaceWith(internal::files::CreateFromData(width, height, offsetX, offsetY, pixelFormat, pData, PAYLOAD_TYPE_IMAGE,
                                                nullptr));
}
void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize)
{
    ReplaceWith(internal::files::CreateFromData(width, height, offsetX, offsetY, pixelFormat, pData, dataPayloadType,
                                                &dataSize));
}
void Image::DeepCopy(const ImagePtr pSrcImage)
{
    if (!pSrcImage)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Cannot copy from an empty image pointer.");
    ReplaceWith(internal::files::CreateCopy(*pSrcImage.get()));
}
void Image::Save(const char* pFilename, SIOption& option)
{
    // The static type of the option selects the matching SaveImage overload, so each option type
    // needs its own forwarding function here.
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, BMPOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, JPG2Option& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, JPEGOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, TIFFOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, PGMOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, PPMOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, PNGOption& option)
{
    internal::files::SaveImage(*this, pFilename, option);
}
void Image::Save(const char* pFilename, ImageFileFormat format)
{
    internal::files::SaveImage(*this, pFilename, format);
}
const ChunkData& Image::GetChunkData() const
{
    // The reference points into this image's state: it must not outlive the image, and its values
    // change when the content is replaced. The values were read at delivery, so Release does not
    // remove them.
    return m_state->chunkData;
}
void Image::CalculateStatistics(ImageStatistics& pStatistics)
{
    internal::StatisticsAccess::Calculate(*this, pStatistics);
}

}  // namespace Corvex
