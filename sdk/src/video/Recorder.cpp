/*
 * Records frames on a worker thread, so that the caller waits for the encoder only when the queue
 * is full. Append checks a frame, converts it if needed, copies its pixels and queues them; Run
 * takes them in order and passes them to EncodeOne, which starts a new file when the size limit
 * would be passed. m_mutex guards the queue, the spare buffers, the flags and the limit, while
 * m_writer belongs to the worker once the thread runs. A worker error is stored in m_error and
 * thrown from a later Append or Close.
 */
#include "video/Recorder.h"

#include "Internal.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Corvex::internal
{

namespace
{

struct InputFormat
{
    // The formats listed below are packed, so a row takes width times bytesPerPixel bytes: 640
    // pixels of RGB8 need 1920.
    AVPixelFormat format;
    size_t bytesPerPixel;
};

// Formats the recorder copies as they are; others are converted to RGB8 first.
bool DirectInputFormat(PixelFormatEnums format, InputFormat& out) noexcept
{
    switch (format)
    {
    case PixelFormat_Mono8: out = {AV_PIX_FMT_GRAY8, 1}; return true;
    case PixelFormat_RGB8: out = {AV_PIX_FMT_RGB24, 3}; return true;
    case PixelFormat_BGR8: out = {AV_PIX_FMT_BGR24, 3}; return true;
    case PixelFormat_RGBa8: out = {AV_PIX_FMT_RGBA, 4}; return true;
    case PixelFormat_BGRa8: out = {AV_PIX_FMT_BGRA, 4}; return true;
    default: return false;
    }
}

std::string FormatName(const IImage& image)
{
    return std::string(image.GetPixelFormatName().c_str());
}

std::string SizeText(size_t width, size_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

Recorder::Recorder(std::string path, const EncoderSettings& settings, unsigned int width, unsigned int height,
                   uint64_t maximumFileBytes)
    : m_path(std::move(path)), m_settings(settings), m_maximumFileBytes(maximumFileBytes)
{
    // 0 leaves the dimension open until the first frame sets it. It also passes the even-size test
    // below, which is why CheckFrame repeats that test on the first frame.
    m_layout.width = static_cast<int>(width);
    m_layout.height = static_cast<int>(height);
    if (settings.encoding == Encoding::H264 && (width % 2 || height % 2))
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                       "H.264 recording needs an even width and height; the options ask for " +
                           SizeText(width, height));
    m_writer = std::make_unique<VideoFileWriter>(m_path, m_settings);
    // Started last, because Run uses m_writer without a lock.
    m_worker = std::thread([this] { Run(); });
}

Recorder::~Recorder()
{
    try
    {
        // Needed even when nobody asks for the result: destroying a std::thread that is still
        // joinable ends the program.
        Close();
    }
    catch (...)
    {
        // A destructor cannot report; what was written stays in the file.
    }
}

void Recorder::RaisePendingError()
{
    // Call with m_mutex held. The error stays stored, so every later Append fails with it too;
    // m_reported keeps Close from throwing it once more.
    if (m_error)
    {
        m_reported = true;
        std::rethrow_exception(m_error);
    }
}

void Recorder::CheckFrame(const IImage& image, PixelFormatEnums format)
{
    const size_t width = image.GetWidth();
    const size_t height = image.GetHeight();
    // The upper bound also keeps the casts to int below within range.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Cannot record a frame of " + SizeText(width, height));
    // Before the first frame a width of 0 accepts anything, while a width given in the options
    // already binds.
    if ((m_layoutKnown || m_layout.width) && static_cast<int>(width) != m_layout.width)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Frame of " + SizeText(width, height) +
                                                         " does not fit the recording's frame width " +
                                                         std::to_string(m_layout.width));
    if ((m_layoutKnown || m_layout.height) && static_cast<int>(height) != m_layout.height)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Frame of " + SizeText(width, height) +
                                                         " does not fit the recording's frame height " +
                                                         std::to_string(m_layout.height));
    if (!m_layoutKnown)
    {
        if (m_settings.encoding == Encoding::H264 && (width % 2 || height % 2))
            internal::Fail(CORVEX_ERR_INVALID_PARAMETER,
                           "H.264 recording needs an even width and height; the first frame is " +
                               SizeText(width, height));
        // The first frame may have any of the direct formats; Append takes the layout from it.
        return;
    }
    // Works one way only: a recording that began in colour lets Mono8 frames through this check.
    if (m_settings.encoding == Encoding::UncompressedAvi && m_layout.grey && format != PixelFormat_Mono8)
        internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED, "This uncompressed recording holds Mono8 frames; a frame of " +
                                                        FormatName(image) + " cannot be added to it");
}

void Recorder::Append(const ImagePtr& imagePtr)
{
    if (!imagePtr)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Cannot append an empty image pointer to a video");
    // A second pointer, so that the conversion below can replace it without touching the caller's.
    ImagePtr image = imagePtr;
    InputFormat input{};
    if (!DirectInputFormat(image->GetPixelFormat(), input))
    {
        const std::string original = FormatName(*image.operator->());
        try
        {
            image = image->Convert(PixelFormat_RGB8);
        }
        catch (const Exception& e)
        {
            internal::Fail(e.GetError(), "Cannot record a frame of pixel format " + original +
                                             ": converting it to RGB8 failed: " + e.GetErrorMessage());
        }
        // The second call is not just a check: it fills input with the format and pixel size of
        // the converted image, which the copy below uses.
        if (!image || !DirectInputFormat(image->GetPixelFormat(), input))
            internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED,
                           "Cannot record a frame of pixel format " + original + ": it does not convert to RGB8");
    }
    const auto* source = static_cast<const uint8_t*>(static_cast<const IImage*>(image.operator->())->GetData());
    if (!source)
        internal::Fail(CORVEX_ERR_INVALID_BUFFER, "The image has no pixel data (was its buffer released?)");

    FramePixels frame;
    {
        // Checks before copying, so a bad frame or a stopped worker costs no copy. A spare buffer
        // from an encoded frame saves an allocation when it is large enough.
        std::lock_guard lock(m_mutex);
        RaisePendingError();
        CheckFrame(*image.operator->(), image->GetPixelFormat());
        if (!m_spareBuffers.empty())
        {
            frame.bytes = std::move(m_spareBuffers.back());
            m_spareBuffers.pop_back();
        }
    }

    // Copy outside the lock: the worker keeps encoding meanwhile.
    frame.width = static_cast<int>(image->GetWidth());
    frame.height = static_cast<int>(image->GetHeight());
    frame.format = input.format;
    const size_t rowBytes = static_cast<size_t>(frame.width) * input.bytesPerPixel;
    // A stride of 0 is taken to mean rows without padding.
    const size_t stride = image->GetStride() ? image->GetStride() : rowBytes;
    // The last row needs no padding. For 100x50 RGB8 with stride 320 the buffer must hold
    // 320*49+300 = 15980 bytes. CheckFrame has ruled out height 0, so height - 1 cannot go
    // negative.
    if (stride < rowBytes || image->GetBufferSize() < stride * (frame.height - 1) + rowBytes)
        internal::Fail(CORVEX_ERR_INVALID_BUFFER, "The image's buffer is smaller than its " +
                                                      SizeText(frame.width, frame.height) + " " +
                                                      FormatName(*image.operator->()) + " pixels");
    internal::TranslateStdErrors([&] { frame.bytes.resize(rowBytes * frame.height); });
    // The queued copy has no padding: the example above shrinks to 300*50 = 15000 bytes.
    if (stride == rowBytes)
        std::memcpy(frame.bytes.data(), source, frame.bytes.size());
    else
        for (int row = 0; row < frame.height; ++row)
            std::memcpy(frame.bytes.data() + row * rowBytes, source + row * stride, rowBytes);

    std::unique_lock lock(m_mutex);
    // A full queue holds the caller back until the worker takes a frame. m_error has to end the
    // wait as well, since a worker that failed takes no more frames.
    m_frameTaken.wait(lock, [this] { return m_queue.size() < kQueueCapacity || m_error; });
    RaisePendingError();
    if (!m_layoutKnown)
    {
        // Set under the same lock that queues the first frame, so the worker finds the layout
        // complete when it reads it without a lock. It does not change afterwards.
        m_layout.width = frame.width;
        m_layout.height = frame.height;
        m_layout.grey = image->GetPixelFormat() == PixelFormat_Mono8;
        m_layoutKnown = true;
    }
    m_queue.push_back(std::move(frame));
    m_frameQueued.notify_one();
}

void Recorder::Close()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        m_closing = true;
    }
    m_frameQueued.notify_one();
    // join waits until the queued frames are encoded and the file is finished. On a second call,
    // such as the destructor after Close, the thread is no longer joinable and this is skipped.
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard lock(m_mutex);
    if (!m_reported)
        RaisePendingError();
}

void Recorder::SetMaximumFileBytes(uint64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_maximumFileBytes = bytes;
}

bool Recorder::Failed()
{
    std::lock_guard lock(m_mutex);
    // True once the stored error has been thrown to a caller, not as soon as the worker stops.
    return m_reported;
}

std::string Recorder::PiecePath(unsigned int piece) const
{
    if (piece == 0)
        return m_path;
    const std::filesystem::path path(m_path);
    char number[16];
    // Piece 1 of "out/cam.avi" becomes "out/cam-0001.avi". From 10000 on the number just grows
    // longer, and the array has room for every 32-bit value.
    std::snprintf(number, sizeof number, "-%04u", piece);
    return (path.parent_path() / (path.stem().string() + number + path.extension().string())).string();
}

void Recorder::EncodeOne(FramePixels& frame, uint64_t maximumFileBytes)
{
    // A limit of 0 means none. A new piece begins only after at least one frame, so a limit
    // smaller than a single frame gives one frame per file and not a row of empty ones.
    if (maximumFileBytes && m_writer->Started() && m_writer->FramesWritten() > 0 &&
        m_writer->PredictedSizeWithNextFrame() > maximumFileBytes)
    {
        // The old file is finished and released before the next one is created. If creating it
        // throws, m_writer is empty, which Run allows for at its end.
        m_writer->Finish();
        m_writer.reset();
        m_writer = std::make_unique<VideoFileWriter>(PiecePath(++m_piece), m_settings);
    }
    // Starting waits for the first frame because the layout may not be known earlier. Later pieces
    // start with the same layout.
    if (!m_writer->Started())
        m_writer->Start(m_layout);
    m_writer->Write(frame);
}

void Recorder::Run()
{
    bool anyFrame = false;
    for (;;)
    {
        FramePixels frame;
        uint64_t maximumFileBytes = 0;
        {
            std::unique_lock lock(m_mutex);
            m_frameQueued.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            // An empty queue here means that closing was requested. Testing the queue and not
            // m_closing lets the frames still waiting be encoded first.
            if (m_queue.empty())
                break;
            anyFrame = true;
            frame = std::move(m_queue.front());
            m_queue.pop_front();
            // Copied while locked, so encoding can run without the lock and a new limit takes
            // effect with the next frame.
            maximumFileBytes = m_maximumFileBytes;
        }
        // The slot is free before encoding starts, so a waiting Append can go on during it.
        m_frameTaken.notify_one();
        try
        {
            EncodeOne(frame, maximumFileBytes);
        }
        catch (...)
        {
            std::lock_guard lock(m_mutex);
            // Frames still queued are dropped, and every waiting Append is woken to throw this
            // error.
            m_error = std::current_exception();
            m_queue.clear();
            m_frameTaken.notify_all();
            break;
        }
        std::lock_guard lock(m_mutex);
        m_spareBuffers.push_back(std::move(frame.bytes));
    }

    // Finish the current file even after an error, so what was written plays.
    try
    {
        // Discard is for a recording that never got a frame. If a frame came but the writer did
        // not start, neither call is made.
        if (m_writer)
        {
            if (m_writer->Started())
                m_writer->Finish();
            else if (!anyFrame)
                m_writer->Discard();
        }
    }
    catch (...)
    {
        std::lock_guard lock(m_mutex);
        // An earlier encoding error is kept, as it is the cause the caller should see.
        if (!m_error)
            m_error = std::current_exception();
    }
    // Released on the worker, so the writer is gone by the time join returns in Close.
    m_writer.reset();
}

}  // namespace Corvex::internal
