#pragma once

/*
 * Video recording (libCorvVideo): a recorder writes a sequence of images to
 * a video file in one of three encodings, chosen by the option record given
 * to Open:
 *
 *   AVIOption   AVI of uncompressed frames (Mono8 as 8-bit grey palette,
 *               colour as 24-bit BGR).
 *   MJPGOption  Motion JPEG in AVI.
 *   H264Option  H.264 in MP4.
 *
 * Append copies the image's pixels and returns; encoding and writing happen
 * on the recorder's own thread, so recording does not stall acquisition and
 * the caller may release a stream image right after Append. An error of the
 * encoder or of the disk is raised by the next Append or by Close.
 *
 * All failures arrive as Corvex::Exception. One recorder is not to be used
 * from two threads at once.
 */

#include "Corvex/Image.h"

#include <cstdint>
#include <memory>

namespace Corvex::internal
{
class Recorder;
struct EncoderSettings;
}  // namespace Corvex::internal

namespace Corvex::Video
{

// A width or height of 0 takes the size of the first appended image.
struct AVIOption
{
    float frameRate = 15.0f;  // frames per second; sets the time base of the file
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int reserved[192] = {};
};

struct MJPGOption
{
    float frameRate = 15.0f;
    // 0 (smallest file) .. 100 (best picture); mapped linearly onto the JPEG
    // quantiser scale 31 .. 1 of the encoder.
    unsigned int quality = 75;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int reserved[192] = {};
};

// Encoded by x264 with preset "veryfast" and no tune, in YUV 4:2:0 so that
// every player decodes the file.
struct H264Option
{
    float frameRate = 15.0f;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int bitrate = 1000000;  // bits per second
    unsigned int reserved[256] = {};
};

class CorvVideo
{
public:
    CorvVideo();
    virtual ~CorvVideo();  // finishes an open file
    CorvVideo(const CorvVideo&) = delete;
    CorvVideo& operator=(const CorvVideo&) = delete;

    // Creates the file (replacing an existing one); fails if it cannot be
    // written or if the recorder is already open.
    virtual void Open(const char* pFileName, H264Option& pOption);
    virtual void Open(const char* pFileName, MJPGOption& pOption);
    virtual void Open(const char* pFileName, AVIOption& pOption);
    // Adds one frame. Images of Mono8, RGB8, BGR8, RGBa8 and BGRa8 are taken
    // as they are; other formats are converted to RGB8 first. All frames
    // have the size of the first (or of the options). An uncompressed
    // recording started with Mono8 takes only Mono8 frames. Waits while the
    // encoder is 16 frames behind.
    virtual void Append(ImagePtr pImage);
    // Writes the queued frames and finishes the file. A recording closed
    // without any frame leaves no file behind.
    virtual void Close();
    // Limit of one file in megabytes (2^20 bytes); 0 (the default) means no
    // limit. When the next frame would pass the limit, the current file is
    // finished and recording continues in a new one, named after the file
    // given to Open with a four-digit number before the extension:
    // "clip.avi", then "clip-0001.avi", "clip-0002.avi", ... Each file is
    // complete and playable. Applies to the open file too. For the compressed
    // encodings the size of the next frame is estimated from the frames so far.
    virtual void SetMaximumFileSize(unsigned int size);

private:
    void OpenWith(const char* fileName, const internal::EncoderSettings& settings, unsigned int width,
                  unsigned int height);

    std::unique_ptr<internal::Recorder> m_recorder;
    unsigned int m_maximumFileSizeMB = 0;
};

}  // namespace Corvex::Video
