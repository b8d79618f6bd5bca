// The simulated camera's features: Chunk mode, the chunk selector and the chunk value nodes.

// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/sim/SimCameraSettings.h"

#include <cstdio>
#include <vector>

namespace Corvex::transport::sim
{

void SimCamera::AddChunkDataControl(RegisterMap& r)
{
    // -- Chunk data --
    std::vector<EnumEntry> chunkEntries;
    for (size_t i = 0; i < kNumChunks; ++i)
        chunkEntries.push_back({kChunks[i].name, static_cast<int64_t>(i)});
    r.Category("ChunkDataControl", {"ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkFrameID", "ChunkTimestamp",
                                    "ChunkExposureTime", "ChunkGain", "ChunkWidth", "ChunkHeight", "ChunkOffsetX",
                                    "ChunkOffsetY", "ChunkPixelFormat", "ChunkBlackLevel"});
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
            std::snprintf(id, sizeof id, "%08X", c.id);
            xml += std::string("  <Port Name=\"Chunk") + c.name + "Port\">\n    <ChunkID>" + id +
                   "</ChunkID>\n  </Port>\n";
        };
        for (size_t i = 1; i < kNumChunks; ++i)
        {
            const auto& c = kChunks[i];
            chunkPort(c);
            const bool isFloat = c.id == kChunkExposureTime || c.id == kChunkGain || c.id == kChunkBlackLevel;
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
        r.RawXml(xml);
    }
}

}  // namespace Corvex::transport::sim
