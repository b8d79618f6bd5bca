#pragma once

/*
 * Chunk data: the per-frame values a camera appends to an image (exposure
 * time, frame ID, timestamp, ...) and the result of an on-camera inference.
 */

#include "Corvex/CorvexDefs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace Corvex
{

namespace GenApi
{
struct INodeMap;
}

struct InferenceBoxRect
{
    int16_t topLeftXCoord = 0;
    int16_t topLeftYCoord = 0;
    int16_t bottomRightXCoord = 0;
    int16_t bottomRightYCoord = 0;
};

struct InferenceBoxCircle
{
    int16_t centerXCoord = 0;
    int16_t centerYCoord = 0;
    int16_t radius = 0;
};

struct InferenceBoxRotatedRect
{
    int16_t topLeftXCoord = 0;
    int16_t topLeftYCoord = 0;
    int16_t bottomRightXCoord = 0;
    int16_t bottomRightYCoord = 0;
    int16_t rotationAngle = 0;  // degrees
};

// One detection; boxType says which of the three shapes is meaningful.
struct InferenceBoundingBox
{
    InferenceBoxType boxType = INFERENCE_BOX_TYPE_RECTANGLE;
    int16_t classId = 0;
    float confidence = 0.0f;
    InferenceBoxRect rect;
    InferenceBoxCircle circle;
    InferenceBoxRotatedRect rotatedRect;
};

/*
 * The boxes of an inference result, parsed from the bytes of the camera's
 * bounding-box chunk. Layout (little endian, no padding):
 *
 *   offset  size  field
 *   0       1     version (signed; 1 is the only version)
 *   1       1     box size: bytes per box record (signed; at least 18)
 *   2       2     box count (signed, not negative)
 *   4       ...   box count records of box size bytes each:
 *     +0    1     box type (0 rectangle, 1 circle, 2 rotated rectangle)
 *     +1    1     reserved
 *     +2    2     class ID (signed)
 *     +4    4     confidence (IEEE-754 single)
 *     +8    10    shape, five signed 16-bit values: rectangle top-left x, y,
 *                 bottom-right x, y, 0; circle centre x, y, radius, 0, 0;
 *                 rotated rectangle top-left x, y, bottom-right x, y, angle
 *     +18   ...   bytes a later version may add (skipped)
 *   up to 3 bytes of padding after the last record (chunks are aligned).
 *
 * Data that is cut short, claims an unknown version or box type, a box size
 * below 18 or more trailing bytes than padding is refused with
 * CORVEX_ERR_PARSING_CHUNK_DATA.
 */
class InferenceBoundingBoxResult
{
public:
    InferenceBoundingBoxResult() = default;
    InferenceBoundingBoxResult(const uint8_t* data, int64_t lengthInBytes);
    InferenceBoundingBoxResult(const InferenceBoundingBoxResult& other) = default;
    InferenceBoundingBoxResult& operator=(const InferenceBoundingBoxResult& other) = default;

    int8_t GetVersion() const;
    int8_t GetBoxSize() const;
    int16_t GetBoxCount() const;
    // CORVEX_ERR_INVALID_INDEX beyond the count.
    InferenceBoundingBox GetBoxAt(uint16_t index) const;

private:
    int8_t m_version = 0;
    int8_t m_boxSize = 0;
    std::vector<InferenceBoundingBox> m_boxes;
};

/*
 * The chunk values of one image. SetChunks reads them from a node map's chunk
 * features (ChunkExposureTime, ChunkFrameID, ...; the bounding boxes from
 * the register ChunkInferenceBoundingBoxResult); a getter whose chunk the
 * camera did not send (feature missing or not readable) raises
 * CORVEX_ERR_NOT_AVAILABLE.
 */
class IChunkData
{
public:
    virtual ~IChunkData() = default;
    virtual void SetChunks(GenApi::INodeMap& nodeMap) = 0;
    virtual double GetBlackLevel() const = 0;
    virtual int64_t GetFrameID() const = 0;
    virtual double GetExposureTime() const = 0;
    virtual int64_t GetCompressionMode() const = 0;
    virtual double GetCompressionRatio() const = 0;
    virtual int64_t GetTimestamp() const = 0;
    virtual int64_t GetExposureEndLineStatusAll() const = 0;
    virtual int64_t GetWidth() const = 0;
    virtual int64_t GetImage() const = 0;
    virtual int64_t GetHeight() const = 0;
    virtual double GetGain() const = 0;
    virtual int64_t GetSequencerSetActive() const = 0;
    virtual int64_t GetCRC() const = 0;
    virtual int64_t GetOffsetX() const = 0;
    virtual int64_t GetOffsetY() const = 0;
    virtual int64_t GetSerialDataLength() const = 0;
    virtual int64_t GetPartSelector() const = 0;
    virtual int64_t GetPixelDynamicRangeMin() const = 0;
    virtual int64_t GetPixelDynamicRangeMax() const = 0;
    virtual int64_t GetTimestampLatchValue() const = 0;
    virtual int64_t GetLineStatusAll() const = 0;
    virtual int64_t GetCounterValue() const = 0;
    virtual double GetTimerValue() const = 0;
    virtual int64_t GetScanLineSelector() const = 0;
    virtual int64_t GetEncoderValue() const = 0;
    virtual int64_t GetLinePitch() const = 0;
    virtual int64_t GetTransferBlockID() const = 0;
    virtual int64_t GetTransferQueueCurrentBlockCount() const = 0;
    virtual int64_t GetStreamChannelID() const = 0;
    virtual double GetScan3dCoordinateScale() const = 0;
    virtual double GetScan3dCoordinateOffset() const = 0;
    virtual double GetScan3dInvalidDataValue() const = 0;
    virtual double GetScan3dAxisMin() const = 0;
    virtual double GetScan3dAxisMax() const = 0;
    virtual double GetScan3dTransformValue() const = 0;
    virtual double GetScan3dCoordinateReferenceValue() const = 0;
    virtual int64_t GetInferenceFrameId() const = 0;
    virtual int64_t GetInferenceResult() const = 0;
    virtual double GetInferenceConfidence() const = 0;
    virtual InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const = 0;

protected:
    IChunkData() = default;
    IChunkData(const IChunkData&) = default;
    IChunkData& operator=(const IChunkData&) = default;
};

class ChunkData : public IChunkData
{
public:
    // Every chunk absent.
    ChunkData() = default;
    ChunkData(const ChunkData& other) = default;
    ChunkData& operator=(const ChunkData& other) = default;
    ~ChunkData() override = default;

    // Replaces every value with what nodeMap's chunk features read now.
    void SetChunks(GenApi::INodeMap& nodeMap) override;
    // Every chunk absent again.
    void Clear();

    double GetBlackLevel() const override;
    int64_t GetFrameID() const override;
    double GetExposureTime() const override;
    int64_t GetCompressionMode() const override;
    double GetCompressionRatio() const override;
    int64_t GetTimestamp() const override;
    int64_t GetExposureEndLineStatusAll() const override;
    int64_t GetWidth() const override;
    int64_t GetImage() const override;
    int64_t GetHeight() const override;
    double GetGain() const override;
    int64_t GetSequencerSetActive() const override;
    int64_t GetCRC() const override;
    int64_t GetOffsetX() const override;
    int64_t GetOffsetY() const override;
    int64_t GetSerialDataLength() const override;
    int64_t GetPartSelector() const override;
    int64_t GetPixelDynamicRangeMin() const override;
    int64_t GetPixelDynamicRangeMax() const override;
    int64_t GetTimestampLatchValue() const override;
    int64_t GetLineStatusAll() const override;
    int64_t GetCounterValue() const override;
    double GetTimerValue() const override;
    int64_t GetScanLineSelector() const override;
    int64_t GetEncoderValue() const override;
    int64_t GetLinePitch() const override;
    int64_t GetTransferBlockID() const override;
    int64_t GetTransferQueueCurrentBlockCount() const override;
    int64_t GetStreamChannelID() const override;
    double GetScan3dCoordinateScale() const override;
    double GetScan3dCoordinateOffset() const override;
    double GetScan3dInvalidDataValue() const override;
    double GetScan3dAxisMin() const override;
    double GetScan3dAxisMax() const override;
    double GetScan3dTransformValue() const override;
    double GetScan3dCoordinateReferenceValue() const override;
    int64_t GetInferenceFrameId() const override;
    int64_t GetInferenceResult() const override;
    double GetInferenceConfidence() const override;
    InferenceBoundingBoxResult GetInferenceBoundingBoxResult() const override;

    // The number of scalar chunk values (every getter but the bounding boxes).
    static constexpr std::size_t kNumValues = 39;

private:
    using Value = std::variant<std::monostate, int64_t, double>;
    int64_t Integer(std::size_t index) const;
    double Float(std::size_t index) const;

    std::array<Value, kNumValues> m_values{};
    bool m_hasBoxes = false;
    InferenceBoundingBoxResult m_boxes;
};

}  // namespace Corvex
