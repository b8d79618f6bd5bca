#pragma once

/*
 * The host side of one data stream: its buffer pool, the buffer-handling
 * modes, GetNextImage, image events and the stream's transport-layer node map.
 *
 * Buffers: at Start the pool is allocated (or laid over user buffers) with
 * StreamBufferCountManual buffers, or in Auto mode
 * clamp(128 MiB / payload, 3, 16). A buffer is free, being filled by the
 * producer, ready (queued for the application) or out (held by an image).
 * When no buffer is free the handling mode decides:
 *   OldestFirst           the new frame is lost; images come oldest first
 *   OldestFirstOverwrite  the oldest ready buffer is overwritten; oldest first
 *   NewestOnly            only the newest frame is kept ready
 *   NewestFirst           the oldest ready buffer is overwritten; newest first
 * With image-event handlers registered, images go to the handlers (on the
 * producer's thread) instead of the ready queue; a handler that keeps the
 * ImagePtr keeps the buffer until the image is released.
 *
 * Images keep the pool alive, so an image may outlive Stop (and its stream).
 *
 * Chunk data: before an image reaches the application (GetNextImage or the
 * handlers), its chunks are attached to the device node map's chunk ports,
 * so the chunk features read the values of the image handed out last.
 */

#include "Corvex/Camera.h"
#include "Corvex/Image.h"
#include "events/HandlerRegistry.h"
#include "transport/HostNodeMap.h"
#include "transport/Transport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Corvex::acquisition
{

class StreamEngine final : public transport::IStreamSink, public std::enable_shared_from_this<StreamEngine>
{
public:
    static std::shared_ptr<StreamEngine> Create(transport::IDataStream& stream, uint64_t streamIndex);
    ~StreamEngine() override;

    // Allocates the pool for payloadSize and attaches to the producer.
    void Start(size_t payloadSize);
    // Detaches from the producer, drops ready buffers and wakes waiters.
    void Stop();
    bool IsStarted() const;

    // Blocks until an image is ready; timeoutMs of UINT64_MAX waits for ever.
    // whileWaiting, when given, runs between slices of the wait (Camera.h).
    ImagePtr GetNextImage(uint64_t timeoutMs, const WaitCheck* whileWaiting = nullptr);
    unsigned int GetNumImagesInUse() const;

    // User buffers (BUFFER_OWNERSHIP_USER): used by the next Start.
    void SetUserBuffers(std::vector<void*> buffers, size_t bufferSize);
    void SetUserBuffer(void* buffer, size_t totalSize);
    void SetUseUserBuffers(bool use);
    uint64_t GetUserBufferCount() const;
    uint64_t GetUserBufferSize() const;
    uint64_t GetUserBufferTotalSize() const;

    // The device node map that shows the chunk data of the images handed out;
    // the stream never keeps it alive.
    void SetChunkMap(std::weak_ptr<GenApi::NodeMap> map);

    internal::HandlerRegistry& ImageHandlers() { return *m_imageHandlers; }
    GenApi::INodeMap& NodeMap() { return m_nodeMap->Map(); }

    // IStreamSink
    transport::StreamBuffer* AcquireBuffer(size_t minimumSize) override;
    transport::StreamBuffer* AcquireFreeBuffer(size_t minimumSize) override;
    void Deliver(transport::StreamBuffer& buffer, const transport::FrameInfo& info) override;
    void FrameLost() override;
    void Failed(const std::string& reason) override;

private:
    transport::StreamBuffer* Acquire(size_t minimumSize, bool mayOverwrite);

    struct Slot
    {
        transport::StreamBuffer buffer;
        transport::FrameInfo info;
        enum State
        {
            Free,
            Filling,
            Ready,
            Out
        } state = Free;
    };
    struct Pool
    {
        std::vector<std::unique_ptr<std::byte[]>> memory;  // empty for user buffers
        std::vector<Slot> slots;
        uint64_t generation = 0;
    };
    class Lease;

    StreamEngine(transport::IDataStream& stream, uint64_t streamIndex);
    void BuildNodeMap();
    size_t BufferCountNoLock(size_t payloadSize) const;
    // GetNextImage's part under m_mutex.
    ImagePtr TakeNextImage(std::unique_lock<std::mutex>& lock, uint64_t timeoutMs, const WaitCheck* whileWaiting);
    // The timeout's error: when the application holds every buffer, no image
    // can come until it releases some, and the message says so.
    [[noreturn]] void FailTimeoutNoLock(uint64_t timeoutMs) const;
    ImagePtr MakeImage(const std::shared_ptr<Pool>& pool, Slot& slot);
    void Return(const std::shared_ptr<Pool>& pool, Slot& slot) noexcept;
    // Runs without m_mutex: node callbacks of the chunk features fire.
    // Also keeps the chunk values in the image (GetChunkData).
    void ShowChunks(GenApi::NodeMap& map, IImage& image) noexcept;

    transport::IDataStream& m_stream;
    const uint64_t m_streamIndex;
    std::shared_ptr<internal::HandlerRegistry> m_imageHandlers;
    std::unique_ptr<transport::HostNodeMap> m_nodeMap;

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::shared_ptr<Pool> m_pool;
    std::deque<Slot*> m_free;
    std::deque<Slot*> m_output;
    bool m_started = false;
    uint64_t m_generation = 0;
    std::atomic<unsigned> m_inUse{0};
    std::weak_ptr<GenApi::NodeMap> m_chunkMap;
    std::string m_failure;  // why the producer can deliver no more frames

    // Transport-layer settings and statistics.
    int64_t m_countMode = 1;  // 0 Manual, 1 Auto
    int64_t m_countManual = 10;
    int64_t m_handlingMode = 0;
    bool m_useUserBuffers = false;
    std::vector<void*> m_userBuffers;
    size_t m_userBufferSize = 0;
    int64_t m_announced = 0;
    int64_t m_started_ = 0;
    int64_t m_delivered = 0;
    int64_t m_received = 0;
    int64_t m_incomplete = 0;
    int64_t m_lost = 0;
    int64_t m_dropped = 0;
    bool m_resendEnable = true;
    bool m_crcCheck = false;
    int64_t m_resendTimeout = 2;
    int64_t m_resendMax = 25;
};

}  // namespace Corvex::acquisition
