/*
 * Keeps one image's chunk values as a snapshot, detached from the GenApi node map they were read
 * from. SetChunks reads the features named in kChunkNames into an array of slots, adds the
 * bounding-box register, and replaces the previous contents in one assignment. The named getters
 * then pick a slot by its Slot index and go through Integer or Float, which convert between the
 * two stored number types. A slot holding neither number makes its getter raise
 * CORVEX_ERR_NOT_AVAILABLE.
 */
#include "Corvex/ChunkData.h"

#include "Corvex/GenApi/IBoolean.h"
#include "Corvex/GenApi/IEnumeration.h"
#include "Corvex/GenApi/IFloat.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/INode.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IRegister.h"
#include "Internal.h"

#include <cmath>
#include <limits>
#include <string>

namespace Corvex
{
namespace
{

// The chunk features behind the getters, in getter order (the name without "Chunk").
constexpr const char* kChunkNames[ChunkData::kNumValues] = {
    "BlackLevel",
    "FrameID",
    "ExposureTime",
    "CompressionMode",
    "CompressionRatio",
    "Timestamp",
    "ExposureEndLineStatusAll",
    "Width",
    "Image",
    "Height",
    "Gain",
    "SequencerSetActive",
    "CRC",
    "OffsetX",
    "OffsetY",
    "SerialDataLength",
    "PartSelector",
    "PixelDynamicRangeMin",
    "PixelDynamicRangeMax",
    "TimestampLatchValue",
    "LineStatusAll",
    "CounterValue",
    "TimerValue",
    "ScanLineSelector",
    "EncoderValue",
    "LinePitch",
    "TransferBlockID",
    "TransferQueueCurrentBlockCount",
    "StreamChannelID",
    "Scan3dCoordinateScale",
    "Scan3dCoordinateOffset",
    "Scan3dInvalidDataValue",
    "Scan3dAxisMin",
    "Scan3dAxisMax",
    "Scan3dTransformValue",
    "Scan3dCoordinateReferenceValue",
    "InferenceFrameId",
    "InferenceResult",
    "InferenceConfidence",
};

// Indexes into both m_values and kChunkNames, so the two lists must keep the same order. An entry
// inserted in only one of them would make the later getters return a neighbour's value and name
// the wrong feature in errors.
enum Slot : size_t
{
    BlackLevel,
    FrameID,
    ExposureTime,
    CompressionMode,
    CompressionRatio,
    Timestamp,
    ExposureEndLineStatusAll,
    Width,
    // Slot 8, stored from "ChunkImage"; the one enumerator spelled differently from its entry in
    // kChunkNames.
    ImageChunk,
    Height,
    Gain,
    SequencerSetActive,
    CRC,
    OffsetX,
    OffsetY,
    SerialDataLength,
    PartSelector,
    PixelDynamicRangeMin,
    PixelDynamicRangeMax,
    TimestampLatchValue,
    LineStatusAll,
    CounterValue,
    TimerValue,
    ScanLineSelector,
    EncoderValue,
    LinePitch,
    TransferBlockID,
    TransferQueueCurrentBlockCount,
    StreamChannelID,
    Scan3dCoordinateScale,
    Scan3dCoordinateOffset,
    Scan3dInvalidDataValue,
    Scan3dAxisMin,
    Scan3dAxisMax,
    Scan3dTransformValue,
    Scan3dCoordinateReferenceValue,
    InferenceFrameId,
    InferenceResult,
    InferenceConfidence,
};

constexpr const char* kBoxesFeature = "ChunkInferenceBoundingBoxResult";

// Takes the complete feature name, "Chunk" prefix included. Integer and Float end on this call
// without a return statement, which is valid only because it never returns.
[[noreturn]] void NotSent(const std::string& feature)
{
    internal::Fail(CORVEX_ERR_NOT_AVAILABLE,
                   "The image carries no chunk for " + feature +
                       ": the camera did not send it (enable it with ChunkSelector and ChunkEnable, with "
                       "ChunkModeActive on).");
}

// A node that is absent and a node that exists but cannot be read both come back as null, so
// callers need a single test. The null test runs first, so IsReadable is asked only about a node
// that exists.
GenApi::INode* ReadableNode(GenApi::INodeMap& nodeMap, const std::string& name)
{
    GenApi::INode* node = nodeMap.GetNode(name.c_str());
    return node != nullptr && GenApi::IsReadable(node) ? node : nullptr;
}

}  // namespace

void ChunkData::SetChunks(GenApi::INodeMap& nodeMap)
{
    // One step under the map's lock: every value comes from the same image's chunks.
    GenApi::AutoLock lock(nodeMap.GetLock());
    // Values are collected in a fresh object and moved into *this at the end. If a node read or
    // the box parser throws, the previous contents stay as they were, and on success no value of
    // an earlier image survives in a slot this image did not fill.
    ChunkData filled;
    for (size_t i = 0; i < kNumValues; ++i)
    {
        GenApi::INode* node = ReadableNode(nodeMap, std::string("Chunk") + kChunkNames[i]);
        if (node == nullptr)
            continue;
        // The first matching interface decides the stored type: floats as double, the rest as
        // int64_t. Enumerations keep their integer value rather than their name, and booleans
        // become 1 or 0. A readable node with none of these interfaces leaves its slot untouched.
        if (auto* floatNode = dynamic_cast<GenApi::IFloat*>(node))
            filled.m_values[i] = floatNode->GetValue();
        else if (auto* integerNode = dynamic_cast<GenApi::IInteger*>(node))
            filled.m_values[i] = integerNode->GetValue();
        else if (auto* enumNode = dynamic_cast<GenApi::IEnumeration*>(node))
            filled.m_values[i] = enumNode->GetIntValue();
        else if (auto* booleanNode = dynamic_cast<GenApi::IBoolean*>(node))
            filled.m_values[i] = int64_t{booleanNode->GetValue() ? 1 : 0};
    }
    if (GenApi::INode* node = ReadableNode(nodeMap, kBoxesFeature))
    {
        if (auto* registerNode = dynamic_cast<GenApi::IRegister*>(node))
        {
            // A negative length is treated as 0. Zero bytes do not count as "no boxes": the parser
            // wants at least its 4-byte header and throws, which ends SetChunks before *this
            // changes.
            std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(0, registerNode->GetLength())));
            registerNode->Get(bytes.data(), static_cast<int64_t>(bytes.size()));
            filled.m_boxes = InferenceBoundingBoxResult(bytes.data(), static_cast<int64_t>(bytes.size()));
            // Set only after parsing succeeded; it separates a chunk with zero boxes from an image
            // without the chunk.
            filled.m_hasBoxes = true;
        }
    }
    *this = std::move(filled);
}

// Assigning a new object resets the slots, the boxes and m_hasBoxes together, so no getter can see
// a mix of old and new state.
void ChunkData::Clear()
{
    *this = ChunkData();
}

// Returns an integer slot unchanged and rounds a double slot, halves away from zero: 2.5 gives 3
// and -2.5 gives -3. The index must be a Slot value, because the array access is not range
// checked.
int64_t ChunkData::Integer(size_t index) const
{
    const Value& value = m_values[index];
    if (const auto* integer = std::get_if<int64_t>(&value))
        return *integer;
    if (const auto* real = std::get_if<double>(&value))
    {
        // A float feature read through an integer getter: nearest whole value, if representable.
        if (std::isfinite(*real) && std::abs(*real) < 9.2e18)
            return std::llround(*real);
        // Reached for NaN, infinities and magnitudes from 9.2e18 up. That limit lies just below
        // 2^63 (about 9.223e18), so a value that passes the test always fits the result of
        // llround.
        internal::Fail(CORVEX_ERR_INVALID_VALUE, std::string("Chunk") + kChunkNames[index] + " holds " +
                                                     std::to_string(*real) + ", which is not a 64-bit integer.");
    }
    NotSent(std::string("Chunk") + kChunkNames[index]);
}

double ChunkData::Float(size_t index) const
{
    const Value& value = m_values[index];
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    // An integer beyond 2^53 in magnitude may be rounded here, since a double has 53 bits of
    // precision.
    if (const auto* integer = std::get_if<int64_t>(&value))
        return static_cast<double>(*integer);
    NotSent(std::string("Chunk") + kChunkNames[index]);
}

// Returns a copy, which stays valid after a later SetChunks or Clear.
InferenceBoundingBoxResult ChunkData::GetInferenceBoundingBoxResult() const
{
    if (!m_hasBoxes)
        NotSent(kBoxesFeature);
    return m_boxes;
}

// clang-format off
double ChunkData::GetBlackLevel() const { return Float(BlackLevel); }
// The getter's return type, not the node's type, picks the reader. A feature that one camera
// exposes as a float and another as an integer therefore works through the same getter.
int64_t ChunkData::GetFrameID() const { return Integer(FrameID); }
double ChunkData::GetExposureTime() const { return Float(ExposureTime); }
int64_t ChunkData::GetCompressionMode() const { return Integer(CompressionMode); }
double ChunkData::GetCompressionRatio() const { return Float(CompressionRatio); }
int64_t ChunkData::GetTimestamp() const { return Integer(Timestamp); }
int64_t ChunkData::GetExposureEndLineStatusAll() const { return Integer(ExposureEndLineStatusAll); }
int64_t ChunkData::GetWidth() const { return Integer(Width); }
int64_t ChunkData::GetImage() const { return Integer(ImageChunk); }
int64_t ChunkData::GetHeight() const { return Integer(Height); }
double ChunkData::GetGain() const { return Float(Gain); }
int64_t ChunkData::GetSequencerSetActive() const { return Integer(SequencerSetActive); }
int64_t ChunkData::GetCRC() const { return Integer(CRC); }
int64_t ChunkData::GetOffsetX() const { return Integer(OffsetX); }
int64_t ChunkData::GetOffsetY() const { return Integer(OffsetY); }
int64_t ChunkData::GetSerialDataLength() const { return Integer(SerialDataLength); }
int64_t ChunkData::GetPartSelector() const { return Integer(PartSelector); }
int64_t ChunkData::GetPixelDynamicRangeMin() const { return Integer(PixelDynamicRangeMin); }
int64_t ChunkData::GetPixelDynamicRangeMax() const { return Integer(PixelDynamicRangeMax); }
int64_t ChunkData::GetTimestampLatchValue() const { return Integer(TimestampLatchValue); }
int64_t ChunkData::GetLineStatusAll() const { return Integer(LineStatusAll); }
int64_t ChunkData::GetCounterValue() const { return Integer(CounterValue); }
double ChunkData::GetTimerValue() const { return Float(TimerValue); }
int64_t ChunkData::GetScanLineSelector() const { return Integer(ScanLineSelector); }
int64_t ChunkData::GetEncoderValue() const { return Integer(EncoderValue); }
int64_t ChunkData::GetLinePitch() const { return Integer(LinePitch); }
int64_t ChunkData::GetTransferBlockID() const { return Integer(TransferBlockID); }
int64_t ChunkData::GetTransferQueueCurrentBlockCount() const { return Integer(TransferQueueCurrentBlockCount); }
int64_t ChunkData::GetStreamChannelID() const { return Integer(StreamChannelID); }
double ChunkData::GetScan3dCoordinateScale() const { return Float(Scan3dCoordinateScale); }
double ChunkData::GetScan3dCoordinateOffset() const { return Float(Scan3dCoordinateOffset); }
double ChunkData::GetScan3dInvalidDataValue() const { return Float(Scan3dInvalidDataValue); }
double ChunkData::GetScan3dAxisMin() const { return Float(Scan3dAxisMin); }
double ChunkData::GetScan3dAxisMax() const { return Float(Scan3dAxisMax); }
double ChunkData::GetScan3dTransformValue() const { return Float(Scan3dTransformValue); }
double ChunkData::GetScan3dCoordinateReferenceValue() const { return Float(Scan3dCoordinateReferenceValue); }
int64_t ChunkData::GetInferenceFrameId() const { return Integer(InferenceFrameId); }
int64_t ChunkData::GetInferenceResult() const { return Integer(InferenceResult); }
double ChunkData::GetInferenceConfidence() const { return Float(InferenceConfidence); }
// clang-format on

}  // namespace Corvex
