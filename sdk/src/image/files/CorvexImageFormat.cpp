/*
 * The library's own image file (.cvxi): an image exactly as it is held, in
 * any pixel format (packed and Bayer included), with its geometry and frame
 * attributes and the whole buffer (pixels, row padding and trailing chunk
 * bytes), so loading gives back what was saved. All numbers little-endian.
 *
 *  offset size  field
 *     0    4    magic "CVXI"
 *     4    4    version (1)
 *     8    4    header size in bytes (136 for version 1); the data follows it
 *    12    4    pixel format (PixelFormatEnums value)
 *    16    8    width            24  8  height
 *    32    8    offset X         40  8  offset Y
 *    48    8    padding X (bytes after each row)
 *    56    8    padding Y (bytes after the last row)
 *    64    8    transport-layer pixel format code
 *    72    4    pixel format namespace   76  4  payload type
 *    80    8    frame ID         88  8  timestamp (ns)
 *    96    8    chunk layout ID
 *   104    4    image status (signed)
 *   108    4    CRC-32 (zlib polynomial) of the data
 *   112    8    image size (pixel bytes)
 *   120    8    valid payload size
 *   128    8    data size N
 *   136    N    data
 *
 * An image list file (.cvxl content, written by ImageList::Save) is
 *
 *     0    4    magic "CVXL"
 *     4    4    version (1)
 *     8    4    number of images
 *    12    4    zero
 *    16         per image: 8-byte record size, then one image record as above.
 */

#include "Internal.h"
#include "image/ImageState.h"
#include "image/files/Codecs.h"

#include <zlib.h>

#include <cstring>

namespace Corvex::internal::files
{
namespace
{

constexpr const char* kName = "Corvex image";
constexpr uint32_t kVersion = 1;
// The last field ends at 128 + 8 = 136. AppendImageRecord and ReadImageRecord spell out the
// offsets by hand, so both must change together with this value.
constexpr size_t kHeaderSize = 136;
constexpr size_t kListHeaderSize = 16;

// zlib takes the length as uInt, which can be narrower than size_t, so large buffers go through in
// pieces of at most 2^30 bytes with the running value carried along. Empty data gives zlib's
// initial value.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        const auto chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// Writes the lowest byte first whatever the host's byte order: 136 in 4 bytes gives 0x88, 0, 0, 0.
// Higher bits that do not fit are dropped, and bytes must not exceed 8.
void Put(uint8_t* at, uint64_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The reverse of Put. The byte is widened to 64 bits before the shift, since shifting a promoted
// int by 32 or more is undefined.
uint64_t Get(const uint8_t* at, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= uint64_t{at[i]} << (8 * i);
    return value;
}

// Appends to whatever out already holds, which lets the list encoder call it repeatedly. The
// checks come before the resize, so an image that fails them leaves out unchanged.
void AppendImageRecord(Bytes& out, const IImage& image)
{
    const auto& info = GetPixelFormatInfo(image.GetPixelFormat());
    const auto* data = static_cast<const uint8_t*>(image.GetData());
    const size_t dataSize = image.GetBufferSize();
    const size_t rowBytes = RowBytes(info, image.GetWidth());
    // The file has no stride field. The reader rebuilds the stride from row bytes plus X padding,
    // so the size check here uses the same sum and not the image's own stride.
    const size_t stride = rowBytes + image.GetXPadding();
    if (data == nullptr || image.GetWidth() == 0 || image.GetHeight() == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "The image holds no pixels to save.");
    if (dataSize < stride * (image.GetHeight() - 1) + rowBytes)
        Fail(CORVEX_ERR_INVALID_BUFFER, "The image's buffer is smaller than its geometry needs.");

    const size_t start = out.size();
    TranslateStdErrors([&] { out.resize(start + kHeaderSize + dataSize); });
    // Taken after the resize, which may move the buffer.
    uint8_t* h = out.data() + start;
    std::memcpy(h, "CVXI", 4);
    Put(h + 4, kVersion, 4);
    Put(h + 8, kHeaderSize, 4);
    Put(h + 12, static_cast<uint32_t>(image.GetPixelFormat()), 4);
    Put(h + 16, image.GetWidth(), 8);
    Put(h + 24, image.GetHeight(), 8);
    Put(h + 32, image.GetXOffset(), 8);
    Put(h + 40, image.GetYOffset(), 8);
    Put(h + 48, image.GetXPadding(), 8);
    Put(h + 56, image.GetYPadding(), 8);
    Put(h + 64, image.GetTLPixelFormat(), 8);
    Put(h + 72, static_cast<uint32_t>(image.GetTLPixelFormatNamespace()), 4);
    Put(h + 76, static_cast<uint32_t>(image.GetTLPayloadType()), 4);
    Put(h + 80, image.GetFrameID(), 8);
    Put(h + 88, image.GetTimeStamp(), 8);
    Put(h + 96, image.GetChunkLayoutId(), 8);
    // A negative status is stored as its 32-bit pattern: -1 becomes 0xFFFFFFFF, and the reader
    // restores it through int32_t.
    Put(h + 104, static_cast<uint32_t>(image.GetImageStatus()), 4);
    Put(h + 108, Crc32(data, dataSize), 4);
    Put(h + 112, image.GetImageSize(), 8);
    Put(h + 120, image.GetValidPayloadSize(), 8);
    Put(h + 128, dataSize, 8);
    std::memcpy(h + kHeaderSize, data, dataSize);
}

ImagePtr ReadImageRecord(ByteView record)
{
    // Twelve bytes cover the signature, version and header size, so a short record of another
    // version still gets the version message.
    if (record.size() < 12 || std::memcmp(record.data(), "CVXI", 4) != 0)
        Corrupt(kName, "it does not start with the CVXI signature.");
    const uint8_t* h = record.data();
    const uint64_t version = Get(h + 4, 4);
    const uint64_t headerSize = Get(h + 8, 4);
    if (version != kVersion)
        Corrupt(kName, "version " + std::to_string(version) + " is not known to this library (it reads 1).");
    if (headerSize != kHeaderSize || record.size() < kHeaderSize)
        Corrupt(kName, "the header is truncated.");
    const uint64_t dataSize = Get(h + 128, 8);
    // The record holds at least 136 bytes by now, so the subtraction cannot wrap.
    if (dataSize != record.size() - kHeaderSize)
        Corrupt(kName, "the data size does not match the file size (truncated or extended file).");
    const auto format = static_cast<PixelFormatEnums>(Get(h + 12, 4));
    const PixelFormatInfo* info = FindPixelFormat(format);
    if (info == nullptr)
        Corrupt(kName, "the pixel format " + std::to_string(static_cast<int>(format)) + " is unknown.");
    const uint64_t width = Get(h + 16, 8), height = Get(h + 24, 8), paddingX = Get(h + 48, 8);
    // Passing 1 byte per pixel bounds the pixel count and rules out zero sizes, which the division
    // and height - 1 below rely on. The stride test then bounds the bytes with the format's real
    // row size.
    CheckDecodedSize(kName, width, height, 1);
    if (paddingX > kMaxDecodedBytes)
        Corrupt(kName, "the row padding is out of range.");
    const size_t rowBytes = RowBytes(*info, width);
    const size_t stride = rowBytes + paddingX;
    // The division comes first and holds stride * height to 2^30, so the product after it cannot
    // overflow. Mono8 at width 6, padding 2 and height 4 needs 8 * 3 + 6 = 30 bytes; 29 are
    // refused.
    if (stride > kMaxDecodedBytes / height || dataSize < stride * (height - 1) + rowBytes)
        Corrupt(kName, "the data is smaller than the image geometry needs.");
    const uint64_t imageSize = Get(h + 112, 8), validPayloadSize = Get(h + 120, 8);
    if (imageSize > dataSize || validPayloadSize > dataSize)
        Corrupt(kName, "the recorded sizes exceed the data.");
    const uint8_t* data = h + kHeaderSize;
    if (Crc32(data, dataSize) != Get(h + 108, 4))
        Corrupt(kName, "the data does not match its checksum (the file is damaged).");

    // The record has no field for the ID, stream index, colour processing or chunkData, so a
    // loaded image keeps ImageState's defaults for them.
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->offsetX = Get(h + 32, 8);
    state->offsetY = Get(h + 40, 8);
    state->paddingX = paddingX;
    state->paddingY = Get(h + 56, 8);
    state->stride = stride;
    state->pixelFormat = format;
    state->tlPixelFormat = Get(h + 64, 8);
    state->tlPixelFormatNamespace = static_cast<PixelFormatNamespaceID>(Get(h + 72, 4));
    state->payloadType = static_cast<PayloadTypeInfoIDs>(Get(h + 76, 4));
    state->frameID = Get(h + 80, 8);
    state->timestamp = Get(h + 88, 8);
    state->chunkLayoutId = Get(h + 96, 8);
    state->status = static_cast<ImageStatus>(static_cast<int32_t>(Get(h + 104, 4)));
    state->imageSize = imageSize;
    state->validPayloadSize = validPayloadSize;
    state->bufferSize = dataSize;
    // Left uninitialised because the copy below fills all of it.
    state->ownedData = TranslateStdErrors([&] { return std::make_unique_for_overwrite<std::byte[]>(dataSize); });
    std::memcpy(state->ownedData.get(), data, dataSize);
    state->data = state->ownedData.get();
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

}  // namespace

Bytes EncodeCorvexImage(const IImage& image)
{
    Bytes out;
    AppendImageRecord(out, image);
    return out;
}

ImagePtr DecodeCorvexImage(ByteView file)
{
    return ReadImageRecord(file);
}

Bytes EncodeCorvexImageList(std::span<const ImagePtr> images)
{
    // The count field has 4 bytes, and Put would silently cut a larger number.
    if (images.size() > UINT32_MAX)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "Too many images for one list file.");
    Bytes out(kListHeaderSize);
    std::memcpy(out.data(), "CVXL", 4);
    Put(out.data() + 4, kVersion, 4);
    Put(out.data() + 8, images.size(), 4);
    for (const ImagePtr& image : images)
    {
        // Kept as an index because out may move while it grows. The size slot is reserved now and
        // filled once the record's length is known: an image with 100 data bytes records 236, and
        // a list of just that image ends at 16 + 8 + 236 = 260.
        const size_t at = out.size();
        out.resize(at + 8);
        AppendImageRecord(out, *image.get());
        Put(out.data() + at, out.size() - at - 8, 8);
    }
    return out;
}

// Walks the records by their stored sizes and returns all the images or throws; one damaged record
// discards those already read. A count of zero gives an empty vector.
std::vector<ImagePtr> DecodeCorvexImageList(ByteView file)
{
    constexpr const char* kListName = "Corvex image list";
    if (file.size() < kListHeaderSize || std::memcmp(file.data(), "CVXL", 4) != 0)
        Corrupt(kListName, "it does not start with the CVXL signature.");
    if (Get(file.data() + 4, 4) != kVersion)
        Corrupt(kListName,
                "version " + std::to_string(Get(file.data() + 4, 4)) + " is not known (this library reads 1).");
    const uint64_t count = Get(file.data() + 8, 4);
    std::vector<ImagePtr> images;
    size_t at = kListHeaderSize;
    for (uint64_t i = 0; i < count; ++i)
    {
        // The position is at most the file size here, so subtracting cannot wrap, whereas adding a
        // size read from the file to it could.
        if (file.size() - at < 8)
            Corrupt(kListName, "the file ends before image " + std::to_string(i) + ".");
        const uint64_t size = Get(file.data() + at, 8);
        at += 8;
        if (size > file.size() - at)
            Corrupt(kListName, "image " + std::to_string(i) + " is truncated.");
        images.push_back(ReadImageRecord(file.subspan(at, size)));
        at += size;
    }
    if (at != file.size())
        Corrupt(kListName, "there are bytes after the last image.");
    return images;
}

}  // namespace Corvex::internal::files
