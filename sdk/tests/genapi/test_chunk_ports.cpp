// Chunk ports read the chunk data attached last: caches, callbacks, absence.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/NodeCallback.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/Pointer.h"
#include "genapi/Chunks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace Corvex::GenApi;
using engine::ChunkView;

// Two chunk ports; the counter register is cached, as device descriptions often have it.
const char* const kDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Chunky" VendorName="Vendor" ToolTip="tip" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0"
  SubMinorVersion="0" ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Port Name="CounterPort"><ChunkID>0A000002</ChunkID></Port>
  <Port Name="StatusPort"><ChunkID>0x1234</ChunkID></Port>
  <IntReg Name="ChunkCounter">
    <Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>CounterPort</pPort>
    <Cachable>WriteThrough</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
  <IntSwissKnife Name="DoubleCounter"><pVariable Name="C">ChunkCounter</pVariable><Formula>C*2</Formula></IntSwissKnife>
  <IntReg Name="ChunkStatus">
    <Address>0</Address><Length>2</Length><AccessMode>RO</AccessMode><pPort>StatusPort</pPort>
    <Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
</RegisterDescription>
)";

// Each test starts from a fresh map with no chunk attached, so both registers begin unreadable.
// Chunk bytes come in through AttachChunks, and the ChunkID of a port selects the chunk its
// register reads. DoubleCounter has no port of its own and gets its value through ChunkCounter.
class ChunkPorts : public ::testing::Test
{
protected:
    void SetUp() override { map.LoadXMLFromString(kDescription); }

    // The value, or the message of the error reading it raises.
    std::string Read(const char* name)
    {
        try
        {
            // The text is decimal, so the big-endian bytes 0, 0, 1, 0 come back as "256".
            return std::to_string(CIntegerPtr(map.GetNode(name))->GetValue());
        }
        catch (const Corvex::Exception& e)
        {
            // The prefix lets one table column hold either a value or a failure, both compared
            // with starts_with.
            return std::string("error: ") + e.GetErrorMessage();
        }
    }

    NodeMap map;
};

TEST_F(ChunkPorts, ReadTheChunksAttachedLast)
{
    int notifications = 0;
    // The callback sits on the formula node and not on the register, so the count also proves that
    // a change of chunks passes from ChunkCounter to the nodes computed from it.
    Register(map.GetNode("DoubleCounter"), [&](INode*) { ++notifications; });
    EXPECT_FALSE(IsAvailable(map.GetNode("ChunkCounter")));
    EXPECT_NE(Read("ChunkCounter").find("no image has been delivered"), std::string::npos) << Read("ChunkCounter");

    // Not const like its neighbours, because a byte is changed after attaching to show that the
    // map keeps a copy.
    std::vector<uint8_t> counter = {0, 0, 0, 7};
    const std::vector<uint8_t> status = {0, 3};
    const std::vector<uint8_t> otherCounter = {0, 0, 1, 0};
    struct Step
    {
        const char* what;
        std::vector<ChunkView> chunks;
        const char* counter;  // expected reading of ChunkCounter (prefix)
        const char* status;
        int notifications;  // callbacks of DoubleCounter so far
    };
    // The steps build on one another, and the notification counts are running totals. Losing the
    // counter is a change and raises the count to 3; attaching nothing while it is already absent
    // leaves it at 3.
    const Step steps[] = {
        {"both chunks", {{0x0A000002, counter}, {0x1234, status}}, "7", "3", 1},
        {"new counter, status gone", {{0x0A000002, otherCounter}}, "256", "error: Node is not readable", 2},
        {"unknown chunks only", {{0x99, status}}, "error: Node is not readable", "error: Node is not readable", 3},
        {"still nothing: no change to report", {}, "error: Node is not readable", "error: Node is not readable", 3},
        {"counter again", {{0x0A000002, counter}}, "7", "error: Node is not readable", 4},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Attaching replaces the whole set: a chunk absent from this step becomes unreadable and
        // does not keep the value of the step before.
        engine::AttachChunks(map, step.chunks);
        EXPECT_TRUE(Read("ChunkCounter").starts_with(step.counter)) << Read("ChunkCounter");
        EXPECT_TRUE(Read("ChunkStatus").starts_with(step.status)) << Read("ChunkStatus");
        EXPECT_EQ(notifications, step.notifications);
        // C*2 with C = 7. The last step returns to 7 after an absence, so the formula must recover
        // along with its register.
        if (Read("ChunkCounter") == "7")
            EXPECT_EQ(Read("DoubleCounter"), "14");
    }
    // Missing chunks say which, and the map holds its own copy of the bytes.
    EXPECT_NE(Read("ChunkStatus").find("carries no chunk with ID 0x1234"), std::string::npos) << Read("ChunkStatus");
    // Changes the caller's vector after the attach; the reading must stay 7.
    counter[3] = 9;
    EXPECT_EQ(Read("ChunkCounter"), "7");

    // A chunk shorter than its register is an error, never bytes from elsewhere.
    const std::vector<uint8_t> cut = {0, 5};
    // The ID is present but two bytes cannot fill the four-byte register, so the error is a range
    // error and not the "not readable" of an absent chunk.
    engine::AttachChunks(map, std::vector<ChunkView>{{0x0A000002, cut}});
    try
    {
        (void)CIntegerPtr(map.GetNode("ChunkCounter"))->GetValue();
        // Reached when the read did not throw. FAIL records the failure and returns from the test
        // without raising a Corvex exception, so the handler below cannot swallow it.
        FAIL() << "a 2-byte chunk read as a 4-byte register";
    }
    catch (const Corvex::Exception& e)
    {
        EXPECT_EQ(e.GetError(), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    }
}

}  // namespace
