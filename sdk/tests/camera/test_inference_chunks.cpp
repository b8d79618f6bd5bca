// The simulated camera's inference chunks: what a grabbed image carries, and
// how a bounding-box chunk whose header disagrees with its size is refused.

#include "Corvex/Camera.h"
#include "Corvex/ChunkData.h"
#include "Corvex/GenApi/NodeMap.h"
#include "genapi/Chunks.h"

#include "CameraTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvex;

namespace
{

// FrameID is not in this list. EnableInference turns it on separately, because the tests use it as
// the reference that the inference values are checked against.
const char* const kInferenceChunks[] = {"InferenceFrameId", "InferenceResult", "InferenceConfidence",
                                        "InferenceBoundingBoxResult"};

class InferenceChunks : public camera_test::OneCamera
{
protected:
    InferenceChunks() : OneCamera("mono:320x240") {}

    // ChunkEnable applies to whichever chunk ChunkSelector names at that moment, so each name is
    // selected before its enable is written. Swapping the two lines would switch on the previously
    // selected chunk instead.
    void EnableInference()
    {
        cam->ChunkModeActive.SetValue(true);
        for (const char* chunk : kInferenceChunks)
        {
            cam->ChunkSelector.FromString(chunk);
            cam->ChunkEnable.SetValue(true);
        }
        cam->ChunkSelector.FromString("FrameID");
        cam->ChunkEnable.SetValue(true);
    }
};

// Turns an outcome into a comparable code: a normal return gives CORVEX_ERR_SUCCESS, a thrown
// Corvex Exception gives its own code. Other exception types are not caught and fail the calling
// test.
int ErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Exception& e)
    {
        return e.GetError();
    }
    return CORVEX_ERR_SUCCESS;
}

}  // namespace

TEST_F(InferenceChunks, EachImageCarriesTheDetectorsResultForItsFrame)
{
    EnableInference();
    cam->BeginAcquisition();
    for (int n = 0; n < 6; ++n)
    {
        ImagePtr image = cam->GetNextImage(5000);
        const ChunkData& chunks = image->GetChunkData();
        // The expected values below are computed from this id rather than from n, so the check
        // still holds if a frame is skipped. For frame 5 they are result 1, confidence 0.5 and one
        // box.
        const int64_t frame = chunks.GetFrameID();
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(chunks.GetInferenceFrameId(), frame);
        EXPECT_EQ(chunks.GetInferenceResult(), frame % 4);
        EXPECT_NEAR(chunks.GetInferenceConfidence(), 0.5 + 0.1 * static_cast<double>(frame % 5), 1e-12);

        const InferenceBoundingBoxResult boxes = chunks.GetInferenceBoundingBoxResult();
        EXPECT_EQ(boxes.GetVersion(), 1);
        EXPECT_EQ(boxes.GetBoxSize(), 18);
        // The count must match before the loop indexes the boxes. When the frame id is a multiple
        // of 4 there are no boxes and the loop body does not run.
        ASSERT_EQ(boxes.GetBoxCount(), frame % 4);
        for (int k = 0; k < boxes.GetBoxCount(); ++k)
        {
            const InferenceBoundingBox box = boxes.GetBoxAt(static_cast<uint16_t>(k));
            // Integer division truncates, so the horizontal spacing is 0, 106 and 213 for k = 0,
            // 1, 2. In frame 3, box 2 starts at x = 6 + 213 = 219 and y = 120, and its rotation
            // angle is 45.
            const int x = static_cast<int>((2 * frame + k * 320 / 3) % 320);
            const int y = k * 240 / 4;
            // The type follows the box index. A frame with three boxes, such as frame 3, therefore
            // takes all three branches of the switch.
            EXPECT_EQ(box.boxType, static_cast<InferenceBoxType>(k));
            EXPECT_EQ(box.classId, (frame + k) % 4);
            EXPECT_NEAR(box.confidence, 0.9 - 0.2 * k, 1e-6);
            switch (box.boxType)
            {
            case INFERENCE_BOX_TYPE_RECTANGLE:
                EXPECT_EQ(box.rect.topLeftXCoord, x);
                EXPECT_EQ(box.rect.topLeftYCoord, y);
                EXPECT_EQ(box.rect.bottomRightXCoord, x + 40);
                EXPECT_EQ(box.rect.bottomRightYCoord, y + 30);
                break;
            case INFERENCE_BOX_TYPE_CIRCLE:
                EXPECT_EQ(box.circle.centerXCoord, x);
                EXPECT_EQ(box.circle.centerYCoord, y);
                EXPECT_EQ(box.circle.radius, 15);
                break;
            case INFERENCE_BOX_TYPE_ROTATED_RECTANGLE:
                EXPECT_EQ(box.rotatedRect.topLeftXCoord, x);
                EXPECT_EQ(box.rotatedRect.bottomRightYCoord, y + 30);
                EXPECT_EQ(box.rotatedRect.rotationAngle, (15 * frame) % 360);
                break;
            }
        }
    }
    cam->EndAcquisition();
}

TEST_F(InferenceChunks, ChunksNotEnabledAreNotAvailable)
{
    cam->ChunkModeActive.SetValue(true);
    cam->ChunkSelector.FromString("InferenceResult");
    cam->ChunkEnable.SetValue(true);
    cam->BeginAcquisition();
    ImagePtr image = cam->GetNextImage(5000);
    const ChunkData& chunks = image->GetChunkData();
    // The FrameID chunk is not enabled here, so the expected result comes from the image's own
    // frame id.
    EXPECT_EQ(chunks.GetInferenceResult(), static_cast<int64_t>(image->GetFrameID() % 4));
    EXPECT_EQ(ErrorOf([&] { chunks.GetInferenceConfidence(); }), CORVEX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(ErrorOf([&] { chunks.GetInferenceBoundingBoxResult(); }), CORVEX_ERR_NOT_AVAILABLE);
    cam->EndAcquisition();
}

namespace
{

// The camera's description of the bounding-box chunk: a register as long as its header says.
const char* const kBoxDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Boxes" VendorName="Vendor" ToolTip="tip" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0"
  SubMinorVersion="0" ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="BoxPort"><ChunkID>0A00000F</ChunkID></Port>
  <Register Name="ChunkInferenceBoundingBoxResult">
    <Address>0</Address><pLength>BoxLength</pLength><AccessMode>RO</AccessMode><pPort>BoxPort</pPort>
    <Cachable>NoCache</Cachable>
  </Register>
  <IntSwissKnife Name="BoxLength">
    <pVariable Name="SIZE">BoxSize</pVariable><pVariable Name="COUNT">BoxCount</pVariable>
    <Formula>4 + SIZE * COUNT</Formula>
  </IntSwissKnife>
  <IntReg Name="BoxSize">
    <Address>1</Address><Length>1</Length><AccessMode>RO</AccessMode><pPort>BoxPort</pPort>
    <Cachable>NoCache</Cachable><Sign>Signed</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="BoxCount">
    <Address>2</Address><Length>2</Length><AccessMode>RO</AccessMode><pPort>BoxPort</pPort>
    <Cachable>NoCache</Cachable><Sign>Signed</Sign><Endianess>LittleEndian</Endianess>
  </IntReg>
</RegisterDescription>
)";

// Builds a box chunk holding exactly one box, whatever count the header declares. A 4-byte header
// is followed by 18 bytes of box data, then padding up to 24 bytes.
std::vector<uint8_t> OneRectangle(int declaredCount)
{
    // The count is split into low and high byte, matching the little-endian signed BoxCount
    // register. A count of -1 becomes FF FF and reads back as -1, so BoxLength evaluates to 4 + 18
    // * -1 = -14. A count of 2 asks for 40 bytes out of the 24 present.
    std::vector<uint8_t> bytes = {1, 18, static_cast<uint8_t>(declaredCount), static_cast<uint8_t>(declaredCount >> 8)};
    bytes.resize(4 + 18, 0);
    const float confidence = 0.75f;
    std::memcpy(bytes.data() + 8, &confidence, 4);
    bytes[12] = 7;        // top-left x
    bytes.resize(24, 0);  // padded to 4 bytes
    return bytes;
}

}  // namespace

TEST(InferenceChunkHeader, ACountTheChunkCannotHoldIsAnErrorNotARead)
{
    // One map serves all the cases. The description marks its registers NoCache, so the length is
    // worked out from the header attached for the current case, not from the one before.
    GenApi::NodeMap map;
    map.LoadXMLFromString(kBoxDescription);
    struct Case
    {
        const char* what;
        int declaredCount;
        bool valid;
    };
    const Case cases[] = {
        {"as many boxes as sent", 1, true},
        {"one box more than sent", 2, false},
        {"the largest count", 0x7FFF, false},
        {"a negative count", -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = OneRectangle(c.declaredCount);
        // The id has to equal the ChunkID of BoxPort in the description, since that is what ties
        // these bytes to the registers.
        const std::vector<GenApi::engine::ChunkView> chunks = {{0x0A00000F, bytes}};
        GenApi::engine::AttachChunks(map, chunks);
        ChunkData data;
        const int error = ErrorOf([&] { data.SetChunks(map); });
        if (c.valid)
        {
            ASSERT_EQ(error, CORVEX_ERR_SUCCESS);
            const InferenceBoundingBoxResult boxes = data.GetInferenceBoundingBoxResult();
            ASSERT_EQ(boxes.GetBoxCount(), 1);
            EXPECT_EQ(boxes.GetBoxAt(0).rect.topLeftXCoord, 7);
            EXPECT_FLOAT_EQ(boxes.GetBoxAt(0).confidence, 0.75f);
        }
        else
        {
            EXPECT_NE(error, CORVEX_ERR_SUCCESS);
            // After a refused SetChunks the box result reads as unavailable, the same answer as
            // for a chunk that was not enabled, so no partly parsed boxes can be picked up.
            EXPECT_EQ(ErrorOf([&] { data.GetInferenceBoundingBoxResult(); }), CORVEX_ERR_NOT_AVAILABLE);
        }
    }
}
