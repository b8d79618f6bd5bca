/*
 * Encodes the frames of one recording into one video file with FFmpeg. The constructor sets up the
 * container and opens the file, Start opens the encoder and writes the header, and each Write
 * converts a frame, sends it and passes on the packets that are ready. Finish flushes the encoder
 * and writes the trailer; Discard is the way out for a file that never got a frame. The counts of
 * frames sent and packets written feed the size prediction. FFmpeg's error codes become exceptions
 * that carry its error text.
 */
#include "video/VideoFileWriter.h"

#include "Internal.h"

#include <cmath>
#include <filesystem>
#include <mutex>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace Corvex::internal
{

namespace
{

// avformat_free_context does not close the output file, so it is closed here first. After a
// complete Finish pb is already null; after an error or Discard this is what closes the file.
struct FormatContextDeleter
{
    void operator()(AVFormatContext* context) const noexcept
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
// The free function nulls the pointer it is given the address of. Here that is the by-value
// parameter, as in the frame, packet and pool deleters below.
struct CodecContextDeleter
{
    void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct BufferPoolDeleter
{
    void operator()(AVBufferPool* pool) const noexcept { av_buffer_pool_uninit(&pool); }
};
struct SwsDeleter
{
    void operator()(SwsContext* context) const noexcept { sws_freeContext(context); }
};

std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

[[noreturn]] void FailAv(Error code, const std::string& what, int avError)
{
    internal::Fail(code, what + ": " + AvErrorText(avError));
}

// Bytes the index and the container's bookkeeping add per frame, and once.
constexpr uint64_t kIndexBytesPerFrame = 32;
constexpr uint64_t kTrailerBytes = 8192;
// Row alignment of the frames handed to the encoder (SIMD friendly).
constexpr int kFrameAlignment = 64;

// Quality 0..100 onto the JPEG quantiser scale 31..1 (lower scale, better picture).
int JpegQScale(unsigned int quality)
{
    // Adding 50 rounds to the nearest step: quality 0 gives 31, 75 gives 31 - 2300 / 100 = 8, 100
    // gives 31 - 3050 / 100 = 1. Without the clamp larger values would fall below 1.
    const unsigned int clamped = quality > 100 ? 100 : quality;
    return 31 - static_cast<int>((clamped * 30 + 50) / 100);
}

}  // namespace

AVPixelFormat EncoderPixelFormat(Encoding encoding, bool grey) noexcept
{
    switch (encoding)
    {
    // Grey matters only here, where a Mono8 pixel is stored as a palette index; the compressed
    // formats get grey frames converted to YUV.
    case Encoding::UncompressedAvi: return grey ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    case Encoding::MotionJpeg: return AV_PIX_FMT_YUVJ420P;
    case Encoding::H264: return AV_PIX_FMT_YUV420P;
    }
    return AV_PIX_FMT_NONE;
}

const char* ContainerName(Encoding encoding) noexcept
{
    // Handed to FFmpeg as the format name, so the encoding decides the container and the extension
    // of the path does not.
    return encoding == Encoding::H264 ? "mp4" : "avi";
}

struct VideoFileWriter::FfmpegState
{
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> codec;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::unique_ptr<SwsContext, SwsDeleter> scaler;
    std::unique_ptr<AVBufferPool, BufferPoolDeleter>
        pool;                    // frame buffers; those still in the encoder outlive it safely
    AVStream* stream = nullptr;  // owned by the format context
};

VideoFileWriter::VideoFileWriter(std::string path, const EncoderSettings& settings)
    : m_path(std::move(path)), m_settings(settings), m_ff(std::make_unique<FfmpegState>())
{
    // FFmpeg reports progress and statistics on stderr by default; a library
    // should stay quiet and report failures through its exceptions instead.
    static std::once_flag quietLog;
    std::call_once(quietLog, [] {
        // Only the default level is lowered, so a quieter or more talkative level set by the
        // application stays.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_ERROR);
    });
    AVFormatContext* format = nullptr;
    int rc = avformat_alloc_output_context2(&format, nullptr, ContainerName(settings.encoding), m_path.c_str());
    if (rc < 0 || !format)
        FailAv(CORVEX_ERR_ERROR, "Cannot set up the video container", rc);
    // Owned from here on, so the context is freed when avio_open below fails and the constructor
    // throws.
    m_ff->format.reset(format);
    // Opening the file here makes an unwritable path fail in Open, not at the first frame.
    rc = avio_open(&m_ff->format->pb, m_path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0)
        FailAv(CORVEX_ERR_IO, "Cannot create the video file '" + m_path + "'", rc);
}

VideoFileWriter::~VideoFileWriter()
{
    // A writer that never started has nothing to complete. Finish and Discard both set m_finished
    // first, so a failed Finish is not repeated and a released m_ff is not touched.
    if (m_started && !m_finished)
    {
        try
        {
            Finish();
        }
        catch (...)
        {
            // Nothing better to do in a destructor; the file keeps what was written.
        }
    }
}

// The order matters: options go in before avcodec_open2, the stream copies its parameters from the
// opened encoder, and the header is written from the stream. m_started is set last, so after a
// Start that throws the destructor skips Finish.
void VideoFileWriter::Start(const FrameLayout& layout)
{
    const AVCodecID codecId = m_settings.encoding == Encoding::UncompressedAvi ? AV_CODEC_ID_RAWVIDEO
                              : m_settings.encoding == Encoding::MotionJpeg    ? AV_CODEC_ID_MJPEG
                                                                               : AV_CODEC_ID_H264;
    // H.264 is looked up by name because the preset below is an option of libx264; a search by ID
    // could return another encoder.
    const AVCodec* codec =
        m_settings.encoding == Encoding::H264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(codecId);
    if (!codec)
        internal::Fail(CORVEX_ERR_NOT_AVAILABLE, std::string("The video encoder for ") + avcodec_get_name(codecId) +
                                                     " is not available in this installation of FFmpeg");

    m_ff->codec.reset(avcodec_alloc_context3(codec));
    m_ff->frame.reset(av_frame_alloc());
    m_ff->packet.reset(av_packet_alloc());
    if (!m_ff->codec || !m_ff->frame || !m_ff->packet)
        internal::Fail(CORVEX_ERR_OUT_OF_MEMORY, "Out of memory setting up the video encoder");

    AVCodecContext& ctx = *m_ff->codec;
    // A rate of 15.0 becomes 15/1 and the time base 1/15, so one tick is one frame and Write can
    // use the frame number as pts.
    const AVRational rate = av_d2q(m_settings.frameRate, 1000000);
    ctx.width = layout.width;
    ctx.height = layout.height;
    ctx.pix_fmt = EncoderPixelFormat(m_settings.encoding, layout.grey);
    ctx.framerate = rate;
    ctx.time_base = av_inv_q(rate);
    ctx.sample_aspect_ratio = AVRational{1, 1};
    ctx.thread_count = 0;  // as many as the machine has
    if (m_settings.encoding == Encoding::MotionJpeg)
    {
        // Asks for a fixed quantiser instead of a bit rate. FFmpeg expects it in units of
        // FF_QP2LAMBDA (118): quality 75 gives scale 8, hence 944.
        ctx.flags |= AV_CODEC_FLAG_QSCALE;
        ctx.global_quality = FF_QP2LAMBDA * JpegQScale(m_settings.jpegQuality);
        ctx.color_range = AVCOL_RANGE_JPEG;
    }
    if (m_settings.encoding == Encoding::H264)
    {
        ctx.bit_rate = m_settings.bitrate;
        av_opt_set(ctx.priv_data, "preset", "veryfast", 0);
    }
    // Such containers keep the codec's setup data in the file header, and the encoder has to know
    // that before it is opened.
    if (m_ff->format->oformat->flags & AVFMT_GLOBALHEADER)
        ctx.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    int rc = avcodec_open2(&ctx, codec, nullptr);
    if (rc < 0)
        FailAv(CORVEX_ERR_ERROR,
               "Cannot open the " + std::string(codec->name) + " encoder for " + std::to_string(layout.width) + "x" +
                   std::to_string(layout.height) + " frames",
               rc);

    m_ff->stream = avformat_new_stream(m_ff->format.get(), nullptr);
    if (!m_ff->stream)
        internal::Fail(CORVEX_ERR_OUT_OF_MEMORY, "Out of memory setting up the video stream");
    m_ff->stream->time_base = ctx.time_base;
    m_ff->stream->avg_frame_rate = rate;
    m_ff->stream->r_frame_rate = rate;
    rc = avcodec_parameters_from_context(m_ff->stream->codecpar, &ctx);
    if (rc < 0)
        FailAv(CORVEX_ERR_ERROR, "Cannot set up the video stream", rc);

    // The alignment must match the one in FillFrame, or the planes laid out there could reach past
    // the end of a pool buffer.
    const int frameBytes = av_image_get_buffer_size(ctx.pix_fmt, ctx.width, ctx.height, kFrameAlignment);
    m_ff->pool.reset(frameBytes > 0 ? av_buffer_pool_init(static_cast<size_t>(frameBytes), nullptr) : nullptr);
    if (!m_ff->pool)
        internal::Fail(CORVEX_ERR_OUT_OF_MEMORY, "Cannot allocate video frames");

    rc = avformat_write_header(m_ff->format.get(), nullptr);
    if (rc < 0)
        FailAv(CORVEX_ERR_IO, "Cannot write the header of '" + m_path + "'", rc);
    // Alignment 4 stands for the row padding in an AVI file, not in memory: 641 BGR pixels are
    // 1923 bytes, stored as 1924.
    m_rawFrameBytes = static_cast<uint64_t>(av_image_get_buffer_size(ctx.pix_fmt, ctx.width, ctx.height, 4));
    m_started = true;
}

void VideoFileWriter::FillFrame(const FramePixels& pixels)
{
    AVFrame& frame = *m_ff->frame;
    // The first frame comes this way too, as it has no buffer yet. Writing into a shared buffer
    // would change a picture the encoder has yet to read.
    if (!av_frame_is_writable(&frame))
    {
        // The encoder still holds the last frame (threaded encoding): take a
        // recycled buffer from the pool instead of allocating one per frame.
        av_frame_unref(&frame);
        frame.format = m_ff->codec->pix_fmt;
        frame.width = m_ff->codec->width;
        frame.height = m_ff->codec->height;
        frame.buf[0] = av_buffer_pool_get(m_ff->pool.get());
        if (!frame.buf[0])
            internal::Fail(CORVEX_ERR_OUT_OF_MEMORY, "Cannot allocate a video frame");
        av_image_fill_arrays(frame.data, frame.linesize, frame.buf[0]->data, m_ff->codec->pix_fmt, frame.width,
                             frame.height, kFrameAlignment);
    }
    const int srcStride = av_image_get_linesize(pixels.format, pixels.width, 0);
    const uint8_t* srcData[4] = {pixels.bytes.data(), nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    const auto target = static_cast<AVPixelFormat>(frame.format);
    if (pixels.format != target && !(pixels.format == AV_PIX_FMT_GRAY8 && target == AV_PIX_FMT_PAL8))
    {
        // The call returns the same context while the parameters stay the same and otherwise frees
        // it and makes another. Ownership is given up first so that the context is not freed
        // twice.
        m_ff->scaler.reset(sws_getCachedContext(m_ff->scaler.release(), pixels.width, pixels.height, pixels.format,
                                                frame.width, frame.height, target, SWS_BICUBIC, nullptr, nullptr,
                                                nullptr));
        if (!m_ff->scaler)
            internal::Fail(CORVEX_ERR_IM_NOT_SUPPORTED, std::string("Cannot convert frames of ") +
                                                            av_get_pix_fmt_name(pixels.format) + " to " +
                                                            av_get_pix_fmt_name(target) + " for the encoder");
        sws_scale(m_ff->scaler.get(), srcData, srcStrides, 0, pixels.height, frame.data, frame.linesize);
        return;
    }
    // Copied row by row since the strides differ: 100 grey pixels take 100 bytes in the packed
    // source and 128 in the aligned frame.
    av_image_copy_plane(frame.data[0], frame.linesize[0], pixels.bytes.data(), srcStride, srcStride, pixels.height);
    if (frame.format == AV_PIX_FMT_PAL8)
    {
        // Grey ramp: index i shows as (i, i, i), which is what players expect of 8-bit AVI frames.
        auto* palette = reinterpret_cast<uint32_t*>(frame.data[1]);
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
    }
}

void VideoFileWriter::Write(const FramePixels& pixels)
{
    FillFrame(pixels);
    AVFrame& frame = *m_ff->frame;
    frame.pts = static_cast<int64_t>(m_framesSent);
    frame.quality = m_ff->codec->global_quality;
    int rc = avcodec_send_frame(m_ff->codec.get(), &frame);
    if (rc < 0)
        FailAv(CORVEX_ERR_ERROR, "The video encoder refused frame " + std::to_string(m_framesSent), rc);
    ++m_framesSent;
    // Taking out all ready packets after each frame keeps the next avcodec_send_frame from being
    // refused with EAGAIN.
    Drain(false);
}

void VideoFileWriter::Drain(bool flushing)
{
    AVPacket* packet = m_ff->packet.get();
    for (;;)
    {
        int rc = avcodec_receive_packet(m_ff->codec.get(), packet);
        // EAGAIN means the encoder wants more input, which is the normal end after a frame; EOF is
        // the end of a flush.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0)
            FailAv(CORVEX_ERR_ERROR, flushing ? "Flushing the video encoder failed" : "Encoding a frame failed", rc);
        // Counted before the write, because av_interleaved_write_frame takes over the data and
        // leaves the packet blank for the next round.
        m_packetBytes += static_cast<uint64_t>(packet->size);
        ++m_packetsWritten;
        // Writing the header may have changed the stream's time base, so it can differ from the
        // encoder's.
        av_packet_rescale_ts(packet, m_ff->codec->time_base, m_ff->stream->time_base);
        packet->stream_index = m_ff->stream->index;
        rc = av_interleaved_write_frame(m_ff->format.get(), packet);
        if (rc < 0)
            FailAv(CORVEX_ERR_IO, "Writing to '" + m_path + "' failed", rc);
    }
}

void VideoFileWriter::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_started)
        return;
    // A null frame starts the flush. The packets still held have to be written before the trailer,
    // which closes the container.
    int rc = avcodec_send_frame(m_ff->codec.get(), nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        FailAv(CORVEX_ERR_ERROR, "Flushing the video encoder failed", rc);
    Drain(true);
    rc = av_write_trailer(m_ff->format.get());
    if (rc < 0)
        FailAv(CORVEX_ERR_IO, "Cannot finish the video file '" + m_path + "'", rc);
    // Closing writes out what is still buffered, so a full disk may show only here. It also nulls
    // pb, and the deleter then leaves the file alone.
    rc = avio_closep(&m_ff->format->pb);
    if (rc < 0)
        FailAv(CORVEX_ERR_IO, "Cannot finish the video file '" + m_path + "'", rc);
}

uint64_t VideoFileWriter::PredictedSizeWithNextFrame() const
{
    const uint64_t written = m_ff->format->pb ? static_cast<uint64_t>(avio_tell(m_ff->format->pb)) : 0;
    // Frames inside the encoder (look-ahead) and the next one, at the average size so far.
    const uint64_t pending = m_framesSent - m_packetsWritten + 1;
    // Until the first packet arrives there is no average, and an eighth of the raw size is used
    // instead.
    const uint64_t perFrame = m_settings.encoding == Encoding::UncompressedAvi ? m_rawFrameBytes
                              : m_packetsWritten                               ? m_packetBytes / m_packetsWritten
                                                                               : m_rawFrameBytes / 8;
    // For H.264 with 10 frames sent and 6 packets of 60000 bytes in total, 5 frames are pending at
    // 10008 bytes: 50040 + 11 * 32 + 8192 = 58584 bytes on top of what is written.
    return written + pending * (perFrame + 8) + (m_framesSent + 1) * kIndexBytesPerFrame + kTrailerBytes;
}

void VideoFileWriter::Discard() noexcept
{
    m_finished = true;
    // Closes the file before it is examined and removed. Nothing that uses m_ff may be called
    // afterwards.
    m_ff.reset();
    // Only an empty file this writer created; never a device or another kind of file.
    std::error_code error;
    if (std::filesystem::is_regular_file(m_path, error) && std::filesystem::file_size(m_path, error) == 0)
        std::filesystem::remove(m_path, error);
}

}  // namespace Corvex::internal
