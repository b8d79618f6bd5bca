// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "acquisition/StreamEngine.h"

#include "Internal.h"
#include "Corvex/ImageList.h"
#include "acquisition/ChunkTrailer.h"
#include "image/ImageState.h"
#include "image/PixelFormatTable.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace Corvex::acquisition
{

using internal::Fail;
using transport::Access;
using transport::FeatureOptions;
using transport::IntLimits;

// Gives a buffer back to the pool it came from, whichever thread drops the image.
class StreamEngine::Lease final : public internal::BufferLease
{
public:
    // Holding the engine and the pool keeps m_slot valid: it refers into pool->slots, which must
    // outlive a Stop() or a restart for as long as the image exists.
    Lease(std::shared_ptr<StreamEngine> engine, std::shared_ptr<Pool> pool, Slot& slot)
        : m_engine(std::move(engine)), m_pool(std::move(pool)), m_slot(slot)
    {
    }
    // Passes the pool along with the slot so that the engine can tell a buffer of the current run
    // from one of an earlier run.
    void Return() noexcept override { m_engine->Return(m_pool, m_slot); }

private:
    std::shared_ptr<StreamEngine> m_engine;
    std::shared_ptr<Pool> m_pool;
    Slot& m_slot;
};

std::shared_ptr<StreamEngine> StreamEngine::Create(transport::IDataStream& stream, uint64_t streamIndex)
{
    // The engine must be owned by a shared_ptr from the start, because MakeImage calls
    // shared_from_this() for each lease.
    auto engine = std::shared_ptr<StreamEngine>(new StreamEngine(stream, streamIndex));
    engine->BuildNodeMap();
    return engine;
}

StreamEngine::StreamEngine(transport::IDataStream& stream, uint64_t streamIndex)
    : m_stream(stream), m_streamIndex(streamIndex), m_imageHandlers(internal::HandlerRegistry::Create())
{
}

StreamEngine::~StreamEngine() = default;

// The getters and setters registered here capture a raw this and run later, on whichever thread
// reads or writes a feature. That is why each access to changing engine state takes m_mutex by
// itself.
void StreamEngine::BuildNodeMap()
{
    auto r = std::make_unique<transport::RegisterMap>("TLStream", 0x1000, [this] {
        std::lock_guard lock(m_mutex);
        return m_started;
    });
    // Wraps a getter so that it runs under m_mutex. The mutex is not recursive, so fn must not
    // call an engine method that locks again; inside it only the NoLock variants may be used.
    auto locked = [this](auto fn) {
        return [this, fn] {
            std::lock_guard lock(m_mutex);
            return fn();
        };
    };
    // Takes a pointer to member, so one helper serves all the int64_t fields; the returned getter
    // copies it and reads the field's current value at each call.
    auto counter = [&](int64_t StreamEngine::*field) { return locked([this, field] { return this->*field; }); };
    const FeatureOptions ro{.access = Access::RO};
    const FeatureOptions expertRo{.access = Access::RO, .visibility = "Expert"};
    // Read once here; the getters below keep copies and do not ask the stream again.
    const std::string id = m_stream.GetId();
    const auto type = static_cast<int64_t>(m_stream.GetType());
    r->Category("Root", {"StreamInformation", "BufferHandlingControl", "StreamDiagnostics"});
    r->Category("StreamInformation", {"StreamID", "StreamType", "StreamMode", "StreamIsGrabbing",
                                      "StreamBufferAlignment", "StreamChunkCountMaximum"});
    r->String("StreamID", ro, 64, [id] { return id; });
    r->Enumeration(
        "StreamType", ro,
        {{"GigEVision", 0}, {"CameraLink", 1}, {"CameraLinkHS", 2}, {"CoaXPress", 3}, {"USB3Vision", 4}, {"Custom", 5}},
        [type] { return type; });
    r->Enumeration("StreamMode", ro, {{"Socket", 0}, {"LWF", 1}, {"MVA", 2}}, [] { return int64_t{0}; });
    r->Boolean("StreamIsGrabbing", ro, locked([this] { return m_started; }));
    // What the buffer settings' <pIsLocked> reads: they are fixed while the stream runs.
    r->Integer("TLParamsLocked", FeatureOptions{.access = Access::RO, .visibility = "Invisible"},
               locked([this] { return int64_t{m_started ? 1 : 0}; }));
    r->Integer("StreamBufferAlignment", expertRo, [] { return int64_t{64}; });
    r->Integer("StreamChunkCountMaximum", expertRo, [] { return int64_t{16}; });

    r->Category("BufferHandlingControl",
                {"StreamBufferCountMode", "StreamBufferCountManual", "StreamBufferCountResult", "StreamBufferCountMax",
                 "StreamAnnounceBufferMinimum", "StreamAnnouncedBufferCount", "StreamBufferHandlingMode",
                 "StreamInputBufferCount", "StreamOutputBufferCount", "StreamBlockTransferSize", "StreamCRCCheckEnable",
                 "StreamPacketResendEnable", "StreamPacketResendTimeout", "StreamPacketResendMaxRequests",
                 "GevPacketResendMode", "GevMaximumNumberResendRequests", "GevPacketResendTimeout"});
    // Start() reads the mode and the manual count when it sizes the pool, so a change counts from
    // the next start.
    r->Enumeration("StreamBufferCountMode", FeatureOptions{.lockable = true}, {{"Manual", 0}, {"Auto", 1}},
                   counter(&StreamEngine::m_countMode), [this](int64_t v) {
                       std::lock_guard lock(m_mutex);
                       m_countMode = v;
                   });
    r->Integer(
        "StreamBufferCountManual", FeatureOptions{.lockable = true}, counter(&StreamEngine::m_countManual),
        [this](int64_t v) {
            // Checked here as well as declared in the limits below, so the setter itself refuses 0
            // or 1001 before the field is touched.
            if (v < 1 || v > 1000)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "StreamBufferCountManual takes 1 to 1000.");
            std::lock_guard lock(m_mutex);
            m_countManual = v;
        },
        IntLimits{.min = [] { return int64_t{1}; }, .max = [] { return int64_t{1000}; }});
    // With a pool this is its real size; without one it is a forecast of what Start() would
    // allocate for the current payload size. GetPayloadSize() runs under m_mutex here, so it must
    // not call back into the engine.
    r->Integer("StreamBufferCountResult", ro, locked([this] {
                   return m_pool ? static_cast<int64_t>(m_pool->slots.size())
                                 : static_cast<int64_t>(BufferCountNoLock(m_stream.GetPayloadSize()));
               }));
    r->Integer("StreamBufferCountMax", ro, [] { return int64_t{1000}; });
    r->Integer("StreamAnnounceBufferMinimum", ro, [] { return int64_t{1}; });
    r->Integer("StreamAnnouncedBufferCount", ro, counter(&StreamEngine::m_announced));
    // Unlike the count settings this one is not lockable. Acquire, Deliver and TakeNextImage read
    // the value for each frame, so a change while streaming acts on the next one. The numbers
    // matter there: 0 never overwrites, 2 empties the queue on delivery, 3 takes from the back.
    r->Enumeration("StreamBufferHandlingMode", FeatureOptions{},
                   {{"OldestFirst", 0}, {"OldestFirstOverwrite", 1}, {"NewestOnly", 2}, {"NewestFirst", 3}},
                   counter(&StreamEngine::m_handlingMode), [this](int64_t v) {
                       std::lock_guard lock(m_mutex);
                       m_handlingMode = v;
                   });
    r->Integer("StreamInputBufferCount", ro, locked([this] { return static_cast<int64_t>(m_free.size()); }));
    r->Integer("StreamOutputBufferCount", ro, locked([this] { return static_cast<int64_t>(m_output.size()); }));
    r->Integer("StreamBlockTransferSize", expertRo, [] { return int64_t{1 << 20}; });
    r->Boolean("StreamCRCCheckEnable", FeatureOptions{.visibility = "Expert"}, locked([this] { return m_crcCheck; }),
               [this](bool v) {
                   std::lock_guard lock(m_mutex);
                   m_crcCheck = v;
               });
    // One setter and one field serve both feature names, so a value written through either is read
    // back through the other.
    auto resendEnable = [this](bool v) {
        std::lock_guard lock(m_mutex);
        m_resendEnable = v;
    };
    r->Boolean("StreamPacketResendEnable", FeatureOptions{.visibility = "Expert"},
               locked([this] { return m_resendEnable; }), resendEnable);
    r->Boolean("GevPacketResendMode", FeatureOptions{.visibility = "Expert"}, locked([this] { return m_resendEnable; }),
               resendEnable);
    // The timeout and the request count are likewise shared by two names each.
    auto resendTimeout = [this](int64_t v) {
        if (v < 0)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "The resend timeout cannot be negative.");
        std::lock_guard lock(m_mutex);
        m_resendTimeout = v;
    };
    auto resendMax = [this](int64_t v) {
        if (v < 0)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "The resend request count cannot be negative.");
        std::lock_guard lock(m_mutex);
        m_resendMax = v;
    };
    r->Integer("StreamPacketResendTimeout", FeatureOptions{.visibility = "Expert", .unit = "ms"},
               counter(&StreamEngine::m_resendTimeout), resendTimeout);
    r->Integer("GevPacketResendTimeout", FeatureOptions{.visibility = "Expert", .unit = "ms"},
               counter(&StreamEngine::m_resendTimeout), resendTimeout);
    r->Integer("StreamPacketResendMaxRequests", FeatureOptions{.visibility = "Expert"},
               counter(&StreamEngine::m_resendMax), resendMax);
    r->Integer("GevMaximumNumberResendRequests", FeatureOptions{.visibility = "Expert"},
               counter(&StreamEngine::m_resendMax), resendMax);

    r->Category("StreamDiagnostics",
                {"StreamStartedFrameCount", "StreamDeliveredFrameCount", "StreamReceivedFrameCount",
                 "StreamIncompleteFrameCount", "StreamLostFrameCount", "StreamDroppedFrameCount",
                 "StreamFailedBufferCount", "StreamReceivedPacketCount", "StreamMissedPacketCount",
                 "StreamPacketResendRequestCount", "StreamPacketResendRequestSuccessCount",
                 "StreamPacketResendRequestedPacketCount", "StreamPacketResendReceivedPacketCount",
                 "GevTotalPacketCount", "GevFailedPacketCount", "GevResendPacketCount", "GevResendRequestCount"});
    r->Integer("StreamStartedFrameCount", ro, counter(&StreamEngine::m_started_));
    r->Integer("StreamDeliveredFrameCount", ro, counter(&StreamEngine::m_delivered));
    r->Integer("StreamReceivedFrameCount", ro, counter(&StreamEngine::m_received));
    r->Integer("StreamIncompleteFrameCount", ro, counter(&StreamEngine::m_incomplete));
    r->Integer("StreamLostFrameCount", ro, counter(&StreamEngine::m_lost));
    r->Integer("StreamDroppedFrameCount", ro, counter(&StreamEngine::m_dropped));
    // Shares its counter with StreamIncompleteFrameCount: both count frames delivered with a
    // status other than IMAGE_NO_ERROR.
    r->Integer("StreamFailedBufferCount", ro, counter(&StreamEngine::m_incomplete));
    // Packet counters come from transports with packets; where frames arrive whole, every frame is one
    // "packet" and none goes missing. Read without the engine's lock: the transport has its own.
    auto packets = [this](auto count) {
        return [this, count]() -> int64_t {
            if (const auto statistics = m_stream.GetPacketStatistics())
                return static_cast<int64_t>(count(*statistics));
            return 0;
        };
    };
    auto packetsOrFrames = [this](auto count) {
        return [this, count]() -> int64_t {
            if (const auto statistics = m_stream.GetPacketStatistics())
                return static_cast<int64_t>(count(*statistics));
            // Locked only after the transport has answered, so the engine's lock is never held
            // around GetPacketStatistics().
            std::lock_guard lock(m_mutex);
            return m_received;
        };
    };
    using Packets = transport::PacketStatistics;
    const auto received = [](const Packets& p) { return p.receivedPackets; };
    const auto missing = [](const Packets& p) { return p.missingPackets; };
    // Packets that arrived with errors count as failed too: 3 missing and 2 with errors show 5
    // here, while StreamMissedPacketCount shows 3.
    const auto failed = [](const Packets& p) { return p.missingPackets + p.errorPackets; };
    const auto requested = [](const Packets& p) { return p.resendRequests; };
    const auto resent = [](const Packets& p) { return p.resentPackets; };
    r->Integer("StreamReceivedPacketCount", expertRo, packetsOrFrames(received));
    r->Integer("GevTotalPacketCount", expertRo, packetsOrFrames(received));
    r->Integer("StreamMissedPacketCount", expertRo, packets(missing));
    r->Integer("GevFailedPacketCount", expertRo, packets(failed));
    r->Integer("StreamPacketResendRequestCount", expertRo, packets(requested));
    r->Integer("StreamPacketResendRequestedPacketCount", expertRo, packets(requested));
    r->Integer("GevResendRequestCount", expertRo, packets(requested));
    r->Integer("StreamPacketResendRequestSuccessCount", expertRo, packets(resent));
    r->Integer("StreamPacketResendReceivedPacketCount", expertRo, packets(resent));
    r->Integer("GevResendPacketCount", expertRo, packets(resent));
    // Takes ownership of the register map, so every feature has to be registered before this line.
    m_nodeMap = std::make_unique<transport::HostNodeMap>(std::move(r), "Stream " + id, "Transport-layer stream " + id);
}

// The caller holds m_mutex. User buffers decide the count alone, whatever the count mode says; the
// result is 0 when none were given, which Start() refuses.
size_t StreamEngine::BufferCountNoLock(size_t payloadSize) const
{
    if (m_useUserBuffers)
        return m_userBuffers.size();
    if (m_countMode == 0)
        return static_cast<size_t>(m_countManual);
    // Auto mode spends about 128 MiB, within 3 to 16 buffers. A payload of 20,000,000 bytes gives
    // 134,217,728 / 20,000,000 = 6; one of 100,000,000 gives 1, raised to 3; one of 1,000,000
    // gives 134, cut to 16. A payload size of 0 counts as 1 to avoid dividing by zero.
    const size_t budget = size_t{128} << 20;
    return std::clamp<size_t>(budget / std::max<size_t>(payloadSize, 1), 3, 16);
}

void StreamEngine::Start(size_t payloadSize)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            Fail(CORVEX_ERR_RESOURCE_IN_USE, "The stream is already started.");
        // The pool is built in a local and published only when complete, so a failed check or
        // allocation leaves the engine stopped with its old state. The generation may have moved
        // on by then, which does no harm: it is only compared for equality.
        auto pool = std::make_shared<Pool>();
        pool->generation = ++m_generation;
        const size_t count = BufferCountNoLock(payloadSize);
        if (count == 0)
            Fail(CORVEX_ERR_INVALID_BUFFER, "No user buffers were given.");
        // Sized once, before any address is taken. m_free, m_output and the leases keep pointers
        // or references to slots, so the vector must not grow afterwards.
        pool->slots.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            auto& slot = pool->slots[i];
            if (m_useUserBuffers)
            {
                if (m_userBufferSize < payloadSize)
                    Fail(CORVEX_ERR_BUFFER_TOO_SMALL,
                         "The user buffers are smaller than the payload (" + std::to_string(payloadSize) + " bytes).");
                // Only the pointer is taken over. User memory never enters pool->memory, so it is
                // not freed with the pool.
                slot.buffer.data = static_cast<std::byte*>(m_userBuffers[i]);
                slot.buffer.size = m_userBufferSize;
            }
            else
            {
                // Running out of memory surfaces as a Corvex::Exception. Growth of the memory
                // vector moves the owning pointers, not the bytes, so earlier buffer.data values
                // stay valid.
                pool->memory.push_back(
                    internal::TranslateStdErrors([&] { return std::make_unique<std::byte[]>(payloadSize); }));
                slot.buffer.data = pool->memory.back().get();
                slot.buffer.size = payloadSize;
            }
            // Deliver uses the id as an index to get from a buffer back to its slot.
            slot.buffer.id = i;
        }
        m_pool = std::move(pool);
        m_free.clear();
        m_output.clear();
        for (auto& slot : m_pool->slots)
            m_free.push_back(&slot);
        m_announced = static_cast<int64_t>(count);
        // The statistics start afresh with each run. m_inUse is left alone, since images of an
        // earlier run may still be held and will count down when they return their buffers.
        m_started_ = m_delivered = m_received = m_incomplete = m_lost = m_dropped = 0;
        // A reason left over from the last run would satisfy the wait condition at once and make
        // the first GetNextImage fail.
        m_failure.clear();
        m_started = true;
    }
    // Called without the lock, because the transport may ask for buffers through AcquireBuffer,
    // which takes it.
    m_stream.Start(*this);
}

void StreamEngine::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Stopping a stream that is not running does nothing, so repeated calls are allowed.
        if (!m_started)
            return;
    }
    // The transport stops first and without the lock: a thread of its own that is inside
    // AcquireBuffer or Deliver needs m_mutex to finish. Only afterwards are the lists and the pool
    // taken away.
    m_stream.Stop();
    std::lock_guard lock(m_mutex);
    m_started = false;
    for (Slot* slot : m_output)
        slot->state = Slot::Free;
    // Both lists point into the pool's slots and must be emptied before the pool may go.
    m_output.clear();
    m_free.clear();
    m_pool.reset();  // buffers held by images stay alive with their images
    m_announced = 0;
    // Wakes every waiter, not just one: each finds m_started false and fails with
    // CORVEX_ERR_ABORT.
    m_ready.notify_all();
}

bool StreamEngine::IsStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

transport::StreamBuffer* StreamEngine::AcquireBuffer(size_t minimumSize)
{
    return Acquire(minimumSize, true);
}

transport::StreamBuffer* StreamEngine::AcquireFreeBuffer(size_t minimumSize)
{
    return Acquire(minimumSize, false);
}

// Hands out a buffer to fill, free ones first and in the order they came back. Returns null when
// the stream is stopped, when no buffer may be used, or when the chosen one is too small. With
// mayOverwrite, and in a handling mode other than OldestFirst, a full queue gives up its oldest
// frame instead.
transport::StreamBuffer* StreamEngine::Acquire(size_t minimumSize, bool mayOverwrite)
{
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return nullptr;
    Slot* slot = nullptr;
    if (!m_free.empty())
    {
        slot = m_free.front();
        m_free.pop_front();
    }
    else if (mayOverwrite && m_handlingMode != 0 && !m_output.empty())
    {
        // Overwrite the oldest frame the application has not taken yet.
        slot = m_output.front();
        m_output.pop_front();
        ++m_dropped;
    }
    // A refused buffer goes to the back of the free list, so it stays in circulation and the next
    // request tries another one first.
    if (slot == nullptr || slot->buffer.size < minimumSize)
    {
        if (slot != nullptr)
            m_free.push_back(slot);
        return nullptr;
    }
    // Until Deliver gets it back, the slot is in neither m_free nor m_output, so the input and
    // output buffer counts both leave it out.
    slot->state = Slot::Filling;
    ++m_started_;
    return &slot->buffer;
}

void StreamEngine::FrameLost()
{
    std::lock_guard lock(m_mutex);
    ++m_lost;
}

// Keeps the stream started, so frames already queued can still be taken. The reason must not be
// empty, because a non-empty m_failure is itself the flag that waiters test; it stays set until
// the next Start().
void StreamEngine::Failed(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    m_failure = reason;
    m_ready.notify_all();
}

// Takes back a filled buffer and gives the frame either to the registered handlers or to the queue
// for GetNextImage, never to both. Handlers run on the calling thread, so a slow one holds up the
// transport.
void StreamEngine::Deliver(transport::StreamBuffer& buffer, const transport::FrameInfo& info)
{
    ImagePtr forHandlers;
    std::shared_ptr<GenApi::NodeMap> chunkMap;
    {
        std::lock_guard lock(m_mutex);
        // The range check must come first, since the id indexes the slots. The address check is
        // needed as well: buffer 2 of an old pool has an id that is also valid in the new one, but
        // lies elsewhere.
        if (!m_pool || buffer.id >= m_pool->slots.size() || &m_pool->slots[buffer.id].buffer != &buffer)
            return;  // a buffer of a pool that has been stopped
        Slot& slot = m_pool->slots[buffer.id];
        slot.info = info;
        ++m_received;
        if (info.status != IMAGE_NO_ERROR)
            ++m_incomplete;
        // With a handler registered the frame bypasses m_output, and the handling mode plays no
        // part.
        if (m_imageHandlers->Size() > 0)
        {
            slot.state = Slot::Out;
            ++m_delivered;
            forHandlers = MakeImage(m_pool, slot);
            chunkMap = m_chunkMap.lock();
        }
        else
        {
            if (m_handlingMode == 2)
            {
                // NewestOnly: whatever was ready is superseded.
                for (Slot* old : m_output)
                {
                    // Each superseded frame counts as dropped and its buffer is free again at
                    // once: with two frames waiting, m_dropped rises by 2 and the queue then holds
                    // just the new one.
                    old->state = Slot::Free;
                    m_free.push_back(old);
                    ++m_dropped;
                }
                m_output.clear();
            }
            slot.state = Slot::Ready;
            m_output.push_back(&slot);
            // One frame can satisfy only one waiter.
            m_ready.notify_one();
        }
    }
    // Runs after the lock is released: a handler that releases the image ends up in Return(),
    // which locks m_mutex. forHandlers drops its reference when Deliver ends, so the buffer goes
    // back then unless a handler kept the image.
    if (forHandlers)
    {
        // Must precede the handlers, so that they find this frame's chunk values in the map.
        if (chunkMap)
            ShowChunks(*chunkMap, *forHandlers.get());
        m_imageHandlers->ForEach([&](const internal::HandlerRegistry::Registration& r) {
            // A handler implementing both interfaces is called through OnImageEvent only, as that
            // cast is tried first.
            if (auto* handler = dynamic_cast<IImageEventHandler*>(r.handler))
            {
                handler->OnImageEvent(forHandlers);
            }
            else if (auto* listHandler = dynamic_cast<IImageListEventHandler*>(r.handler))
            {
                ImageList parts;  // the frame's parts: a single-part payload is one image
                parts.Add(forHandlers);
                listHandler->OnImageListEvent(std::move(parts));
            }
        });
    }
}

ImagePtr StreamEngine::GetNextImage(uint64_t timeoutMs, const WaitCheck* whileWaiting)
{
    ImagePtr image;
    std::shared_ptr<GenApi::NodeMap> chunkMap;
    {
        std::unique_lock lock(m_mutex);
        image = TakeNextImage(lock, timeoutMs, whileWaiting);
        // The shared pointer taken here keeps the map alive for the work below, even if its owner
        // drops it meanwhile. The chunks are then parsed without the lock, so that Deliver is not
        // held up.
        chunkMap = m_chunkMap.lock();
    }
    if (chunkMap)
        ShowChunks(*chunkMap, *image.get());
    return image;
}

// Always throws; the caller holds m_mutex. The longer text appears only if every slot is held by
// an image: with 3 buffers and one of them still being filled, the message stays at the plain
// timeout.
void StreamEngine::FailTimeoutNoLock(uint64_t timeoutMs) const
{
    std::string message = "Failed waiting for an image (timeout " + std::to_string(timeoutMs) + " ms).";
    if (m_pool && !m_pool->slots.empty() &&
        std::ranges::all_of(m_pool->slots, [](const Slot& slot) { return slot.state == Slot::Out; }))
    {
        const size_t held = m_pool->slots.size();
        message += " All " + std::to_string(held) + " buffers of the stream are held by images that have not been " +
                   "released, so the camera has nowhere to put a new frame: call Release() on each image once " +
                   "it is no longer needed.";
    }
    Fail(CORVEX_ERR_TIMEOUT, message);
}

// Expects lock to be held and returns with it held; the waits and the check release it in between.
// On success the oldest frame, or in NewestFirst mode the newest, has left the queue.
ImagePtr StreamEngine::TakeNextImage(std::unique_lock<std::mutex>& lock, uint64_t timeoutMs,
                                     const WaitCheck* whileWaiting)
{
    if (!m_started)
        Fail(CORVEX_ERR_NOT_AVAILABLE, "Acquisition has not been started on this stream.");
    // Remembers the run this call began in. If the stream is stopped and restarted before the
    // waiter wakes, m_started is true again and only the changed generation shows that its run is
    // over.
    const uint64_t generation = m_generation;
    auto ready = [&] { return !m_output.empty() || !m_started || m_generation != generation || !m_failure.empty(); };
    const bool forever = timeoutMs == std::numeric_limits<uint64_t>::max();
    // The cap of 2^40 ms, about 35 years, keeps a huge timeout from overflowing the clock's time
    // point. A timeout of 0 still returns a frame that is already queued, because the waits test
    // the condition before the time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min<uint64_t>(timeoutMs, uint64_t{1} << 40));
    if (whileWaiting == nullptr || !whileWaiting->check)
    {
        if (forever)
            m_ready.wait(lock, ready);
        else if (!m_ready.wait_until(lock, deadline, ready))
            FailTimeoutNoLock(timeoutMs);
    }
    else
    {
        // An interval of zero would turn the loop into a busy spin.
        const auto interval = std::max(whileWaiting->interval, std::chrono::milliseconds(1));
        while (true)
        {
            // Waits in slices so that the check runs between them. A timeout of 250 ms with an
            // interval of 100 ms gives slices ending near 100, 200 and 250 ms: the check runs
            // after the first two, and the third ends in the timeout.
            auto sliceEnd = std::chrono::steady_clock::now() + interval;
            if (!forever)
                sliceEnd = std::min(sliceEnd, deadline);
            if (m_ready.wait_until(lock, sliceEnd, ready))
                break;
            if (!forever && std::chrono::steady_clock::now() >= deadline)
                FailTimeoutNoLock(timeoutMs);
            // Nothing has been taken: an exception from the check leaves the
            // stream as it was (the lock is not held while it runs).
            lock.unlock();
            whileWaiting->check();
            // A frame may have arrived during the check. Its notification is not missed, since the
            // next wait tests the condition before it sleeps.
            lock.lock();
        }
    }
    // Tested before the queue is looked at, because after a restart m_output may hold frames of
    // the new run, which this call must not take.
    if (!m_started || m_generation != generation)
        Fail(CORVEX_ERR_ABORT, "Acquisition was stopped while waiting for an image.");
    // Frames that arrived before the device was lost are still handed out.
    if (m_output.empty())
        Fail(CORVEX_ERR_IO, m_failure);
    Slot* slot;
    if (m_handlingMode == 3)
    {
        slot = m_output.back();
        m_output.pop_back();
    }
    else
    {
        slot = m_output.front();
        m_output.pop_front();
    }
    slot->state = Slot::Out;
    ++m_delivered;
    return MakeImage(m_pool, *slot);
}

// The caller holds m_mutex. Pixels are not copied: the image points into the slot's buffer and
// holds it through a lease, so the slot must already be marked Out and removed from both lists.
ImagePtr StreamEngine::MakeImage(const std::shared_ptr<Pool>& pool, Slot& slot)
{
    const auto& info = slot.info;
    auto state = std::make_unique<internal::ImageState>();
    const auto* fmt = internal::FindPixelFormatByPfnc(info.pixelFormat);
    state->width = info.width;
    state->height = info.height;
    state->offsetX = info.offsetX;
    state->offsetY = info.offsetY;
    state->paddingX = info.paddingX;
    state->pixelFormat = fmt ? fmt->format : UNKNOWN_PIXELFORMAT;
    // For a format missing from the table the row size is unknown, and the stride is then the
    // padding alone.
    state->stride = (fmt ? internal::RowBytes(*fmt, info.width) : 0) + info.paddingX;
    state->tlPixelFormat = info.pixelFormat;
    state->tlPixelFormatNamespace = info.pixelFormatNamespace;
    state->payloadType = info.payloadType;
    state->id = slot.buffer.id;
    state->streamIndex = m_streamIndex;
    state->frameID = info.frameId;
    state->timestamp = info.timestamp;
    state->chunkLayoutId = info.chunkLayoutId;
    state->status = info.status;
    state->bufferSize = slot.buffer.size;
    state->imageSize = info.imageSize;
    state->validPayloadSize = info.validPayloadSize;
    state->compressed = info.payloadType == PAYLOAD_TYPE_LOSSLESS_COMPRESSED ||
                        info.payloadType == PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED;
    state->data = slot.buffer.data;
    // Ties the engine and the pool to the image's lifetime. The matching decrement of m_inUse is
    // in Return(), which waits for the lock held here and so cannot run ahead of the increment
    // below.
    state->lease.store(new Lease(shared_from_this(), pool, slot));
    ++m_inUse;
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Takes m_mutex, so an image must not give up its buffer while the engine's lock is held by the
// same thread.
void StreamEngine::Return(const std::shared_ptr<Pool>& pool, Slot& slot) noexcept
{
    std::lock_guard lock(m_mutex);
    --m_inUse;
    slot.state = Slot::Free;
    // A slot of an earlier pool must not enter the current free list. It is only marked free, and
    // its pool goes away with the last lease that holds it.
    if (pool == m_pool)
        m_free.push_back(&slot);
}

// Held weakly, so the engine does not prolong the map's life; once the map is gone, images are
// delivered without chunk processing.
void StreamEngine::SetChunkMap(std::weak_ptr<GenApi::NodeMap> map)
{
    std::lock_guard lock(m_mutex);
    m_chunkMap = std::move(map);
}

// Failures are reported through the handler registry instead of thrown, so trouble with chunk data
// does not cost the caller the image.
void StreamEngine::ShowChunks(GenApi::NodeMap& map, IImage& image) noexcept
{
    try
    {
        // An image without chunks (chunk mode off, a damaged frame) leaves every chunk feature unavailable.
        std::vector<GenApi::engine::ChunkView> chunks;
        switch (image.GetTLPayloadType())
        {
        case PAYLOAD_TYPE_CHUNK_DATA:
        case PAYLOAD_TYPE_CHUNK_ONLY:
        case PAYLOAD_TYPE_EXTENDED_CHUNK:
        case PAYLOAD_TYPE_JPEG_EXTENDED_CHUNK:
        case PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED:
            if (image.GetImageStatus() != IMAGE_NO_ERROR)
                break;
            // Parsing starts at the end of the valid payload, not of the buffer, as the last
            // trailer sits there. In 120 bytes, a trailer at 112 with length 4 gives a chunk at
            // 108; the next trailer at 100 with length 100 gives the chunk at 0, and the walk ends
            // exactly at 0.
            if (auto parsed =
                    ParseChunkTrailer({static_cast<const uint8_t*>(image.GetData()), image.GetValidPayloadSize()}))
                chunks = std::move(*parsed);
            break;
        default: break;
        }
        // Called with an empty list too, so that the map does not go on showing the previous
        // image's values.
        GenApi::engine::AttachChunks(map, chunks);
        // The image keeps its own chunk values, whatever the map shows next.
        if (auto* own = dynamic_cast<Image*>(&image))
        {
            // Reads the values back out of the map, so it has to follow AttachChunks.
            if (chunks.empty())
                own->State().chunkData.Clear();
            else
                own->State().chunkData.SetChunks(map);
        }
    }
    catch (const std::exception& e)
    {
        // Building the text or reporting it can throw as well, and an exception leaving this
        // noexcept function would end the program.
        try
        {
            m_imageHandlers->Report(std::string("Showing an image's chunk data failed: ") + e.what());
        }
        catch (...)
        {
        }
    }
}

unsigned int StreamEngine::GetNumImagesInUse() const
{
    // Read without m_mutex, since the counter is atomic. It includes images from earlier runs that
    // are still held.
    return m_inUse.load();
}

// Stores the pointers without taking ownership, so the memory has to outlive the streaming and the
// images made from it. The buffers are used only once SetUseUserBuffers(true) is set, and their
// size is compared with the payload in Start().
void StreamEngine::SetUserBuffers(std::vector<void*> buffers, size_t bufferSize)
{
    if (buffers.empty() || bufferSize == 0 || std::ranges::find(buffers, nullptr) != buffers.end())
        Fail(CORVEX_ERR_INVALID_PARAMETER, "User buffers need a count, a size and non-null pointers.");
    std::lock_guard lock(m_mutex);
    if (m_started)
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "User buffers cannot change while the stream runs.");
    m_userBuffers = std::move(buffers);
    m_userBufferSize = bufferSize;
}

void StreamEngine::SetUserBuffer(void* buffer, size_t totalSize)
{
    // The cheap refusals first: the cutting below takes time and memory in
    // proportion to the size.
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            Fail(CORVEX_ERR_RESOURCE_IN_USE, "User buffers cannot change while the stream runs.");
    }
    if (buffer == nullptr || totalSize == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "User buffers need a pointer and a size.");
    // Keeps the end address, buffer + totalSize, from wrapping around, and the offsets computed
    // below within what pointer arithmetic can express.
    if (totalSize > static_cast<size_t>(PTRDIFF_MAX) || reinterpret_cast<uintptr_t>(buffer) > UINTPTR_MAX - totalSize)
        Fail(CORVEX_ERR_INVALID_PARAMETER,
             "User memory of " + std::to_string(totalSize) + " bytes does not fit the address space.");
    // One block, cut into as many payload-sized buffers as fit.
    const size_t payload = std::max<size_t>(m_stream.GetPayloadSize(), 1);
    // The remainder is left unused: 10,000,000 bytes with a payload of 3,000,000 give 3 buffers at
    // offsets 0, 3,000,000 and 6,000,000, and the last 1,000,000 bytes stay idle.
    const size_t count = totalSize / payload;
    if (count == 0)
        Fail(CORVEX_ERR_BUFFER_TOO_SMALL,
             "The user memory is smaller than one payload (" + std::to_string(payload) + " bytes).");
    std::vector<void*> buffers;
    for (size_t i = 0; i < count; ++i)
        buffers.push_back(static_cast<std::byte*>(buffer) + i * payload);
    // Checks m_started again under the lock, as the stream may have been started while the block
    // was being cut.
    SetUserBuffers(std::move(buffers), payload);
}

// Start() reads the choice when it builds the pool. Switching to user buffers before giving any is
// accepted here, but Start() then fails with CORVEX_ERR_INVALID_BUFFER.
void StreamEngine::SetUseUserBuffers(bool use)
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "Buffer ownership cannot change while the stream runs.");
    m_useUserBuffers = use;
}

uint64_t StreamEngine::GetUserBufferCount() const
{
    std::lock_guard lock(m_mutex);
    return m_userBuffers.size();
}

uint64_t StreamEngine::GetUserBufferSize() const
{
    std::lock_guard lock(m_mutex);
    return m_userBufferSize;
}

uint64_t StreamEngine::GetUserBufferTotalSize() const
{
    std::lock_guard lock(m_mutex);
    // Counts only usable memory: a block of 10,000,000 bytes cut into 3 buffers of 3,000,000
    // reports 9,000,000. Both factors are read under one lock, so they belong to the same set of
    // buffers.
    return m_userBuffers.size() * m_userBufferSize;
}

}  // namespace Corvex::acquisition
