/*
 * Parses the binary bounding-box chunk into a list of typed boxes. The constructor checks the
 * header, then the total length, then each record, and throws on the first mismatch, so an object
 * built from data holds either the complete list or does not exist. The accessors only read what
 * the constructor stored.
 */
#include "Corvex/ChunkData.h"

#include "Internal.h"

#include <bit>
#include <cstring>
#include <string>

namespace Corvex
{
namespace
{

constexpr size_t kHeaderBytes = 4;
constexpr size_t kMinBoxBytes = 18;
// Up to three bytes may follow the last box, enough to pad the chunk to a multiple of four.
constexpr size_t kMaxPadding = 3;

// Builds the value byte by byte, so it needs neither alignment nor a little-endian host. The bytes
// FE FF give 0xFFFE, which is -2.
int16_t LittleInt16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

float LittleFloat(const uint8_t* p)
{
    const uint32_t bits = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    return std::bit_cast<float>(bits);
}

[[noreturn]] void Malformed(const std::string& what)
{
    internal::Fail(CORVEX_ERR_PARSING_CHUNK_DATA, "Malformed inference bounding-box chunk: " + what + ".");
}

}  // namespace

InferenceBoundingBoxResult::InferenceBoundingBoxResult(const uint8_t* data, int64_t lengthInBytes)
{
    if (lengthInBytes < 0)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "The length of inference chunk data cannot be negative.");
    if (data == nullptr && lengthInBytes > 0)
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "Inference chunk data is null but its length is not 0.");
    const auto length = static_cast<uint64_t>(lengthInBytes);
    if (length < kHeaderBytes)
        Malformed(std::to_string(length) + " bytes, fewer than the 4-byte header");
    const auto version = static_cast<int8_t>(data[0]);
    // Read as signed: a size byte of 128 or more turns negative and fails the minimum check below.
    const auto boxSize = static_cast<int8_t>(data[1]);
    const int16_t boxCount = LittleInt16(data + 2);
    if (version != 1)
        Malformed("version " + std::to_string(version) + " is not supported (expected 1)");
    if (boxSize < static_cast<int8_t>(kMinBoxBytes))
        Malformed("box size " + std::to_string(boxSize) + " is below the 18 bytes of a box record");
    if (boxCount < 0)
        Malformed("negative box count " + std::to_string(boxCount));
    // Two boxes of 18 bytes need 4 + 2 * 18 = 40 bytes, so lengths 40 to 43 pass. The 64-bit
    // product cannot overflow, as the count is at most 32767 and the size at most 127.
    const uint64_t needed = kHeaderBytes + uint64_t(boxCount) * uint64_t(boxSize);
    if (length < needed)
        Malformed(std::to_string(boxCount) + " boxes of " + std::to_string(boxSize) + " bytes need " +
                  std::to_string(needed) + " bytes, only " + std::to_string(length) + " given");
    if (length - needed > kMaxPadding)
        Malformed(std::to_string(length - needed) + " bytes after the last box");

    std::vector<InferenceBoundingBox> boxes;
    // Reserving the full count up front means the push_back calls below never reallocate, which
    // keeps the allocation inside TranslateStdErrors.
    internal::TranslateStdErrors([&] { boxes.reserve(static_cast<size_t>(boxCount)); });
    for (int i = 0; i < boxCount; ++i)
    {
        // Steps by the size given in the header, not by 18, so extra bytes at the end of longer
        // records are skipped.
        const uint8_t* record = data + kHeaderBytes + size_t(i) * size_t(boxSize);
        InferenceBoundingBox box;
        if (record[0] > INFERENCE_BOX_TYPE_ROTATED_RECTANGLE)
            Malformed("box " + std::to_string(i) + " has unknown type " + std::to_string(record[0]));
        box.boxType = static_cast<InferenceBoxType>(record[0]);
        box.classId = LittleInt16(record + 2);
        box.confidence = LittleFloat(record + 4);
        int16_t shape[5];
        // Bytes 8 to 17 hold five 16-bit values, which is where the 18-byte minimum comes from.
        // The box type decides how many are used: four, three or five.
        for (int k = 0; k < 5; ++k)
            shape[k] = LittleInt16(record + 8 + 2 * k);
        switch (box.boxType)
        {
        case INFERENCE_BOX_TYPE_RECTANGLE: box.rect = {shape[0], shape[1], shape[2], shape[3]}; break;
        case INFERENCE_BOX_TYPE_CIRCLE: box.circle = {shape[0], shape[1], shape[2]}; break;
        case INFERENCE_BOX_TYPE_ROTATED_RECTANGLE:
            box.rotatedRect = {shape[0], shape[1], shape[2], shape[3], shape[4]};
            break;
        }
        boxes.push_back(box);
    }
    m_version = version;
    m_boxSize = boxSize;
    m_boxes = std::move(boxes);
}

int8_t InferenceBoundingBoxResult::GetVersion() const
{
    return m_version;
}

int8_t InferenceBoundingBoxResult::GetBoxSize() const
{
    return m_boxSize;
}

int16_t InferenceBoundingBoxResult::GetBoxCount() const
{
    // The cast loses nothing, since the list was filled from a count that fitted int16_t.
    return static_cast<int16_t>(m_boxes.size());
}

InferenceBoundingBox InferenceBoundingBoxResult::GetBoxAt(uint16_t index) const
{
    if (index >= m_boxes.size())
        internal::Fail(CORVEX_ERR_INVALID_INDEX, "Box index " + std::to_string(index) + " is beyond the " +
                                                     std::to_string(m_boxes.size()) + " boxes of the result.");
    return m_boxes[index];
}

}  // namespace Corvex
