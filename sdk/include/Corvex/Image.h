#pragma once

/*
 * Images: the unit of pixel data delivered by camera streams, produced by
 * conversions or created from user data. IImage is the interface, Image its
 * implementation; images are only handed out through ImagePtr.
 */

#include "Corvex/BasePtr.h"
#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/ImageFileOptions.h"
#include "Corvex/GenICam/GCString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Corvex
{

class IImage;
class Image;
class ChunkData;
class ImageStatistics;
struct SIOption;
struct BMPOption;
struct JPG2Option;
struct JPEGOption;
struct PGMOption;
struct PPMOption;
struct PNGOption;

/*
 * Counted reference to an image. Copies share the image; the image (and the
 * stream buffer it may hold) goes away with the last reference.
 */
class ImagePtr : public BasePtr<IImage>
{
public:
    ImagePtr() noexcept = default;
    // Only 0 is accepted: it gives an empty pointer.
    ImagePtr(int value);
    ImagePtr(long value);
    ImagePtr(std::nullptr_t) noexcept {}
    ImagePtr(const ImagePtr& other) noexcept = default;
    ImagePtr(ImagePtr&& other) noexcept = default;
    ImagePtr(const BasePtr<IImage>& other) noexcept : BasePtr<IImage>(other) {}
    ImagePtr(BasePtr<IImage>&& other) noexcept : BasePtr<IImage>(std::move(other)) {}
    ImagePtr& operator=(const ImagePtr& other) noexcept = default;
    ImagePtr& operator=(ImagePtr&& other) noexcept = default;
    ImagePtr& operator=(std::nullptr_t) noexcept
    {
        BasePtr<IImage>::operator=(nullptr);
        return *this;
    }
    ~ImagePtr() override = default;
};

/*
 * An image: geometry, pixel format, the pixel buffer and what the stream
 * reported about the frame. The members that convert, save, copy or
 * compute statistics belong to the image-processing part of the library.
 */
class IImage
{
public:
    virtual ~IImage() = default;

    virtual ColorProcessingAlgorithm GetColorProcessing() const = 0;
    virtual void Convert(ImagePtr destinationImage, PixelFormatEnums format,
                         ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;
    virtual ImagePtr Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat) = 0;
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                            void* pData) = 0;
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                            void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) = 0;

    // Hands a stream buffer back to its stream; a no-op for other images.
    virtual void Release() = 0;
    // Identifier of the stream buffer (0 for images not from a stream).
    virtual uint64_t GetID() const = 0;
    virtual uint64_t GetStreamIndex() const = 0;
    virtual const void* GetData() const = 0;
    virtual void* GetData() = 0;
    virtual void* GetPrivateData() const = 0;
    // Largest and smallest value a pixel component can take in this format.
    virtual float GetDataAbsoluteMax() const = 0;
    virtual float GetDataAbsoluteMin() const = 0;
    virtual size_t GetBufferSize() const = 0;
    virtual void DeepCopy(const ImagePtr pSrcImage) = 0;
    virtual size_t GetWidth() const = 0;
    virtual size_t GetHeight() const = 0;
    // Bytes from the start of one row to the next.
    virtual size_t GetStride() const = 0;
    virtual size_t GetBitsPerPixel() const = 0;
    virtual size_t GetNumChannels() const = 0;
    virtual size_t GetXOffset() const = 0;
    virtual size_t GetYOffset() const = 0;
    virtual size_t GetXPadding() const = 0;
    virtual size_t GetYPadding() const = 0;
    virtual uint64_t GetFrameID() const = 0;
    virtual size_t GetPayloadType() const = 0;
    virtual PayloadTypeInfoIDs GetTLPayloadType() const = 0;
    // The pixel format code as the transport reported it (PFNC for our devices).
    virtual uint64_t GetTLPixelFormat() const = 0;
    virtual PixelFormatNamespaceID GetTLPixelFormatNamespace() const = 0;
    virtual GenICam::gcstring GetPixelFormatName() const = 0;
    virtual PixelFormatEnums GetPixelFormat() const = 0;
    virtual PixelFormatIntType GetPixelFormatIntType() const = 0;
    virtual bool IsIncomplete() const = 0;
    virtual size_t GetValidPayloadSize() const = 0;
    virtual uint64_t GetChunkLayoutId() const = 0;
    // Device timestamp of the frame, in nanoseconds.
    virtual uint64_t GetTimeStamp() const = 0;

    virtual void Save(const char* pFilename, SIOption& option) = 0;
    virtual void Save(const char* pFilename, BMPOption& pOption) = 0;
    virtual void Save(const char* pFilename, JPG2Option& pOption) = 0;
    virtual void Save(const char* pFilename, JPEGOption& pOption) = 0;
    virtual void Save(const char* pFilename, TIFFOption& pOption) = 0;
    virtual void Save(const char* pFilename, PGMOption& pOption) = 0;
    virtual void Save(const char* pFilename, PPMOption& pOption) = 0;
    virtual void Save(const char* pFilename, PNGOption& pOption) = 0;
    virtual void Save(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT) = 0;

    virtual const ChunkData& GetChunkData() const = 0;
    virtual void CalculateStatistics(ImageStatistics& pStatistics) = 0;
    virtual bool HasCRC() const = 0;
    virtual bool CheckCRC() const = 0;
    // Bytes of pixel data (without chunk data or padding after the last row).
    virtual size_t GetImageSize() const = 0;
    // Whether the image still holds a stream buffer.
    virtual bool IsInUse() = 0;
    virtual ImageStatus GetImageStatus() const = 0;
    virtual bool IsCompressed() const = 0;

    static ColorProcessingAlgorithm GetDefaultColorProcessing();
    static void SetDefaultColorProcessing(ColorProcessingAlgorithm defaultMethod);

protected:
    IImage() = default;
    IImage(const IImage&) = default;
    IImage& operator=(const IImage&) = default;
};

namespace internal
{
struct ImageState;
}

class Image : public IImage
{
public:
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static ImagePtr Create();
    static ImagePtr Create(const ImagePtr image);
    static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void* pData);
    static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                           void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize);
    static ImagePtr Load(const char* pFilename, ImageFileFormat format);
    static ImagePtr Load(const char* pFilename);
    static const char* GetImageStatusDescription(ImageStatus status);
    static ColorProcessingAlgorithm GetDefaultColorProcessing();
    static void SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm);
    static unsigned int GetNumDecompressionThreads();
    static void SetNumDecompressionThreads(unsigned int numThreads);

    ColorProcessingAlgorithm GetColorProcessing() const override;
    void Convert(ImagePtr destinationImage, PixelFormatEnums format,
                 ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const override;
    ImagePtr Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat) override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                    void* pData) override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                    void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) override;
    void Release() override;
    uint64_t GetID() const override;
    uint64_t GetStreamIndex() const override;
    const void* GetData() const override;
    void* GetData() override;
    void* GetPrivateData() const override;
    float GetDataAbsoluteMax() const override;
    float GetDataAbsoluteMin() const override;
    size_t GetBufferSize() const override;
    void DeepCopy(const ImagePtr pSrcImage) override;
    size_t GetWidth() const override;
    size_t GetHeight() const override;
    size_t GetStride() const override;
    size_t GetBitsPerPixel() const override;
    size_t GetNumChannels() const override;
    size_t GetXOffset() const override;
    size_t GetYOffset() const override;
    size_t GetXPadding() const override;
    size_t GetYPadding() const override;
    uint64_t GetFrameID() const override;
    size_t GetPayloadType() const override;
    PayloadTypeInfoIDs GetTLPayloadType() const override;
    uint64_t GetTLPixelFormat() const override;
    PixelFormatNamespaceID GetTLPixelFormatNamespace() const override;
    GenICam::gcstring GetPixelFormatName() const override;
    PixelFormatEnums GetPixelFormat() const override;
    PixelFormatIntType GetPixelFormatIntType() const override;
    bool IsIncomplete() const override;
    size_t GetValidPayloadSize() const override;
    uint64_t GetChunkLayoutId() const override;
    uint64_t GetTimeStamp() const override;
    void Save(const char* pFilename, SIOption& option) override;
    void Save(const char* pFilename, BMPOption& pOption) override;
    void Save(const char* pFilename, JPG2Option& pOption) override;
    void Save(const char* pFilename, JPEGOption& pOption) override;
    void Save(const char* pFilename, TIFFOption& pOption) override;
    void Save(const char* pFilename, PGMOption& pOption) override;
    void Save(const char* pFilename, PPMOption& pOption) override;
    void Save(const char* pFilename, PNGOption& pOption) override;
    void Save(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT) override;
    const ChunkData& GetChunkData() const override;
    void CalculateStatistics(ImageStatistics& pStatistics) override;
    bool HasCRC() const override;
    bool CheckCRC() const override;
    size_t GetImageSize() const override;
    bool IsInUse() override;
    ImageStatus GetImageStatus() const override;
    bool IsCompressed() const override;

    // For the library's own producers (streams, converters): the state is
    // filled in by the producer before the image is handed out.
    explicit Image(std::unique_ptr<internal::ImageState> state);
    internal::ImageState& State() noexcept { return *m_state; }
    const internal::ImageState& State() const noexcept { return *m_state; }

private:
    void ReplaceWith(const ImagePtr& made);

    std::unique_ptr<internal::ImageState> m_state;
};

}  // namespace Corvex
