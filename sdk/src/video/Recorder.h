#pragma once

// An open recording: the caller's side copies frames into a bounded queue,
// a worker thread encodes them into one file after another.

#include "video/VideoFileWriter.h"

#include "Corvex/Image.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Corvex::internal
{

class Recorder
{
public:
    // Frames waiting for the encoder; Append waits when this many are queued.
    static constexpr size_t kQueueCapacity = 16;

    // Creates the first file; throws if it cannot be written.
    Recorder(std::string path, const EncoderSettings& settings, unsigned int width, unsigned int height,
             uint64_t maximumFileBytes);
    // Finishes the recording without reporting errors (see Close).
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Append(const ImagePtr& image);
    // Encodes what is queued, finishes the file and stops the worker; raises
    // an error the worker met that was not reported yet.
    void Close();
    void SetMaximumFileBytes(uint64_t bytes);
    // Whether a failure of the worker has been raised to the caller; the
    // recording is over then.
    bool Failed();

private:
    void CheckFrame(const IImage& image, PixelFormatEnums format);
    void Run();
    void EncodeOne(FramePixels& frame, uint64_t maximumFileBytes);
    void RaisePendingError();  // caller side, m_mutex held
    std::string PiecePath(unsigned int piece) const;

    const std::string m_path;
    const EncoderSettings m_settings;
    FrameLayout m_layout;  // caller side; fixed by the first frame
    bool m_layoutKnown = false;

    std::mutex m_mutex;
    std::condition_variable m_frameQueued;
    std::condition_variable m_frameTaken;
    std::deque<FramePixels> m_queue;
    std::vector<std::vector<uint8_t>> m_spareBuffers;  // recycled pixel buffers
    bool m_closing = false;
    bool m_busy = false;  // the worker is encoding a frame
    std::exception_ptr m_error;
    bool m_reported = false;
    uint64_t m_maximumFileBytes = 0;

    // Worker side only.
    std::unique_ptr<VideoFileWriter> m_writer;
    unsigned int m_piece = 0;

    std::thread m_worker;  // last: started once everything else exists
};

}  // namespace Corvex::internal
