#pragma once

/*
 * The chunk data of a payload. Blocks lie front to back (the image first),
 * each followed by a trailer of its chunk ID and its length, 4 bytes each,
 * big endian; so the chunks are found walking back from the payload's end.
 */

#include "genapi/Chunks.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Corvex::acquisition
{

// The chunks of a payload, last first; nullopt when the trailers do not add up
// to exactly the whole payload (a damaged or cut frame shows no chunk at all).
inline std::optional<std::vector<GenApi::engine::ChunkView>> ParseChunkTrailer(std::span<const uint8_t> payload)
{
    auto be32 = [](const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    };
    std::vector<GenApi::engine::ChunkView> chunks;
    size_t end = payload.size();
    while (end > 0)
    {
        if (end < 8)
            return std::nullopt;
        const uint32_t id = be32(payload.data() + end - 8);
        const uint32_t length = be32(payload.data() + end - 4);
        end -= 8;
        if (length > end)
            return std::nullopt;
        end -= length;
        chunks.push_back({id, payload.subspan(end, length)});
    }
    return chunks;
}

}  // namespace Corvex::acquisition
