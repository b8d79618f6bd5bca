/*
 * Lets a caller record images into one video file at a time. Each Open overload checks the options
 * of its format, translates them into EncoderSettings and hands over to OpenWith, which creates
 * the Recorder that does the work. That m_recorder pointer is the whole open or closed state:
 * Append and Close need it set, Open needs it empty, and Close or an encoder failure reported by
 * Append empties it again. The size limit is kept here too, so it can be set before Open.
 */
#include "Corvex/CorvVideo.h"

#include "Internal.h"
#include "video/Recorder.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

namespace Corvex::Video
{

// The records are handed over by reference, so their layout is part of the interface.
static_assert(std::is_standard_layout_v<AVIOption> && sizeof(AVIOption) == 4 * 195);
// From reserved at 12 to the end at 4 * 195 = 780 there are 768 bytes. A new field has to take its
// room from there, or the size check fails.
static_assert(offsetof(AVIOption, width) == 4 && offsetof(AVIOption, height) == 8 &&
              offsetof(AVIOption, reserved) == 12);
static_assert(std::is_standard_layout_v<MJPGOption> && sizeof(MJPGOption) == 4 * 196);
static_assert(offsetof(MJPGOption, quality) == 4 && offsetof(MJPGOption, width) == 8 &&
              offsetof(MJPGOption, height) == 12 && offsetof(MJPGOption, reserved) == 16);
static_assert(std::is_standard_layout_v<H264Option> && sizeof(H264Option) == 4 * 260);
// Here 4 * 260 - 16 leaves 1024 bytes from reserved to the end.
static_assert(offsetof(H264Option, width) == 4 && offsetof(H264Option, height) == 8 &&
              offsetof(H264Option, bitrate) == 12 && offsetof(H264Option, reserved) == 16);

namespace
{

void CheckFrameRate(float frameRate)
{
    // isfinite is needed for NaN, which would pass both comparisons because each of them is false
    // for it.
    if (!std::isfinite(frameRate) || frameRate <= 0.0f || frameRate > 1000000.0f)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Video frame rate " + std::to_string(frameRate) +
                                                         " is not valid; it must be above 0 and at most 1000000");
}

[[noreturn]] void FailNotOpen(const char* operation)
{
    internal::Fail(CORVEX_ERR_NOT_INITIALIZED,
                   std::string("Cannot ") + operation + ": no video file is open (call Open first; Close ends a file)");
}

}  // namespace

CorvVideo::CorvVideo() = default;

// Errors that come up while finishing are swallowed by the recorder's destructor; a caller who
// wants to see them must call Close first.
CorvVideo::~CorvVideo() = default;  // the recorder finishes its file

void CorvVideo::Open(const char* pFileName, H264Option& pOption)
{
    CheckFrameRate(pOption.frameRate);
    if (pOption.bitrate == 0)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "H.264 bitrate must be above 0 bits per second");
    internal::EncoderSettings settings;
    settings.encoding = internal::Encoding::H264;
    settings.frameRate = pOption.frameRate;
    settings.bitrate = pOption.bitrate;
    // A width or height of 0 is passed on as it is and means that the first frame decides.
    OpenWith(pFileName, settings, pOption.width, pOption.height);
}

void CorvVideo::Open(const char* pFileName, MJPGOption& pOption)
{
    CheckFrameRate(pOption.frameRate);
    if (pOption.quality > 100)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Motion JPEG quality " + std::to_string(pOption.quality) +
                                                         " is not valid; it runs from 0 to 100");
    internal::EncoderSettings settings;
    settings.encoding = internal::Encoding::MotionJpeg;
    settings.frameRate = pOption.frameRate;
    settings.jpegQuality = pOption.quality;
    OpenWith(pFileName, settings, pOption.width, pOption.height);
}

void CorvVideo::Open(const char* pFileName, AVIOption& pOption)
{
    CheckFrameRate(pOption.frameRate);
    internal::EncoderSettings settings;
    settings.encoding = internal::Encoding::UncompressedAvi;
    settings.frameRate = pOption.frameRate;
    OpenWith(pFileName, settings, pOption.width, pOption.height);
}

void CorvVideo::OpenWith(const char* fileName, const internal::EncoderSettings& settings, unsigned int width,
                         unsigned int height)
{
    // Checked before anything is created, so a refused Open leaves the running recording as it
    // was.
    if (m_recorder)
        internal::Fail(CORVEX_ERR_RESOURCE_IN_USE,
                       "A video file is already open in this recorder; Close it before opening another");
    if (!fileName || !*fileName)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "The video file name is empty");
    // If the constructor throws, m_recorder stays empty and Open can be tried again. The size is
    // widened before the shift: 4096 MB becomes 4294967296 bytes, which a 32-bit shift would turn
    // into 0, meaning no limit.
    m_recorder =
        std::make_unique<internal::Recorder>(fileName, settings, width, height, uint64_t{m_maximumFileSizeMB} << 20);
}

void CorvVideo::Append(ImagePtr pImage)
{
    if (!m_recorder)
        FailNotOpen("append a frame");
    try
    {
        // A frame refused for its size or format throws as well, but Failed() then stays false and
        // the recording goes on with the next frame.
        m_recorder->Append(pImage);
    }
    catch (...)
    {
        // A failure of the encoder ends the recording; its file was finished.
        if (m_recorder->Failed())
            m_recorder.reset();
        throw;
    }
}

void CorvVideo::Close()
{
    if (!m_recorder)
        FailNotOpen("close the video");
    // The recorder goes away even when finishing fails: the file is as complete as it can be.
    const std::unique_ptr<internal::Recorder> recorder = std::move(m_recorder);
    // m_recorder is already empty at this point, so Open works again even if this throws.
    recorder->Close();
}

void CorvVideo::SetMaximumFileSize(unsigned int size)
{
    // Remembered for later Opens and also passed to a running recording, where it counts from the
    // next frame the worker takes.
    m_maximumFileSizeMB = size;
    if (m_recorder)
        m_recorder->SetMaximumFileBytes(uint64_t{size} << 20);
}

}  // namespace Corvex::Video
