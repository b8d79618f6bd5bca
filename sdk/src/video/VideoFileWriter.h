#pragma once

// One video file: container, encoder and the conversion of frames into the
// encoder's pixel format, on FFmpeg's libraries. Not thread-safe; the
// recorder drives it from its worker thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C"
{
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace Corvex::internal
{

enum class Encoding
{
    UncompressedAvi,
    MotionJpeg,
    H264
};

struct EncoderSettings
{
    Encoding encoding = Encoding::UncompressedAvi;
    double frameRate = 15.0;
    unsigned int jpegQuality = 75;   // Motion JPEG: 0 .. 100
    unsigned int bitrate = 1000000;  // H.264: bits per second
};

// Geometry and pixel layout shared by every frame of a recording.
struct FrameLayout
{
    int width = 0;
    int height = 0;
    bool grey = false;  // the recording is Mono8
};

// A frame's pixels, rows packed without padding.
struct FramePixels
{
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

// The pixel format the encoder is fed with.
AVPixelFormat EncoderPixelFormat(Encoding encoding, bool grey) noexcept;
// Short name of the container format ("avi", "mp4").
const char* ContainerName(Encoding encoding) noexcept;

class VideoFileWriter
{
public:
    // Creates the file; throws CORVEX_ERR_IO when it cannot be written.
    VideoFileWriter(std::string path, const EncoderSettings& settings);
    ~VideoFileWriter();  // finishes the file if Finish was not called; never throws
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // Sets up the stream and writes the file header; once, before the first Write.
    void Start(const FrameLayout& layout);
    bool Started() const noexcept { return m_started; }
    void Write(const FramePixels& frame);
    // Flushes the encoder and writes the index; the file is then complete.
    void Finish();
    // Expected size of the file once the next frame is written and the file
    // finished, in bytes.
    uint64_t PredictedSizeWithNextFrame() const;
    uint64_t FramesWritten() const noexcept { return m_framesSent; }
    const std::string& Path() const noexcept { return m_path; }
    // Closes and removes the still empty file (a recording that never got a frame).
    void Discard() noexcept;

private:
    void Drain(bool flushing);
    void FillFrame(const FramePixels& frame);

    std::string m_path;
    EncoderSettings m_settings;
    struct FfmpegState;
    std::unique_ptr<FfmpegState> m_ff;
    bool m_started = false;
    bool m_finished = false;
    uint64_t m_framesSent = 0;
    uint64_t m_packetsWritten = 0;
    uint64_t m_packetBytes = 0;
    uint64_t m_rawFrameBytes = 0;
};

}  // namespace Corvex::internal
