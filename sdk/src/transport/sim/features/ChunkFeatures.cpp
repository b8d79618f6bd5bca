// The simulated camera's features: Chunk mode, the chunk selector and the chunk value nodes.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

#include "Corvex/CorvexDefs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Corvex::transport::sim
{

// Describes the chunk data to the host and produces the simulated inference results carried in it.
// The register map gets the chunk mode and enable nodes, plus raw XML with ports and registers
// through which the host decodes values from the payload. InferFrame derives a result and a block
// of boxes purely from the frame ID and image size, so equal inputs give equal output.
// ChunkValueCapacity gives the room a chunk value may need. The byte layout written by InferFrame
// and the addresses and length formula in the XML must change together.
void SimCamera::AddChunkDataControl(RegisterMap& r)
{
    // -- Chunk data --
    std::vector<EnumEntry> chunkEntries;
    // The enum value is the position in kChunks, and the same number indexes chunkEnable.
    // Reordering kChunks therefore changes what a stored selector or enable flag refers to.
    for (size_t i = 0; i < kNumChunks; ++i)
        chunkEntries.push_back({kChunks[i].name, static_cast<int64_t>(i)});
    r.Category("ChunkDataControl",
               {"ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkFrameID", "ChunkTimestamp",
                "ChunkExposureTime", "ChunkGain", "ChunkWidth", "ChunkHeight", "ChunkOffsetX", "ChunkOffsetY",
                "ChunkPixelFormat", "ChunkBlackLevel", "ChunkInferenceFrameId", "ChunkInferenceResult",
                "ChunkInferenceConfidence", "ChunkInferenceBoundingBoxResult"});
    AddBoolean(r, "ChunkModeActive", kLockable, &Settings::chunkModeActive);
    r.Enumeration("ChunkSelector", FeatureOptions{.selected = {"ChunkEnable"}}, chunkEntries,
                  Getter(&Settings::chunkSelector),
                  Setter(Setting<int64_t>{&Settings::chunkSelector, 0, static_cast<int64_t>(kNumChunks) - 1}));
    r.Boolean(
        "ChunkEnable", kLockable,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_settings->chunkEnable[m_settings->chunkSelector];
        },
        [this](bool v) {
            std::lock_guard lock(m_mutex);
            // Entry 0 is the image itself. Writing true to it is accepted and changes nothing;
            // only switching it off is refused.
            if (m_settings->chunkSelector == 0 && !v)
                Fail(GENICAM_ERR_ACCESS, "The image chunk is always enabled.");
            m_settings->chunkEnable[m_settings->chunkSelector] = v;
            ++m_generation;
        });
    // Chunk values live in the payload: one port per chunk ID, each an 8-byte register at 0.
    {
        std::string xml;
        auto chunkPort = [&](const ChunkDef& c) {
            char id[16];
            // The ID becomes eight upper-case hex digits, so 0x1A gives "0000001A"; with the
            // terminator that takes 9 of the 16 bytes.
            std::snprintf(id, sizeof id, "%08X", c.id);
            xml += std::string("  <Port Name=\"Chunk") + c.name + "Port\">\n    <ChunkID>" + id +
                   "</ChunkID>\n  </Port>\n";
        };
        // Starts at 1 because the image chunk has no value node.
        for (size_t i = 1; i < kNumChunks; ++i)
        {
            const auto& c = kChunks[i];
            chunkPort(c);
            // The port has already been added at this point, which the hand-written box registers
            // below rely on. Only the fixed 8-byte register is skipped, as the box block varies in
            // length.
            if (c.id == kChunkInferenceBoundingBoxResult)
                continue;
            // These four are read as 8-byte floating-point values, the rest as unsigned integers.
            // A new floating-point chunk has to be added to this test, or the host will show its
            // bit pattern as an integer.
            const bool isFloat = c.id == kChunkExposureTime || c.id == kChunkGain || c.id == kChunkBlackLevel ||
                                 c.id == kChunkInferenceConfidence;
            const std::string name = std::string("Chunk") + c.name;
            const std::string reg = std::string(isFloat ? "FloatReg" : "IntReg");
            xml += "  <" + reg + " Name=\"" + name +
                   "\" NameSpace=\"Standard\">\n    <Visibility>Expert</Visibility>\n"
                   "    <Address>0x0</Address>\n    <Length>8</Length>\n    <AccessMode>RO</AccessMode>\n    "
                   "<pPort>Chunk" +
                   c.name + "Port</pPort>\n    <Cachable>NoCache</Cachable>\n" +
                   (isFloat ? std::string() : std::string("    <Sign>Unsigned</Sign>\n")) +
                   "    <Endianess>LittleEndian</Endianess>\n  </" + reg + ">\n";
        }
        // The boxes are as long as their header says: version, box size, box count, then the records.
        xml += R"(  <Register Name="ChunkInferenceBoundingBoxResult" NameSpace="Standard">
    <Visibility>Expert</Visibility>
    <Address>0x0</Address>
    <pLength>ChunkInferenceBoundingBoxLength</pLength>
    <AccessMode>RO</AccessMode>
    <pPort>ChunkInferenceBoundingBoxResultPort</pPort>
    <Cachable>NoCache</Cachable>
  </Register>
  <IntSwissKnife Name="ChunkInferenceBoundingBoxLength">
    <Visibility>Invisible</Visibility>
    <pVariable Name="SIZE">ChunkInferenceBoxSize</pVariable>
    <pVariable Name="COUNT">ChunkInferenceBoxCount</pVariable>
    <Formula>4 + SIZE * COUNT</Formula>
  </IntSwissKnife>
  <IntReg Name="ChunkInferenceBoxSize">
    <Visibility>Invisible</Visibility>
    <Address>0x1</Address>
    <Length>1</Length>
    <AccessMode>RO</AccessMode>
    <pPort>ChunkInferenceBoundingBoxResultPort</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="ChunkInferenceBoxCount">
    <Visibility>Invisible</Visibility>
    <Address>0x2</Address>
    <Length>2</Length>
    <AccessMode>RO</AccessMode>
    <pPort>ChunkInferenceBoundingBoxResultPort</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
)";
        r.RawXml(xml);
    }
}

namespace
{

// Stores a value as two little-endian bytes, clamping it to the signed 16-bit range so that it
// cannot wrap: 40000 becomes 32767 and is written as FF 7F. The caller must have sized the buffer
// to hold at + 1.
void PutLE16(std::vector<uint8_t>& out, size_t at, int64_t value)
{
    const auto bits = static_cast<uint16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
    out[at] = static_cast<uint8_t>(bits);
    out[at + 1] = static_cast<uint8_t>(bits >> 8);
}

constexpr size_t kBoxHeaderBytes = 4;
// One record is type (1 byte), an unwritten byte, class (2), confidence (4) and five 16-bit values
// (10). The XML reads this size as a signed byte, so it must stay below 128.
constexpr size_t kBoxRecordBytes = 18;

// Rounds header plus records up to a multiple of 4: three boxes need 4 + 54 = 58 bytes and get 60,
// none gets 4. The XML length formula yields the unpadded 58, so the host's register ends before
// the padding.
size_t PaddedBoxBytes(size_t count)
{
    return (kBoxHeaderBytes + count * kBoxRecordBytes + 3) / 4 * 4;
}

}  // namespace

// Frame 7, for example, gives result 3, confidence 0.5 + 0.1 * 2 = 0.7 and three boxes; a frame ID
// divisible by 4 gives a header with no records.
SimInference InferFrame(uint64_t frameId, size_t width, size_t height)
{
    SimInference inference;
    inference.result = static_cast<int64_t>(frameId % 4);
    inference.confidence = 0.5 + 0.1 * static_cast<double>(frameId % 5);
    const size_t count = frameId % 4;
    auto& out = inference.boxes;
    // Sizes the block before anything is indexed, and zeroes the bytes that are never written: the
    // second byte of each record and the padding.
    out.assign(PaddedBoxBytes(count), 0);
    out[0] = 1;  // version
    out[1] = kBoxRecordBytes;
    PutLE16(out, 2, static_cast<int64_t>(count));
    const auto w = static_cast<int64_t>(width);
    const auto h = static_cast<int64_t>(height);
    for (size_t k = 0; k < count; ++k)
    {
        const size_t at = kBoxHeaderBytes + k * kBoxRecordBytes;
        const auto shape = static_cast<int64_t>(k);
        // The position moves right by two pixels a frame and wraps at the width. Frame 7 at width
        // 640 puts box 1 at (14 + 213) % 640 = 227. The max() avoids a division by zero for an
        // empty image.
        const int64_t x = (2 * static_cast<int64_t>(frameId % 65536) + shape * w / 3) % std::max<int64_t>(w, 1);
        const int64_t y = shape * h / 4;
        out[at] = static_cast<uint8_t>(k);  // box type: rectangle, circle, rotated rectangle
        PutLE16(out, at + 2, static_cast<int64_t>((frameId + k) % 4));
        const float confidence = 0.9f - 0.2f * static_cast<float>(k);
        std::memcpy(out.data() + at + 4, &confidence, 4);  // the host is little endian, as the chunk
        int64_t values[5] = {x, y, x + w / 8, y + h / 8, 0};
        // A circle replaces the far corner with a single size, min(w, h) / 16, which is 30 for 640
        // x 480, and leaves the fourth value zero.
        if (shape == INFERENCE_BOX_TYPE_CIRCLE)
        {
            values[2] = std::min(w, h) / 16;
            values[3] = 0;
        }
        else if (shape == INFERENCE_BOX_TYPE_ROTATED_RECTANGLE)
            values[4] = static_cast<int64_t>((15 * frameId) % 360);
        for (size_t v = 0; v < 5; ++v)
            PutLE16(out, at + 8 + 2 * v, values[v]);
    }
    return inference;
}

// An upper bound, not the size of a particular frame's value: boxes get room for
// kMaxInferenceBoxes records with padding, and other chunks the 8 bytes their registers declare.
size_t ChunkValueCapacity(uint32_t id)
{
    return id == kChunkInferenceBoundingBoxResult ? PaddedBoxBytes(kMaxInferenceBoxes) : 8;
}

}  // namespace Corvex::transport::sim
