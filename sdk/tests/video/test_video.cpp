// Recordings are read back with FFmpeg's command-line tools (ffprobe for the
// container facts, ffmpeg for the decoded pixels), not with our own code.

#include "Corvex/CorvVideo.h"
#include "Corvex/Exception.h"
#include "image/ImageState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

using namespace Corvex;
using namespace Corvex::Video;
namespace fs = std::filesystem;

namespace
{

using Pixels = std::vector<uint8_t>;

// Bytes per pixel for the formats used here. The default covers RGB8 and BGR8, and would also
// answer 3 for a format it does not know.
size_t ChannelsOf(PixelFormatEnums format)
{
    switch (format)
    {
    case PixelFormat_Mono8: return 1;
    case PixelFormat_RGBa8:
    case PixelFormat_BGRa8: return 4;
    default: return 3;
    }
}

// A smooth pattern that moves with the frame number: component c of pixel (x, y).
uint8_t PatternValue(size_t x, size_t y, size_t c, size_t frame)
{
    // Pixel (10, 9), component 1, frame 2 gives 5 + 3 + 8 + 50 = 66. Sums above 255 wrap. Frames
    // advance by 4, so the pattern repeats after 64 frames; tests that tell frames apart must stay
    // below that.
    return static_cast<uint8_t>((x / 2 + y / 3 + frame * 4 + c * 50) & 0xFF);
}

// The pattern as RGB24, i.e. what a decoder must give back.
Pixels ExpectedRgb(size_t width, size_t height, PixelFormatEnums format, size_t frame)
{
    // Mono8 puts component 0 into all three channels, because a decoder returns grey as equal red,
    // green and blue.
    Pixels rgb(width * height * 3);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            for (size_t c = 0; c < 3; ++c)
                rgb[(y * width + x) * 3 + c] = PatternValue(x, y, format == PixelFormat_Mono8 ? 0 : c, frame);
    return rgb;
}

// An image owning its pixels, rows padded by `padding` bytes, filled with the
// pattern in the image's own component order.
ImagePtr MakeImage(size_t width, size_t height, PixelFormatEnums format, size_t frame, size_t padding = 0)
{
    const size_t channels = ChannelsOf(format);
    const bool bgr = format == PixelFormat_BGR8 || format == PixelFormat_BGRa8;
    auto state = std::make_unique<Corvex::internal::ImageState>();
    state->width = width;
    state->height = height;
    state->pixelFormat = format;
    state->paddingX = padding;
    // Bytes from one row to the next. At width 96 in RGB8 with 5 bytes of padding this is 293,
    // while the pixels fill only 288 of them.
    state->stride = width * channels + padding;
    state->bufferSize = state->stride * height;
    state->imageSize = state->bufferSize;
    state->validPayloadSize = state->bufferSize;
    state->payloadType = PAYLOAD_TYPE_IMAGE;
    // The image state owns this block and data merely points into it. make_unique zeroes it, so
    // the padding bytes are 0 and not part of the pattern.
    state->ownedData = std::make_unique<std::byte[]>(state->bufferSize);
    state->data = state->ownedData.get();
    auto* bytes = reinterpret_cast<uint8_t*>(state->data);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            for (size_t c = 0; c < channels; ++c)
            {
                // Maps a storage position to its RGB component: in BGR order 0 becomes 2, 1 stays
                // and 2 becomes 0. Position 3 is alpha, which is left alone and written as 0xFF.
                const size_t rgbIndex = bgr && c < 3 ? 2 - c : c;
                bytes[y * state->stride + x * channels + c] =
                    c == 3 ? 0xFF : PatternValue(x, y, format == PixelFormat_Mono8 ? 0 : rgbIndex, frame);
            }
    return ImagePtr(BasePtr<IImage>(new Image(std::move(state))));
}

// Makes a path a single shell word. Inside single quotes only the quote itself is special, so it
// is written as close, escaped quote, reopen: a'b becomes 'a'\''b'.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char ch : text)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

// Runs a command and returns its standard output; an exit status other than 0 fails the test.
std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        ADD_FAILURE() << "cannot run: " << command;
        return output;
    }
    char buffer[65536];
    size_t got;
    // Appends by length because decoded video contains zero bytes. The pipe is read to its end
    // before pclose waits for the command.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return output;
}

bool HaveFfmpegTools()
{
    // A missing program makes the shell return a non-zero status, so this is false unless both
    // tools can be run.
    return std::system("ffprobe -version >/dev/null 2>&1") == 0 && std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// What ffprobe reports about a file. A frame count of -1 means that no count was found, which
// differs from a count of 0.
struct Probe
{
    std::string formatName, codecName, frameRate, pixelFormat;
    int width = 0, height = 0, frames = -1;
};

Probe ProbeFile(const fs::path& file)
{
    // With -count_frames ffprobe reads through the stream and counts, so the number does not rest
    // on what the container header claims.
    const std::string json = Run("ffprobe -v error -count_frames -show_entries "
                                 "format=format_name:stream=codec_name,width,height,r_frame_rate,nb_read_frames,"
                                 "pix_fmt -of json " +
                                 ShellQuote(file.string()));
    // Takes the first entry with this key from the JSON text. Group 2 holds a quoted value such as
    // "h264" and group 3 a bare one such as 96; a missing key gives an empty string.
    auto field = [&json](const char* key) {
        std::smatch match;
        const std::regex pattern(std::string("\"") + key + "\": (\"([^\"]*)\"|([^,\\n}]*))");
        if (!std::regex_search(json, match, pattern))
            return std::string();
        return match[2].matched ? match[2].str() : match[3].str();
    };
    Probe probe;
    probe.formatName = field("format_name");
    probe.codecName = field("codec_name");
    probe.frameRate = field("r_frame_rate");
    probe.pixelFormat = field("pix_fmt");
    const std::string width = field("width"), height = field("height"), frames = field("nb_read_frames");
    probe.width = width.empty() ? 0 : std::stoi(width);
    probe.height = height.empty() ? 0 : std::stoi(height);
    probe.frames = frames.empty() ? -1 : std::stoi(frames);
    return probe;
}

std::vector<Pixels> DecodeRgb(const fs::path& file, size_t width, size_t height)
{
    const std::string raw = Run("ffmpeg -v error -i " + ShellQuote(file.string()) + " -f rawvideo -pix_fmt rgb24 -");
    // Raw rgb24 output has no headers, so frames can be cut at fixed distances: 96 x 64 pixels
    // make 18432 bytes. A remainder means the decoded size is not the expected one.
    const size_t frameBytes = width * height * 3;
    EXPECT_EQ(raw.size() % frameBytes, 0u);
    std::vector<Pixels> frames;
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes)
        frames.emplace_back(raw.begin() + at, raw.begin() + at + frameBytes);
    return frames;
}

// Peak signal-to-noise ratio in decibels for two buffers of equal, non-zero length. An error of 8
// in each byte gives a mean square of 64 and about 30.1 dB, close to the limit used for lossy
// encodings. Identical buffers would divide by zero, so they return 99.
double Psnr(const Pixels& a, const Pixels& b)
{
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i)
        squares += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = squares / a.size();
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Runs fn and returns a copy of the exception, so the caller can also look at its text. If nothing
// is thrown the test is marked as failed and an empty Exception is returned. Other exception types
// pass through.
template <class Fn>
Exception ExpectCorvexError(Fn&& fn, Error code)
{
    try
    {
        fn();
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.GetError(), code) << e.GetErrorMessage();
        return e;
    }
    ADD_FAILURE() << "no Corvex::Exception";
    return Exception();
}

std::string MessageOf(const Exception& e)
{
    // The message pointer may be null, from which a std::string must not be built.
    return e.GetErrorMessage() ? e.GetErrorMessage() : "";
}

class VideoRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once with dir still empty. TearDown runs even so, which is why
        // it checks dir before removing anything.
        if (!HaveFfmpegTools())
            GTEST_SKIP() << "ffprobe/ffmpeg not installed (scripts/bootstrap.sh installs the ffmpeg package)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run at the same time in separate directories. A
        // leftover with the same name is removed first, so old files cannot pass for new output.
        dir = fs::temp_directory_path() / ("corvex_video_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    fs::path dir;
};

enum class Kind
{
    Avi,
    Mjpg,
    H264
};

void OpenWith(CorvVideo& video, const fs::path& file, Kind kind, float frameRate, unsigned width = 0,
              unsigned height = 0, unsigned quality = 75)
{
    switch (kind)
    {
    case Kind::Avi: {
        AVIOption option;
        option.frameRate = frameRate;
        option.width = width;
        option.height = height;
        video.Open(file.c_str(), option);
        break;
    }
    case Kind::Mjpg: {
        MJPGOption option;
        option.frameRate = frameRate;
        option.quality = quality;
        option.width = width;
        option.height = height;
        video.Open(file.c_str(), option);
        break;
    }
    case Kind::H264: {
        H264Option option;
        option.frameRate = frameRate;
        option.width = width;
        option.height = height;
        video.Open(file.c_str(), option);
        break;
    }
    }
}

}  // namespace

TEST(VideoOptions, DefaultsAndLayout)
{
    const AVIOption avi;
    EXPECT_EQ(avi.frameRate, 15.0f);
    EXPECT_EQ(avi.width, 0u);
    EXPECT_EQ(avi.height, 0u);
    const MJPGOption mjpg;
    EXPECT_EQ(mjpg.frameRate, 15.0f);
    EXPECT_EQ(mjpg.quality, 75u);
    const H264Option h264;
    EXPECT_EQ(h264.bitrate, 1000000u);
    // Pins the struct sizes at 780, 784 and 1040 bytes. Code built against these headers depends
    // on them, so a new field must not make a struct grow.
    EXPECT_EQ(sizeof(AVIOption), 195u * 4);
    EXPECT_EQ(sizeof(MJPGOption), 196u * 4);
    EXPECT_EQ(sizeof(H264Option), 260u * 4);
    for (unsigned value : h264.reserved)
        EXPECT_EQ(value, 0u);
}

TEST_F(VideoRecording, WritesPlayableFilesInEachEncoding)
{
    struct Case
    {
        Kind kind;
        PixelFormatEnums format;
        float frameRate;
        const char* container;
        const char* codec;
        const char* rate;
        double minimumPsnr;  // 99 for byte-exact
    };
    // Rates are compared as the fractions ffprobe prints, so 7.5 frames a second reads 15/2. The
    // four-channel formats must come back exact in red, green and blue; their alpha is not
    // compared.
    const Case cases[] = {
        {Kind::Avi, PixelFormat_Mono8, 25.0f, "avi", "rawvideo", "25/1", 99},
        {Kind::Avi, PixelFormat_RGB8, 15.0f, "avi", "rawvideo", "15/1", 99},
        {Kind::Avi, PixelFormat_BGR8, 7.5f, "avi", "rawvideo", "15/2", 99},
        {Kind::Avi, PixelFormat_BGRa8, 30.0f, "avi", "rawvideo", "30/1", 99},
        {Kind::Avi, PixelFormat_RGBa8, 30.0f, "avi", "rawvideo", "30/1", 99},
        {Kind::Mjpg, PixelFormat_RGB8, 25.0f, "avi", "mjpeg", "25/1", 30},
        {Kind::Mjpg, PixelFormat_Mono8, 25.0f, "avi", "mjpeg", "25/1", 30},
        {Kind::H264, PixelFormat_BGR8, 30.0f, "mp4", "h264", "30/1", 30},
        {Kind::H264, PixelFormat_Mono8, 12.0f, "mp4", "h264", "12/1", 30},
    };
    constexpr size_t width = 96, height = 64, frameCount = 12;
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("case " + std::to_string(index));
        const fs::path file = dir / ("clip" + std::to_string(index++) + (c.kind == Kind::H264 ? ".mp4" : ".avi"));
        {
            CorvVideo video;
            OpenWith(video, file, c.kind, c.frameRate);
            // Odd frames carry 5 bytes of padding per row and even frames none. The recorder
            // therefore has to use the stride of each image, even when it changes within one
            // recording.
            for (size_t frame = 0; frame < frameCount; ++frame)
                video.Append(MakeImage(width, height, c.format, frame, frame % 2 ? 5 : 0));
            video.Close();
        }
        const Probe probe = ProbeFile(file);
        EXPECT_NE(probe.formatName.find(c.container), std::string::npos) << probe.formatName;
        EXPECT_EQ(probe.codecName, c.codec);
        EXPECT_EQ(probe.width, int(width));
        EXPECT_EQ(probe.height, int(height));
        EXPECT_EQ(probe.frameRate, c.rate);
        EXPECT_EQ(probe.frames, int(frameCount));
        // Uncompressed Mono8 is stored with a palette and one byte per pixel; the colour formats
        // all end up as 24-bit BGR.
        if (c.kind == Kind::Avi)
            EXPECT_EQ(probe.pixelFormat, c.format == PixelFormat_Mono8 ? "pal8" : "bgr24");

        const auto decoded = DecodeRgb(file, width, height);
        // Stops here on a wrong count, because the loop below indexes decoded by frame number.
        ASSERT_EQ(decoded.size(), frameCount);
        for (size_t frame = 0; frame < frameCount; ++frame)
        {
            const Pixels expected = ExpectedRgb(width, height, c.format, frame);
            if (c.minimumPsnr >= 99)
                EXPECT_EQ(decoded[frame], expected) << "frame " << frame;
            else
                EXPECT_GE(Psnr(decoded[frame], expected), c.minimumPsnr) << "frame " << frame;
        }
    }
}

TEST_F(VideoRecording, MotionJpegQualityTradesSizeForFidelity)
{
    // Detailed content, so that the quantiser makes a difference.
    constexpr size_t width = 160, height = 120;
    ImagePtr image = MakeImage(width, height, PixelFormat_RGB8, 0);
    auto* bytes = static_cast<uint8_t*>(image->GetData());
    // A fixed seed gives the same noise on each run, so sizes and ratios are repeatable. The
    // unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    for (size_t i = 0; i < image->GetBufferSize(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Half the pattern is at most 127 and the noise at most 127, so the sum is at most 254 and
        // cannot wrap.
        bytes[i] = static_cast<uint8_t>(bytes[i] / 2 + ((seed >> 16) & 0x7F));
    }
    // The buffer can be compared directly with decoded RGB24 because the image is RGB8 and has no
    // row padding.
    const Pixels expected(bytes, bytes + image->GetBufferSize());
    std::map<unsigned, uintmax_t> sizes;
    std::map<unsigned, double> psnr;
    for (unsigned quality : {0u, 50u, 100u})
    {
        const fs::path file = dir / ("q" + std::to_string(quality) + ".avi");
        CorvVideo video;
        OpenWith(video, file, Kind::Mjpg, 10.0f, 0, 0, quality);
        video.Append(image);
        video.Close();
        sizes[quality] = fs::file_size(file);
        // With at(0), a decode that returned no frame throws instead of reading outside the
        // vector.
        psnr[quality] = Psnr(DecodeRgb(file, width, height).at(0), expected);
    }
    EXPECT_LT(sizes[0], sizes[50]);
    EXPECT_LT(sizes[50], sizes[100]);
    EXPECT_LT(psnr[0], psnr[50]);
    EXPECT_LT(psnr[50], psnr[100]);
}

TEST_F(VideoRecording, FramesAreCopiedSoTheCallerMayReuseItsBuffer)
{
    const fs::path file = dir / "reuse.avi";
    constexpr size_t width = 64, height = 32, frameCount = 40;
    CorvVideo video;
    OpenWith(video, file, Kind::Avi, 30.0f);
    for (size_t frame = 0; frame < frameCount; ++frame)
    {
        // Each image is wiped straight after Append. Had the recorder kept a pointer to the pixels
        // instead of a copy, frames not yet written would decode as black.
        ImagePtr image = MakeImage(width, height, PixelFormat_RGB8, frame);
        video.Append(image);
        std::memset(image->GetData(), 0, image->GetBufferSize());  // as a stream would reuse the buffer
    }
    video.Close();
    const auto decoded = DecodeRgb(file, width, height);
    ASSERT_EQ(decoded.size(), frameCount);
    for (size_t frame = 0; frame < frameCount; ++frame)
        EXPECT_EQ(decoded[frame], ExpectedRgb(width, height, PixelFormat_RGB8, frame)) << "frame " << frame;
}

TEST_F(VideoRecording, RefusedFramesLeaveTheFileValid)
{
    // A recording that takes one good frame, refuses a bad one and then goes on. The bad image
    // comes from a function, so it is made only when its case runs. Option sizes of 0 let the
    // first frame decide.
    struct Case
    {
        const char* name;
        Kind kind;
        unsigned optionWidth, optionHeight;
        PixelFormatEnums goodFormat;
        std::function<ImagePtr()> bad;
        std::vector<std::string> messageParts;
    };
    const Case cases[] = {
        {"size differs from the first frame",
         Kind::Avi,
         0,
         0,
         PixelFormat_RGB8,
         [] { return MakeImage(32, 32, PixelFormat_RGB8, 0); },
         {"32x32", "64"}},
        {"size differs from the options",
         Kind::Mjpg,
         64,
         48,
         PixelFormat_RGB8,
         [] { return MakeImage(64, 50, PixelFormat_RGB8, 0); },
         {"64x50", "48"}},
        {"colour frame in a Mono8 recording",
         Kind::Avi,
         0,
         0,
         PixelFormat_Mono8,
         [] { return MakeImage(64, 48, PixelFormat_RGB8, 0); },
         {"Mono8", "RGB8"}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / ("refused" + std::to_string(index++) + ".avi");
        CorvVideo video;
        OpenWith(video, file, c.kind, 15.0f, c.optionWidth, c.optionHeight);
        video.Append(MakeImage(64, 48, c.goodFormat, 0));
        // The colour frame in a Mono8 recording is a matter of format and expects
        // CORVEX_ERR_IM_NOT_SUPPORTED; the two size conflicts expect CORVEX_ERR_INVALID_PARAMETER.
        const Exception e =
            ExpectCorvexError([&] { video.Append(c.bad()); }, c.kind == Kind::Avi && c.goodFormat == PixelFormat_Mono8
                                                                  ? CORVEX_ERR_IM_NOT_SUPPORTED
                                                                  : CORVEX_ERR_INVALID_PARAMETER);
        for (const std::string& part : c.messageParts)
            EXPECT_NE(MessageOf(e).find(part), std::string::npos) << MessageOf(e);
        video.Append(MakeImage(64, 48, c.goodFormat, 1));
        video.Close();
        const Probe probe = ProbeFile(file);
        // Counts the good frames before and after the refusal. A 3 would mean that the bad frame
        // had been written too.
        EXPECT_EQ(probe.frames, 2);
        EXPECT_EQ(probe.width, 64);
        EXPECT_EQ(probe.height, 48);
    }
}

TEST_F(VideoRecording, OtherPixelFormatsGoThroughConversion)
{
    // Recorded after conversion to RGB8, or refused with a message naming the format.
    const fs::path file = dir / "bayer.avi";
    CorvVideo video;
    OpenWith(video, file, Kind::Avi, 15.0f);
    ImagePtr bayer = MakeImage(64, 48, PixelFormat_Mono8, 0);
    // Relabels a Mono8 image as Bayer data. Both use one byte per pixel, so stride and buffer size
    // stay right. State is reached through Image, as the pointer itself gives the interface.
    static_cast<Image*>(bayer.operator->())->State().pixelFormat = PixelFormat_BayerRG8;
    bool recorded = true;
    try
    {
        video.Append(bayer);
    }
    catch (const Exception& e)
    {
        recorded = false;
        EXPECT_NE(MessageOf(e).find("BayerRG8"), std::string::npos) << MessageOf(e);
        EXPECT_NE(MessageOf(e).find("RGB8"), std::string::npos) << MessageOf(e);
    }
    // Must be accepted in both outcomes: it has the same format as a converted Bayer frame, and
    // after a refusal it is the first frame of the recording.
    video.Append(MakeImage(64, 48, PixelFormat_RGB8, 0));
    video.Close();
    EXPECT_EQ(ProbeFile(file).frames, recorded ? 2 : 1);
}

TEST_F(VideoRecording, OrderRules)
{
    const fs::path file = dir / "order.avi";
    CorvVideo video;
    AVIOption option;
    const auto appendBeforeOpen =
        ExpectCorvexError([&] { video.Append(MakeImage(8, 8, PixelFormat_Mono8, 0)); }, CORVEX_ERR_NOT_INITIALIZED);
    EXPECT_NE(MessageOf(appendBeforeOpen).find("Open"), std::string::npos);
    ExpectCorvexError([&] { video.Close(); }, CORVEX_ERR_NOT_INITIALIZED);

    video.Open(file.c_str(), option);
    // The refused second Open must leave the running recording alone, which the following Append
    // and the final count of one frame confirm.
    const auto openTwice = ExpectCorvexError([&] { video.Open(file.c_str(), option); }, CORVEX_ERR_RESOURCE_IN_USE);
    EXPECT_NE(MessageOf(openTwice).find("already open"), std::string::npos);
    video.Append(MakeImage(8, 8, PixelFormat_Mono8, 0));
    video.Close();

    ExpectCorvexError([&] { video.Append(MakeImage(8, 8, PixelFormat_Mono8, 1)); }, CORVEX_ERR_NOT_INITIALIZED);
    ExpectCorvexError([&] { video.Close(); }, CORVEX_ERR_NOT_INITIALIZED);
    // A null image on a closed recorder reports the missing Open, so that check comes before the
    // one on the image. Once the recorder is open, the same call gives
    // CORVEX_ERR_INVALID_PARAMETER.
    ExpectCorvexError([&] { video.Append(ImagePtr()); }, CORVEX_ERR_NOT_INITIALIZED);
    EXPECT_EQ(ProbeFile(file).frames, 1);

    // The recorder can be opened again after Close.
    video.Open((dir / "again.avi").c_str(), option);
    ExpectCorvexError([&] { video.Append(ImagePtr()); }, CORVEX_ERR_INVALID_PARAMETER);
    video.Append(MakeImage(8, 8, PixelFormat_Mono8, 0));
    video.Close();
    EXPECT_EQ(ProbeFile(dir / "again.avi").frames, 1);
}

TEST_F(VideoRecording, InvalidOptionsAndPathsFailInOpen)
{
    CorvVideo video;
    AVIOption badRate;
    badRate.frameRate = 0.0f;
    ExpectCorvexError([&] { video.Open((dir / "a.avi").c_str(), badRate); }, CORVEX_ERR_INVALID_PARAMETER);
    // NaN compares false with any number, so a check of the form rate <= 0 would let it pass.
    badRate.frameRate = std::nanf("");
    ExpectCorvexError([&] { video.Open((dir / "a.avi").c_str(), badRate); }, CORVEX_ERR_INVALID_PARAMETER);
    MJPGOption badQuality;
    // One above the top of the scale, as 100 is accepted elsewhere in these tests.
    badQuality.quality = 101;
    ExpectCorvexError([&] { video.Open((dir / "a.avi").c_str(), badQuality); }, CORVEX_ERR_INVALID_PARAMETER);
    H264Option badBitrate;
    badBitrate.bitrate = 0;
    ExpectCorvexError([&] { video.Open((dir / "a.mp4").c_str(), badBitrate); }, CORVEX_ERR_INVALID_PARAMETER);
    H264Option oddSize;
    oddSize.width = 63;
    oddSize.height = 48;
    ExpectCorvexError([&] { video.Open((dir / "a.mp4").c_str(), oddSize); }, CORVEX_ERR_INVALID_PARAMETER);
    AVIOption good;
    ExpectCorvexError([&] { video.Open(nullptr, good); }, CORVEX_ERR_INVALID_PARAMETER);
    // Open does not create the parent directory. The error must contain the path, so the user can
    // see which part of it is absent.
    const auto unwritable =
        ExpectCorvexError([&] { video.Open((dir / "missing" / "a.avi").c_str(), good); }, CORVEX_ERR_IO);
    EXPECT_NE(MessageOf(unwritable).find("missing"), std::string::npos) << MessageOf(unwritable);
    // Nothing stays open after a failed Open.
    ExpectCorvexError([&] { video.Append(MakeImage(8, 8, PixelFormat_Mono8, 0)); }, CORVEX_ERR_NOT_INITIALIZED);

    // An odd first frame cannot start an H.264 recording; an even one can.
    H264Option h264;
    // Without a size in the options, the even-size rule can be applied only when the first frame
    // arrives. The refused 63-pixel frame must not fix the size, or the 64-pixel frame after it
    // would be turned down.
    video.Open((dir / "b.mp4").c_str(), h264);
    ExpectCorvexError([&] { video.Append(MakeImage(63, 48, PixelFormat_RGB8, 0)); }, CORVEX_ERR_INVALID_PARAMETER);
    video.Append(MakeImage(64, 48, PixelFormat_RGB8, 0));
    video.Close();
    EXPECT_EQ(ProbeFile(dir / "b.mp4").frames, 1);
}

TEST_F(VideoRecording, DestroyingAnOpenRecorderFinishesTheFile)
{
    const fs::path file = dir / "raii.mp4";
    {
        // No Close here: leaving the scope has to write out pending frames and complete the MP4
        // index, without which ffprobe could not read the file.
        CorvVideo video;
        OpenWith(video, file, Kind::H264, 15.0f);
        for (size_t frame = 0; frame < 5; ++frame)
            video.Append(MakeImage(64, 48, PixelFormat_RGB8, frame));
    }
    EXPECT_EQ(ProbeFile(file).frames, 5);
}

TEST_F(VideoRecording, ARecordingWithoutFramesLeavesNoFile)
{
    const fs::path file = dir / "empty.avi";
    CorvVideo video;
    OpenWith(video, file, Kind::Avi, 15.0f);
    // Closing with no frame appended is not an error.
    video.Close();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(VideoRecording, WriteErrorsReachTheCaller)
{
    // Every write to /dev/full fails: the error arrives at a later Append or at Close.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    CorvVideo video;
    OpenWith(video, "/dev/full", Kind::Avi, 15.0f);
    bool raised = false;
    try
    {
        // The 200 frames hold about 46 MB, so plenty of data is sent towards the device and the
        // failure has many chances to surface before Close.
        for (size_t frame = 0; frame < 200; ++frame)
            video.Append(MakeImage(320, 240, PixelFormat_RGB8, frame));
        video.Close();
    }
    catch (const Exception& e)
    {
        raised = true;
        EXPECT_EQ(e.GetError(), CORVEX_ERR_IO) << MessageOf(e);
    }
    EXPECT_TRUE(raised);
    // Cleaning up after the failure must not delete a path that the recorder did not create.
    EXPECT_TRUE(fs::exists("/dev/full"));
    // The failed recording is over.
    ExpectCorvexError([&] { video.Append(MakeImage(320, 240, PixelFormat_RGB8, 0)); }, CORVEX_ERR_NOT_INITIALIZED);
}

TEST_F(VideoRecording, SplitsIntoNumberedFilesUnderTheLimit)
{
    struct Case
    {
        Kind kind;
        size_t width, height, frames;
        PixelFormatEnums format;
    };
    // An uncompressed frame has 320 * 240 * 3 = 230400 bytes. Four make 921600, below the limit of
    // 1048576, and a fifth would make 1152000, so 20 frames need five files.
    const Case cases[] = {
        {Kind::Avi, 320, 240, 20, PixelFormat_RGB8},   // 225 KiB a frame: four to a file
        {Kind::Mjpg, 640, 480, 40, PixelFormat_RGB8},  // quality 100
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("case " + std::to_string(index));
        const fs::path base = dir / ("split" + std::to_string(index++) + ".avi");
        {
            CorvVideo video;
            // The limit is in units of 1 MiB, as the size check below shows, and is set before
            // Open.
            video.SetMaximumFileSize(1);
            OpenWith(video, base, c.kind, 15.0f, 0, 0, 100);
            for (size_t frame = 0; frame < c.frames; ++frame)
                video.Append(MakeImage(c.width, c.height, c.format, frame));
            video.Close();
        }
        std::vector<fs::path> pieces{base};
        // The first piece keeps the plain name and the next ones are numbered from 1, such as
        // split0-0001.avi. The search ends at the first number with no file.
        for (unsigned piece = 1;; ++piece)
        {
            char name[64];
            std::snprintf(name, sizeof name, "%s-%04u.avi", base.stem().c_str(), piece);
            if (!fs::exists(dir / name))
                break;
            pieces.push_back(dir / name);
        }
        EXPECT_GE(pieces.size(), 2u);
        // Counts on across the pieces, so a frame lost or repeated at a split shifts the expected
        // pattern and shows up as a mismatch.
        size_t frame = 0;
        for (const fs::path& piece : pieces)
        {
            SCOPED_TRACE(piece.filename().string());
            EXPECT_LE(fs::file_size(piece), 1u << 20);
            const Probe probe = ProbeFile(piece);
            EXPECT_GT(probe.frames, 0);
            const auto decoded = DecodeRgb(piece, c.width, c.height);
            EXPECT_EQ(int(decoded.size()), probe.frames);
            for (const Pixels& pixels : decoded)
            {
                // The counter moves on here, before the comparison, so the failure messages name
                // frame - 1.
                const Pixels expected = ExpectedRgb(c.width, c.height, c.format, frame++);
                if (c.kind == Kind::Avi)
                    EXPECT_EQ(pixels, expected) << "frame " << frame - 1;
                else
                    EXPECT_GE(Psnr(pixels, expected), 30.0) << "frame " << frame - 1;
            }
        }
        EXPECT_EQ(frame, c.frames);
    }
}
