// Records raw frames from a file with libCorvVideo, for benchmarks:
//   corvex_video_tool <avi|mjpg|h264> <output> <width> <height> <Mono8|RGB8|BGR8> <raw frames> [frame rate]
//                     [quality (mjpg) | bitrate (h264)]
// Prints the number of frames and the seconds from Open to the end of Close.

#include "Corvex/CorvVideo.h"
#include "Corvex/Exception.h"
#include "image/ImageState.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace Corvex;

namespace
{

// The image borrows the caller's pixels: ownedData stays empty, so data must outlive the image.
// Rows are taken as tightly packed; at 640 pixels of RGB8 the stride is 640 * 3 = 1920 bytes.
ImagePtr WrapPixels(size_t width, size_t height, PixelFormatEnums format, size_t channels, std::byte* data)
{
    auto state = std::make_unique<internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = format;
    state->stride = width * channels;
    state->bufferSize = state->stride * height;
    state->imageSize = state->bufferSize;
    state->validPayloadSize = state->bufferSize;
    state->payloadType = PAYLOAD_TYPE_IMAGE;
    state->data = data;
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

}  // namespace

int main(int argc, char** argv)
{
    // Seven counts the program name and six required arguments. Usage errors exit with 2,
    // unreadable input and recording errors with 1.
    if (argc < 7)
    {
        std::fprintf(stderr,
                     "usage: %s <avi|mjpg|h264> <output> <width> <height> <Mono8|RGB8|BGR8> <raw frames> "
                     "[frame rate] [quality|bitrate]\n",
                     argv[0]);
        return 2;
    }
    const std::string codec = argv[1];
    const size_t width = std::strtoul(argv[3], nullptr, 10);
    const size_t height = std::strtoul(argv[4], nullptr, 10);
    const std::string formatName = argv[5];
    const float frameRate = argc > 7 ? std::strtof(argv[7], nullptr) : 15.0f;
    // Means quality for mjpg and bitrate for h264; avi takes no such value.
    const unsigned long extra = argc > 8 ? std::strtoul(argv[8], nullptr, 10) : 0;
    // A name other than Mono8 or BGR8 is treated as RGB8 without a message.
    const PixelFormatEnums format = formatName == "Mono8"  ? PixelFormat_Mono8
                                    : formatName == "BGR8" ? PixelFormat_BGR8
                                                           : PixelFormat_RGB8;
    const size_t channels = format == PixelFormat_Mono8 ? 1 : 3;
    std::ifstream input(argv[6], std::ios::binary);
    if (!input)
    {
        std::fprintf(stderr, "cannot read %s\n", argv[6]);
        return 1;
    }
    // One buffer serves the whole run. That works because Append copies the pixels, so the next
    // read may overwrite them.
    std::vector<std::byte> frame(width * height * channels);
    try
    {
        Video::CorvVideo video;
        const auto start = std::chrono::steady_clock::now();
        // Whatever is neither avi nor mjpg records as H.264. Quality and bitrate are set only when
        // given, so otherwise the library defaults stay in force.
        if (codec == "avi")
        {
            Video::AVIOption option;
            option.frameRate = frameRate;
            video.Open(argv[2], option);
        }
        else if (codec == "mjpg")
        {
            Video::MJPGOption option;
            option.frameRate = frameRate;
            if (argc > 8)
                option.quality = static_cast<unsigned>(extra);
            video.Open(argv[2], option);
        }
        else
        {
            Video::H264Option option;
            option.frameRate = frameRate;
            if (argc > 8)
                option.bitrate = static_cast<unsigned>(extra);
            video.Open(argv[2], option);
        }
        size_t frames = 0;
        // A short read makes the stream false, so an incomplete last frame is dropped: input
        // holding two and a half frames counts 2.
        while (input.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size())))
        {
            video.Append(WrapPixels(width, height, format, channels, frame.data()));
            ++frames;
        }
        // Close belongs inside the timed span because frames accepted by Append may still have to
        // be written. It can also raise a write error, which the handler below reports.
        video.Close();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::printf("frames %zu seconds %.6f\n", frames, elapsed.count());
    }
    catch (const Exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
