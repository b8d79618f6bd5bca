// Chunk data records: read from a node map's chunk features, kept per image,
// and the inference bounding-box chunk's parser.

#include "Corvex/Camera.h"
#include "Corvex/ChunkData.h"
#include "Corvex/EventHandler.h"
#include "Corvex/GenApi/NodeMap.h"
#include "genapi/Chunks.h"

#include "../../camera/CameraTestSupport.h"
#include "UtilityTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstring>

using namespace Corvex;
using utility_test::ErrorOf;

namespace
{

// Little-endian writer for inference chunks.
struct Bytes
{
    // Bytes in the order they are written. The methods below append here and return the object so
    // calls can be chained; tests also patch single bytes directly.
    std::vector<uint8_t> data;
    // Takes an int so callers need no casts; only the low eight bits are kept.
    Bytes& u8(int v)
    {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& i16(int v)
    {
        // Going through int16_t and then uint16_t gives the two's complement pattern as a
        // non-negative number, so the mask and shift split it cleanly: -20 is 0xFFEC, written as
        // EC FF.
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        return u8(u & 0xFF).u8(u >> 8);
    }
    Bytes& f32(float v)
    {
        // Copies the bit pattern instead of converting the value: 0.75 is 0x3F400000, written as
        // 00 00 40 3F.
        const auto u = std::bit_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            u8((u >> shift) & 0xFF);
        return *this;
    }
    // A box record of boxSize bytes: type, reserved, class, confidence, five shape values, filler.
    Bytes& box(int type, int classId, float confidence, std::array<int, 5> shape, int boxSize = 18)
    {
        // These fields take 1 + 1 + 2 + 4 = 8 bytes and the five shape values 10 more, which makes
        // the 18-byte minimum record.
        u8(type).u8(0).i16(classId).f32(confidence);
        for (int v : shape)
            i16(v);
        // Larger records get non-zero filler, so a parser that steps by 18 instead of boxSize
        // would read 0xEE as the next box's type.
        for (int i = 18; i < boxSize; ++i)
            u8(0xEE);
        return *this;
    }
};

// The four header bytes: version at 0, box size at 1, box count at 2 and 3, low byte first. The
// tests that patch bytes rely on these offsets.
Bytes Header(int version, int boxSize, int count)
{
    Bytes b;
    b.u8(version).u8(boxSize).i16(count);
    return b;
}

}  // namespace

// The parser must step by the box size in the header, not by the size it knows. Both sizes carry
// the same three boxes and must give the same results.
TEST(InferenceBoundingBoxResult, ParsesEachShapeAndSkipsWhatALaterVersionAdds)
{
    for (int boxSize : {18, 24})
    {
        SCOPED_TRACE(boxSize);
        Bytes bytes = Header(1, boxSize, 3);
        // How the five values are read depends on the type: a rectangle uses four as two corners,
        // a circle uses three as centre and radius, and a rotated rectangle uses all five, the
        // last being the angle. Negative and extreme values show that the fields are signed.
        bytes.box(0, 7, 0.75f, {10, -20, 30, 40, 0}, boxSize)
            .box(1, -3, 0.5f, {100, 200, 15, 0, 0}, boxSize)
            .box(2, 32767, 1.0f, {-1, -2, 300, 400, -45}, boxSize);
        const InferenceBoundingBoxResult result(bytes.data.data(), static_cast<int64_t>(bytes.data.size()));
        EXPECT_EQ(result.GetVersion(), 1);
        EXPECT_EQ(result.GetBoxSize(), boxSize);
        ASSERT_EQ(result.GetBoxCount(), 3);

        const InferenceBoundingBox rect = result.GetBoxAt(0);
        EXPECT_EQ(rect.boxType, INFERENCE_BOX_TYPE_RECTANGLE);
        EXPECT_EQ(rect.classId, 7);
        EXPECT_EQ(rect.confidence, 0.75f);
        EXPECT_EQ(rect.rect.topLeftXCoord, 10);
        EXPECT_EQ(rect.rect.topLeftYCoord, -20);
        EXPECT_EQ(rect.rect.bottomRightXCoord, 30);
        EXPECT_EQ(rect.rect.bottomRightYCoord, 40);
        EXPECT_EQ(rect.circle.radius, 0);  // the other shapes stay zero

        const InferenceBoundingBox circle = result.GetBoxAt(1);
        EXPECT_EQ(circle.boxType, INFERENCE_BOX_TYPE_CIRCLE);
        EXPECT_EQ(circle.classId, -3);
        EXPECT_EQ(circle.circle.centerXCoord, 100);
        EXPECT_EQ(circle.circle.centerYCoord, 200);
        EXPECT_EQ(circle.circle.radius, 15);
        EXPECT_EQ(circle.rect.topLeftXCoord, 0);

        const InferenceBoundingBox rotated = result.GetBoxAt(2);
        EXPECT_EQ(rotated.boxType, INFERENCE_BOX_TYPE_ROTATED_RECTANGLE);
        EXPECT_EQ(rotated.classId, 32767);
        EXPECT_EQ(rotated.rotatedRect.topLeftXCoord, -1);
        EXPECT_EQ(rotated.rotatedRect.bottomRightYCoord, 400);
        EXPECT_EQ(rotated.rotatedRect.rotationAngle, -45);

        // Copies are independent values.
        InferenceBoundingBoxResult copy(result);
        // Overwriting the copy with an empty result must leave the three boxes of the original in
        // place.
        copy = InferenceBoundingBoxResult();
        EXPECT_EQ(result.GetBoxCount(), 3);
        // Index 3 is one past the last box. 65535 would turn into -1 as a signed 16-bit number, so
        // it must not pass as being below the count.
        EXPECT_EQ(ErrorOf([&] { result.GetBoxAt(3); }), CORVEX_ERR_INVALID_INDEX);
        EXPECT_EQ(ErrorOf([&] { result.GetBoxAt(65535); }), CORVEX_ERR_INVALID_INDEX);
    }
}

TEST(InferenceBoundingBoxResult, DefaultsAndRecordsStartAtZero)
{
    // An empty result answers its getters with zeros, but asking for a box is still an index
    // error.
    const InferenceBoundingBoxResult empty;
    EXPECT_EQ(empty.GetVersion(), 0);
    EXPECT_EQ(empty.GetBoxSize(), 0);
    EXPECT_EQ(empty.GetBoxCount(), 0);
    EXPECT_EQ(ErrorOf([&] { empty.GetBoxAt(0); }), CORVEX_ERR_INVALID_INDEX);
    // A const object without an initialiser compiles only if the type supplies its own defaults,
    // so this declaration tests that as well.
    const InferenceBoundingBox box;
    EXPECT_EQ(box.boxType, INFERENCE_BOX_TYPE_RECTANGLE);
    EXPECT_EQ(box.classId, 0);
    EXPECT_EQ(box.confidence, 0.0f);
    EXPECT_EQ(box.rect.bottomRightYCoord, 0);
    EXPECT_EQ(box.circle.radius, 0);
    EXPECT_EQ(box.rotatedRect.rotationAngle, 0);
    // No boxes at all is a valid result.
    const Bytes none = Header(1, 18, 0);
    // Length 4 is the header alone, the shortest input that parses.
    EXPECT_EQ(InferenceBoundingBoxResult(none.data.data(), 4).GetBoxCount(), 0);
}

TEST(InferenceBoundingBoxResult, TruncatedOrInconsistentDataIsRefused)
{
    // The valid base for the cases: 4 header bytes plus 2 x 18 gives 40.
    const Bytes good = Header(1, 18, 2).box(0, 1, 0.5f, {1, 2, 3, 4, 0}).box(1, 2, 0.5f, {5, 6, 7, 0, 0});
    // Works on a copy, so each patched case differs from the valid data in a single byte.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b.data[at] = value;
        return b.data;
    };
    // Up to three spare bytes after the boxes pass as alignment padding; the fourth, in overlong,
    // makes the data inconsistent.
    std::vector<uint8_t> padded = good.data;
    padded.insert(padded.end(), 3, 0);
    std::vector<uint8_t> overlong = good.data;
    overlong.insert(overlong.end(), 4, 0);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> data;
        int64_t length;
        Error code;
    };
    // Offset 4 + 18 is the type byte of the second box. A count of 3 needs 4 + 54 = 58 bytes where
    // 40 exist. A box size of 17 would leave only 40 - 38 = 2 bytes over, within the padding
    // allowance, so the size itself has to be refused. Length 0 counts as bad data, whereas a
    // negative length is a bad argument.
    const Case cases[] = {
        {"whole", good.data, -1, CORVEX_ERR_SUCCESS},
        {"alignment padding", padded, -1, CORVEX_ERR_SUCCESS},
        {"cut inside the last box", good.data, static_cast<int64_t>(good.data.size()) - 1,
         CORVEX_ERR_PARSING_CHUNK_DATA},
        {"cut inside the header", good.data, 3, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"empty", good.data, 0, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"more than padding after the boxes", overlong, -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"unknown version", with(0, 2), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"box size below a record", with(1, 17), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"negative box size", with(1, 0x80), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"count beyond the data", with(2, 3), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"negative count", with(3, 0x80), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"unknown box type", with(4 + 18, 3), -1, CORVEX_ERR_PARSING_CHUNK_DATA},
        {"negative length", good.data, -5, CORVEX_ERR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
    {
        // -1 in the table stands for the whole vector, which is why the negative-length case uses
        // -5.
        const int64_t length = c.length == -1 ? static_cast<int64_t>(c.data.size()) : c.length;
        EXPECT_EQ(ErrorOf([&] { InferenceBoundingBoxResult(c.data.data(), length); }), c.code) << c.what;
    }
    // The length alone would be acceptable here, so the null pointer must be what is refused.
    EXPECT_EQ(ErrorOf([] { InferenceBoundingBoxResult(nullptr, 4); }), CORVEX_ERR_INVALID_PARAMETER);
}

namespace
{

// Chunk features as a device description lays them out: one port per chunk ID.
const char* const kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Chunky" VendorName="Vendor" ToolTip="tip" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0"
  SubMinorVersion="0" ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="FramePort"><ChunkID>1</ChunkID></Port>
  <Port Name="ExposurePort"><ChunkID>2</ChunkID></Port>
  <Port Name="ModePort"><ChunkID>3</ChunkID></Port>
  <Port Name="BoxPort"><ChunkID>4</ChunkID></Port>
  <IntReg Name="ChunkFrameID">
    <Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>FramePort</pPort>
    <Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
  <FloatReg Name="ChunkExposureTime">
    <Address>0</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>ExposurePort</pPort>
    <Endianess>LittleEndian</Endianess>
  </FloatReg>
  <Enumeration Name="ChunkCompressionMode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Lossless"><Value>2</Value></EnumEntry>
    <pValue>ChunkCompressionModeReg</pValue>
  </Enumeration>
  <IntReg Name="ChunkCompressionModeReg">
    <Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>ModePort</pPort>
    <Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
  <Register Name="ChunkInferenceBoundingBoxResult">
    <Address>0</Address><Length>40</Length><AccessMode>RO</AccessMode><pPort>BoxPort</pPort>
  </Register>
</RegisterDescription>
)";

// Copies the value in the host's byte order, which matches the LittleEndian registers of the
// description on a little-endian host. T must be trivially copyable.
template <class T>
std::vector<uint8_t> LittleBytes(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

}  // namespace

TEST(ChunkData, SetChunksReadsTheChunksSentAndRefusesTheOthers)
{
    GenApi::NodeMap map;
    map.LoadXMLFromString(kDescription);
    // Each payload has the length its register declares: 8 bytes for the frame and the exposure, 4
    // for the mode.
    const auto frame = LittleBytes<uint64_t>(4242);
    const auto exposure = LittleBytes<double>(1234.5);
    const auto mode = LittleBytes<uint32_t>(2);
    std::vector<uint8_t> boxes = Header(1, 18, 2)
                                     .box(0, 1, 0.5f, {1, 2, 3, 4, 0})
                                     .box(1, 2, 0.25f, {5, 6, 7, 0, 0})
                                     .data;  // 40 bytes, the register's length
    ASSERT_EQ(boxes.size(), 40u);
    // The numbers are the ChunkID values of the ports, which is how each payload finds its
    // register.
    const std::vector<GenApi::engine::ChunkView> all = {{1, frame}, {2, exposure}, {3, mode}, {4, boxes}};
    GenApi::engine::AttachChunks(map, all);

    ChunkData chunks;
    chunks.SetChunks(map);
    EXPECT_EQ(chunks.GetFrameID(), 4242);
    EXPECT_EQ(chunks.GetExposureTime(), 1234.5);
    // The getter gives the entry's value, 2 for Lossless, not its position in the list, which
    // would be 1.
    EXPECT_EQ(chunks.GetCompressionMode(), 2);
    const InferenceBoundingBoxResult result = chunks.GetInferenceBoundingBoxResult();
    ASSERT_EQ(result.GetBoxCount(), 2);
    EXPECT_EQ(result.GetBoxAt(1).circle.centerXCoord, 5);
    // A chunk read through the other kind of getter converts.
    const IChunkData& asInterface = chunks;
    EXPECT_EQ(asInterface.GetFrameID(), 4242);

    // The record is a snapshot: copies keep the values after the map shows another image.
    const ChunkData kept(chunks);
    // Attaching this list replaces the earlier one. After the next SetChunks the record must hold
    // the frame alone, with no exposure, mode or boxes left from before.
    const std::vector<GenApi::engine::ChunkView> frameOnly = {{1, frame}};
    GenApi::engine::AttachChunks(map, frameOnly);
    chunks.SetChunks(map);
    EXPECT_EQ(kept.GetExposureTime(), 1234.5);
    EXPECT_EQ(chunks.GetFrameID(), 4242);

    struct Absent
    {
        const char* what;
        std::function<void()> call;
    };
    // Three different reasons give the same error: the feature exists but its chunk did not come,
    // the description has no such feature, or SetChunks was never called on the record.
    const Absent absent[] = {
        {"chunk not sent", [&] { chunks.GetExposureTime(); }},
        {"enumeration not sent", [&] { chunks.GetCompressionMode(); }},
        {"boxes not sent", [&] { chunks.GetInferenceBoundingBoxResult(); }},
        {"feature the camera lacks", [&] { chunks.GetGain(); }},
        {"feature the camera lacks (integer)", [&] { chunks.GetLinePitch(); }},
        {"fresh record", [] { ChunkData().GetFrameID(); }},
    };
    for (const Absent& a : absent)
        EXPECT_EQ(ErrorOf(a.call), CORVEX_ERR_NOT_AVAILABLE) << a.what;

    // A malformed bounding-box chunk fails SetChunks and leaves the record as it was.
    std::vector<uint8_t> badBoxes = boxes;
    // Byte 0 is the version, so the parser refuses the chunk although its length still fits the
    // register.
    badBoxes[0] = 9;
    // The frame chunk is left out on purpose: the 4242 read after the failure can then come only
    // from the earlier SetChunks.
    const std::vector<GenApi::engine::ChunkView> bad = {{2, exposure}, {4, badBoxes}};
    GenApi::engine::AttachChunks(map, bad);
    EXPECT_EQ(ErrorOf([&] { chunks.SetChunks(map); }), CORVEX_ERR_PARSING_CHUNK_DATA);
    EXPECT_EQ(chunks.GetFrameID(), 4242);
}

class ImageChunkData : public camera_test::OneCamera
{
protected:
    // The width of 64 given here is what the Width chunk is compared with below.
    ImageChunkData() : OneCamera("mono:64x48") {}
};

TEST_F(ImageChunkData, EachImageKeepsTheChunksItWasDeliveredWith)
{
    // Set before acquisition starts, so the three images should all carry this exposure.
    cam->ExposureTime.SetValue(2500.0);
    cam->ChunkModeActive.SetValue(true);
    for (const char* chunk : {"FrameID", "Timestamp", "ExposureTime", "Width"})
    {
        // ChunkEnable acts on the chunk currently selected, so the selector has to be set first.
        // Gain is not enabled, and the test later relies on its absence.
        cam->ChunkSelector.FromString(chunk);
        cam->ChunkEnable.SetValue(true);
    }
    cam->BeginAcquisition();
    // All three images are held before the first is examined. If they shared one record, the
    // earlier ones would show the values of the last.
    std::vector<ImagePtr> images;
    for (int i = 0; i < 3; ++i)
        images.push_back(cam->GetNextImage(5000));
    for (ImagePtr& image : images)
    {
        const ChunkData& chunks = image->GetChunkData();
        // The chunk is compared with the image's own frame ID, so the test does not depend on
        // where numbering starts.
        EXPECT_EQ(chunks.GetFrameID(), static_cast<int64_t>(image->GetFrameID()));
        EXPECT_EQ(chunks.GetTimestamp(), static_cast<int64_t>(image->GetTimeStamp()));
        EXPECT_EQ(chunks.GetExposureTime(), 2500.0);
        EXPECT_EQ(chunks.GetWidth(), 64);
        EXPECT_EQ(ErrorOf([&] { chunks.GetGain(); }), CORVEX_ERR_NOT_AVAILABLE);
        image->Release();
        // The values are the image's own copy: they outlive its buffer.
        EXPECT_EQ(chunks.GetWidth(), 64);
    }
    cam->EndAcquisition();

    // Only the main switch is turned off; the single chunks stay enabled. An image taken now must
    // have no chunk values, not even ones left from the first acquisition.
    cam->ChunkModeActive.SetValue(false);
    cam->BeginAcquisition();
    ImagePtr plain = cam->GetNextImage(5000);
    EXPECT_EQ(ErrorOf([&] { plain->GetChunkData().GetFrameID(); }), CORVEX_ERR_NOT_AVAILABLE);
    plain->Release();
    cam->EndAcquisition();
}

TEST_F(ImageChunkData, HandlersGetImagesWithTheirOwnChunks)
{
    struct Handler : ImageEventHandler
    {
        // Counts problems instead of asserting, and the test body judges the total once delivery
        // has ended.
        void OnImageEvent(ImagePtr image) override
        {
            // A missing chunk raises an exception. Catching it here records a mismatch and keeps
            // it from leaving the handler.
            try
            {
                if (image->GetChunkData().GetFrameID() != static_cast<int64_t>(image->GetFrameID()))
                    ++mismatches;
            }
            catch (const Exception&)
            {
                ++mismatches;
            }
            // Raised last, so an image is counted only after its check is complete.
            ++count;
        }
        // Atomic because the test reads the counters while events may still be arriving.
        std::atomic<int> count{0};
        std::atomic<int> mismatches{0};
    };
    cam->ChunkModeActive.SetValue(true);
    cam->ChunkSelector.FromString("FrameID");
    cam->ChunkEnable.SetValue(true);
    Handler handler;
    cam->RegisterEventHandler(handler, 0);
    cam->BeginAcquisition();
    // A non-fatal check, so even after a timeout the lines below stop acquisition and unregister
    // the handler, which is a local object and must not be called after the test returns.
    EXPECT_TRUE(camera_test::WaitFor([&] { return handler.count.load() >= 20; }));
    cam->EndAcquisition();
    cam->UnregisterEventHandler(handler);
    // Read only after unregistering, so images that arrived beyond the first 20 are judged too.
    EXPECT_EQ(handler.mismatches.load(), 0);
}
