// Chunk data of grabbed images, read through the camera's chunk features.

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"
#include "Corvex/GenApi/IValue.h"
#include "Corvex/System.h"
#include "acquisition/ChunkTrailer.h"

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Corvex;
using camera_test::WaitFor;

namespace
{

// EnableOnly walks this list and AbsentChunksAreNotAvailable checks it entry by entry. A chunk
// name passed to EnableOnly but missing here is never selected, so it has no effect.
const std::vector<std::string> kChunks = {"FrameID", "Timestamp", "ExposureTime", "Gain",        "Width",
                                          "Height",  "OffsetX",   "OffsetY",      "PixelFormat", "BlackLevel"};

// Fixture for the tests that go through a live camera. They set up chunks with EnableOnly before
// BeginAcquisition, then compare the chunk features with the images that GetNextImage or an image
// handler delivers.
class ChunkFeatures : public camera_test::OneCamera
{
protected:
    ChunkFeatures() : OneCamera("mono:320x240") {}

    // Chunk mode on with exactly these chunks enabled.
    void EnableOnly(const std::set<std::string>& enabled)
    {
        // Disabled chunks are written too, not just skipped, so a second call on the same camera
        // clears whatever the first one enabled.
        cam->ChunkModeActive.SetValue(true);
        for (const std::string& chunk : kChunks)
        {
            // ChunkEnable applies to the chunk selected at that moment, so the selector has to be
            // written first on each pass.
            cam->ChunkSelector.FromString(chunk.c_str());
            cam->ChunkEnable.SetValue(enabled.contains(chunk));
        }
    }

    // The ChunkID of a chunk's port, as the description spells it.
    std::string ChunkId(const std::string& chunk)
    {
        // The ID belongs to the port node, not the value node: for "Width" the lookup is
        // Chunk("WidthPort"), which resolves to "ChunkWidthPort".
        GenICam::gcstring value, attributes;
        Chunk(chunk + "Port")->GetProperty("ChunkID", value, attributes);
        return value.c_str();
    }

    // Takes names without the prefix, so "Gain" finds "ChunkGain". Callers dereference the result
    // directly, so the name must exist in the node map.
    GenApi::INode* Chunk(const std::string& chunk) { return cam->GetNodeMap().GetNode(("Chunk" + chunk).c_str()); }

    // The chunk feature's value as text, or the message of the error reading it raises.
    std::string Read(const std::string& chunk)
    {
        try
        {
            return dynamic_cast<GenApi::IValue&>(*Chunk(chunk)).ToString().c_str();
        }
        catch (const Exception& e)
        {
            // EXPECT does not end the function, so the text is still returned when the error code
            // is a different one. Callers tell a failed read from a value by the "error: " prefix.
            EXPECT_EQ(e.GetError(), GENICAM_ERR_ACCESS) << e.GetErrorMessage();
            return std::string("error: ") + e.GetErrorMessage();
        }
    }
};

}  // namespace

// A block's trailer comes after its data, so the payload can only be walked from the end. That is
// why the expected IDs run 3, 2, 1.
TEST(ChunkTrailer, FindsTheChunksOrRejectsTheWholePayload)
{
    // Blocks front to back, each followed by its big-endian ID and length.
    auto payload = [](const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks) {
        std::vector<uint8_t> bytes;
        for (const auto& [id, data] : blocks)
        {
            bytes.insert(bytes.end(), data.begin(), data.end());
            // Most significant byte first. Block 1 with data 9, 9, 9 becomes 09 09 09, then 00 00
            // 00 01 for the ID and 00 00 00 03 for the length.
            for (uint32_t word : {id, static_cast<uint32_t>(data.size())})
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
        return bytes;
    };
    // 35 bytes: 3 + 8 for block 1, 8 + 8 for block 2, and a bare 8-byte trailer for block 3, which
    // covers a zero length.
    const std::vector<uint8_t> good = payload({{1, {9, 9, 9}}, {2, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, {}}});
    std::vector<uint8_t> tooLong = good;
    // The length goes from 0 to 255, while only 27 bytes lie in front of this trailer.
    tooLong[tooLong.size() - 1] = 0xFF;  // block 3 claims bytes before the start
    std::vector<uint8_t> hugeLength = good;
    // In 32-bit arithmetic 0xFFFFFFFF plus the 8 trailer bytes wraps to 7, which would slip past a
    // check on the sum.
    std::fill(hugeLength.end() - 4, hugeLength.end(), uint8_t{0xFF});
    std::vector<uint8_t> leftover = good;
    leftover.insert(leftover.begin(), {0xAA, 0xBB, 0xCC});  // 3 bytes no trailer accounts for
    // An empty ids vector means parsing succeeds and finds nothing; nullopt means the payload is
    // refused as a whole, with no partial list.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<std::vector<uint64_t>> ids;
    };
    // In the last case 31 bytes remain and the final eight are 00 00 08 00 00 00 03 00. Read as a
    // trailer they give length 768, with only 23 bytes in front.
    const Case cases[] = {
        {"three blocks, last first", good, std::vector<uint64_t>{3, 2, 1}},
        {"empty payload", {}, std::vector<uint64_t>{}},
        {"length beyond the payload", tooLong, std::nullopt},
        {"length 0xFFFFFFFF", hugeLength, std::nullopt},
        {"bytes before the first block", leftover, std::nullopt},
        {"cut inside a trailer", std::vector<uint8_t>(good.begin() + 1, good.end() - 3), std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto chunks = acquisition::ParseChunkTrailer(c.bytes);
        // Must be an ASSERT: a wrong verdict ends the test here, before either optional is
        // dereferenced below.
        ASSERT_EQ(chunks.has_value(), c.ids.has_value());
        if (!chunks)
            continue;
        std::vector<uint64_t> ids;
        for (const auto& chunk : *chunks)
            ids.push_back(chunk.id);
        EXPECT_EQ(ids, *c.ids);
    }
    const auto chunks = acquisition::ParseChunkTrailer(good);
    // Index 1 is block 2. Blocks are listed backwards, but the bytes within one keep their payload
    // order.
    EXPECT_EQ(std::vector<uint8_t>((*chunks)[1].bytes.begin(), (*chunks)[1].bytes.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ChunkFeatures, FeaturesShowTheImageHandedOutLast)
{
    // 1234.5 is exact in binary floating point, so the comparison in the loop needs no tolerance.
    cam->ExposureTime.SetValue(1234.5);
    EnableOnly({"FrameID", "Timestamp", "ExposureTime", "Width"});
    cam->BeginAcquisition();
    for (int i = 0; i < 10; ++i)
    {
        ImagePtr image = cam->GetNextImage(5000);
        EXPECT_EQ(cam->ChunkFrameID.GetValue(), static_cast<int64_t>(image->GetFrameID()));
        EXPECT_EQ(cam->ChunkTimestamp.GetValue(), static_cast<int64_t>(image->GetTimeStamp()));
        EXPECT_EQ(cam->ChunkExposureTime.GetValue(), 1234.5);
        EXPECT_EQ(cam->ChunkWidth.GetValue(), static_cast<int64_t>(image->GetWidth()));
        // Gain was left out of EnableOnly, so it must stay unavailable while its neighbours update
        // with each image.
        EXPECT_FALSE(GenApi::IsAvailable(&cam->ChunkGain));
        image->Release();
    }
}

TEST_F(ChunkFeatures, AbsentChunksAreNotAvailable)
{
    // Nothing has been acquired yet, so the error must give that reason and not complain about a
    // missing chunk ID.
    EXPECT_NE(Read("FrameID").find("no image has been delivered"), std::string::npos) << Read("FrameID");
    struct Step
    {
        bool chunkMode;
        std::set<std::string> enabled;
    };
    // Each step drops chunks the one before had: their old values must not linger.
    const Step steps[] = {{true, {"FrameID", "Gain", "PixelFormat"}}, {true, {"Width"}}, {false, {"Width"}}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(::testing::Message()
                     << "chunk mode " << step.chunkMode << ", " << step.enabled.size() << " chunks");
        EnableOnly(step.enabled);
        // Has to follow EnableOnly, which turns chunk mode on. In the third step Width stays
        // enabled but the mode is off, so no chunk is expected.
        cam->ChunkModeActive.SetValue(step.chunkMode);
        cam->BeginAcquisition();
        cam->GetNextImage(5000)->Release();
        cam->EndAcquisition();
        for (const std::string& chunk : kChunks)
        {
            const bool present = step.chunkMode && step.enabled.contains(chunk);
            EXPECT_EQ(GenApi::IsAvailable(Chunk(chunk)), present) << chunk;
            const std::string read = Read(chunk);
            // Two checks work together: an absent chunk must fail with exactly this reason, and
            // the second EXPECT below catches a present chunk that fails with some other error.
            const bool saysWhy =
                read.starts_with("error: ") &&
                read.ends_with("(the last image delivered carries no chunk with ID " + ChunkId(chunk) + ")");
            EXPECT_EQ(saysWhy, !present) << chunk << ": " << read;
            EXPECT_EQ(read.starts_with("error: "), !present) << chunk << ": " << read;
        }
    }
}

TEST_F(ChunkFeatures, ValuesOutliveTheImageAndItsBuffer)
{
    EnableOnly({"FrameID", "Timestamp"});
    // One buffer and triggered frames: the next frame certainly lands where the released image was.
    cam->TLStream.StreamBufferCountMode.SetValue(StreamBufferCountMode_Manual);
    cam->TLStream.StreamBufferCountManual.SetValue(1);
    cam->TriggerMode.SetValue(TriggerMode_On);
    cam->BeginAcquisition();
    cam->TriggerSoftware.Execute();
    ImagePtr image = cam->GetNextImage(5000);
    const int64_t id = static_cast<int64_t>(image->GetFrameID());
    const int64_t timestamp = static_cast<int64_t>(image->GetTimeStamp());
    // Releasing before the second trigger frees the only buffer, so the second frame has somewhere
    // to go.
    image->Release();
    cam->TriggerSoftware.Execute();
    // Without this wait the reads below could run before the buffer is overwritten and would prove
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return cam->TLStream.StreamReceivedFrameCount.GetValue() >= 2; }));
    // The second frame has been received but not handed out, so the features must still show the
    // first.
    EXPECT_EQ(cam->ChunkFrameID.GetValue(), id);
    EXPECT_EQ(cam->ChunkTimestamp.GetValue(), timestamp);
    ImagePtr next = cam->GetNextImage(5000);
    EXPECT_EQ(cam->ChunkFrameID.GetValue(), id + 1);
    EXPECT_EQ(cam->ChunkTimestamp.GetValue(), static_cast<int64_t>(next->GetTimeStamp()));
}

TEST_F(ChunkFeatures, ImageHandlersReadTheirOwnImagesChunks)
{
    // The counters are atomic because the test thread polls them while callbacks may run on
    // another thread. The feature references belong to the camera, which must outlive the handler.
    struct Handler : ImageEventHandler
    {
        Handler(GenApi::IInteger& frameId, GenApi::IInteger& timestamp) : frameId(frameId), timestamp(timestamp) {}
        void OnImageEvent(ImagePtr image) override
        {
            try
            {
                if (frameId.GetValue() != static_cast<int64_t>(image->GetFrameID()) ||
                    timestamp.GetValue() != static_cast<int64_t>(image->GetTimeStamp()))
                    ++mismatches;
            }
            catch (const Exception&)
            {
                // A chunk that cannot be read inside the callback counts as a mismatch, and the
                // exception does not leave the handler.
                ++mismatches;
            }
            // Counted after the comparison, so a count of 20 means 20 finished checks.
            ++count;
        }
        GenApi::IInteger& frameId;
        GenApi::IInteger& timestamp;
        std::atomic<int> count{0};
        std::atomic<int> mismatches{0};
    };
    EnableOnly({"FrameID", "Timestamp"});
    Handler handler(cam->ChunkFrameID, cam->ChunkTimestamp);
    cam->RegisterEventHandler(handler, 0);
    cam->BeginAcquisition();
    EXPECT_TRUE(WaitFor([&] { return handler.count.load() >= 20; }));
    cam->EndAcquisition();
    // The handler is a local object, so it is unregistered before it goes out of scope.
    cam->UnregisterEventHandler(handler);
    EXPECT_EQ(handler.mismatches.load(), 0);
}

TEST_F(ChunkFeatures, ReadersOnOtherThreadsSeeOneImageAtATime)
{
    EnableOnly({"FrameID", "Timestamp"});
    cam->BeginAcquisition();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Needs no mutex of its own: only the reader touches it until join, and the test thread looks
    // at it afterwards.
    std::map<int64_t, std::set<int64_t>> seen;  // frame ID -> timestamps read with it
    std::thread reader([&] {
        GenApi::INodeMap& map = cam->GetNodeMap();
        while (!done.load())
        {
            {
                // Under the map's lock two reads come from the same image.
                GenApi::AutoLock lock(map.GetLock());
                // Before the first image is handed out there is nothing to read. The test sits
                // under the same lock as the reads it guards.
                if (GenApi::IsReadable(&cam->ChunkFrameID))
                {
                    seen[cam->ChunkFrameID.GetValue()].insert(cam->ChunkTimestamp.GetValue());
                    ++reads;
                }
            }
            // Yields with the lock already released, giving the acquiring thread a chance to take
            // it.
            std::this_thread::yield();
        }
    });
    // At least 200 frames, and on a loaded machine as many more as it takes
    // the reader to get its turn a few times.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The first 200 frames are unconditional. After that the loop goes on only while there are
    // fewer than 20 reads and the deadline has not passed.
    for (int i = 0; i < 200 || (reads.load() < 20 && std::chrono::steady_clock::now() < deadline); ++i)
        cam->GetNextImage(5000)->Release();
    done = true;
    reader.join();
    cam->EndAcquisition();
    // With no pairs recorded the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    // Timestamps rise with frame IDs; a pair mixing two images breaks the order or has two timestamps.
    int64_t previous = -1;
    // Say frames 7 and 8 have timestamps 700 and 800. A mixed pair (7, 800) gives frame 7 two
    // timestamps if it was also read correctly; otherwise frame 8's 800 is not greater than the
    // previous 800.
    for (const auto& [id, timestamps] : seen)
    {
        EXPECT_EQ(timestamps.size(), 1u) << "frame " << id;
        EXPECT_GT(*timestamps.begin(), previous) << "frame " << id;
        previous = *timestamps.begin();
    }
}
