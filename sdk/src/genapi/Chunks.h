#pragma once

// Chunk data of delivered images, read through a node map's chunk ports.

#include "Corvex/GenApi/NodeMap.h"

#include <cstdint>
#include <span>

namespace Corvex::GenApi::engine
{

// One chunk of a payload: its ID and its bytes (borrowed).
struct ChunkView
{
    uint64_t id = 0;
    std::span<const uint8_t> bytes;
};

/*
 * Shows the chunks of one image in map's chunk ports, as one step under the
 * map's lock: a port whose ChunkID is among chunks reads a copy of that
 * chunk's bytes (valid after the image's buffer is reused), every other chunk
 * port becomes unavailable. The registers on changed ports drop their caches
 * and their callbacks fire; the first callback failure is rethrown once all
 * have run.
 */
void AttachChunks(NodeMap& map, std::span<const ChunkView> chunks);

}  // namespace Corvex::GenApi::engine
