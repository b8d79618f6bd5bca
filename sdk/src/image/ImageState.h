#pragma once

// What an Image knows about itself; filled in by whoever produces the image.

#include "Corvex/ChunkData.h"
#include "Corvex/Image.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Corvex::internal
{

// Gives a stream buffer back to its stream. Called at most once, from any
// thread, never while the image's own lock is held.
struct BufferLease
{
    virtual ~BufferLease() = default;
    virtual void Return() noexcept = 0;
};

// The frame an image shows: its identity in the stream, its timing and status,
// and its chunk values. An image made from another (a conversion, a decoded
// payload) keeps these.
struct FrameOrigin
{
    uint64_t id = 0;
    uint64_t streamIndex = 0;
    uint64_t frameID = 0;
    uint64_t timestamp = 0;
    uint64_t chunkLayoutId = 0;
    ImageStatus status = IMAGE_NO_ERROR;
    // The frame's chunk values, read when the image was delivered.
    ChunkData chunkData;
};

// Everything about an image but its pixels and who owns them; copied whole
// when an image takes over another's content.
struct ImageDescription : FrameOrigin
{
    size_t width = 0;
    size_t height = 0;
    size_t offsetX = 0;
    size_t offsetY = 0;
    size_t paddingX = 0;  // bytes after each row
    size_t paddingY = 0;  // bytes after the last row
    size_t stride = 0;
    PixelFormatEnums pixelFormat = UNKNOWN_PIXELFORMAT;
    uint64_t tlPixelFormat = 0;
    PixelFormatNamespaceID tlPixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_UNKNOWN;
    PayloadTypeInfoIDs payloadType = PAYLOAD_TYPE_UNKNOWN;
    size_t bufferSize = 0;
    size_t imageSize = 0;
    size_t validPayloadSize = 0;
    bool compressed = false;
    ColorProcessingAlgorithm colorProcessing = NO_COLOR_PROCESSING;
    void* privateData = nullptr;
};

// The description plus the pixels: owned, or borrowed from a stream buffer
// that the image holds until it is released.
struct ImageState : ImageDescription
{
    std::byte* data = nullptr;
    // Set when the image owns its pixels rather than borrowing a buffer.
    std::unique_ptr<std::byte[]> ownedData;
    // Set while the image holds a stream buffer; taken (atomically) by Release.
    std::atomic<BufferLease*> lease{nullptr};
    // Set once a stream image has handed its buffer back: its pixels are gone.
    std::atomic<bool> released{false};
};

}  // namespace Corvex::internal
