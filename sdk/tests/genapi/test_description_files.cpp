// Third-party device descriptions, loaded and evaluated over a memory port
// laid out as their origin's tests laid it out.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/MemoryPort.h"
#include "Corvex/GenApi/NodeCallback.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/Pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Corvex::GenApi;
using Corvex::GenICam::gcstring;

// CORVEX_GENICAM_TEST_DATA has to be defined by the build as the root folder of the test data; the
// descriptions sit in its aravis subfolder.
std::string DataFile(const char* name)
{
    return std::string(CORVEX_GENICAM_TEST_DATA) + "/aravis/" + name;
}

// This has to be a macro: GTEST_SKIP returns from the function it is expanded in, which must
// therefore return void. Used in SetUp, it also keeps the test body from running.
#define REQUIRE_DATA(file)                                                                                             \
    if (!std::filesystem::exists(DataFile(file)))                                                                      \
    GTEST_SKIP() << "description file not found: " << DataFile(file)

// Turns the outcome of an action into a code that EXPECT_EQ can compare. Exceptions of other types
// pass through and fail the test.
Corvex::Error ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Corvex::Exception& error)
    {
        return error.GetError();
    }
    // An action that was expected to fail but did not shows up as a mismatch against this code.
    return Corvex::CORVEX_ERR_SUCCESS;
}

// Writes to the port directly, past the node map, so the map is not told of the change and cached
// values stay as they are. The value 0x01080001 is stored as the bytes 01 08 00 01.
void PutBigEndian32(MemoryPort& port, int64_t address, uint32_t value)
{
    const std::array<uint8_t, 4> bytes = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                                          uint8_t(value)};
    port.Write(bytes.data(), address, 4);
}

void PutString(MemoryPort& port, int64_t address, const std::string& text)
{
    // The extra byte is the terminating zero: "Fake" writes five bytes.
    port.Write(text.c_str(), address, static_cast<int64_t>(text.size() + 1));
}

// Reads the port itself, so the result is what has really reached the registers and not what a
// node has cached. The length must not be negative.
std::vector<uint8_t> Bytes(MemoryPort& port, int64_t address, int64_t length)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    port.Read(bytes.data(), address, length);
    return bytes;
}

// ---- tests-data-genicam.xml and its schema-1.1 rearrangement ----

class TestDescription : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // When the file is absent this leaves SetUp at once, before anything is loaded.
        REQUIRE_DATA(GetParam());
        map.LoadXMLFromFile(DataFile(GetParam()));
        // Only the port named "Device" is connected. The chunk ports stay unconnected, which
        // AccessModes relies on when it expects ChunkInt to be NA.
        ASSERT_TRUE(map.Connect(&port, "Device"));
    }

    // A missing node is recorded as a failure but null is still returned. Callers that wrap it in
    // a smart pointer then get a logical error on dereference instead of a crash.
    INode* N(const char* name)
    {
        INode* node = map.GetNode(name);
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    int64_t Int(const char* name) { return CIntegerPtr(N(name))->GetValue(); }
    double Float(const char* name) { return CFloatPtr(N(name))->GetValue(); }

    NodeMap map;
    // 64 KiB reaches past the highest register used here, IndexedRegister at 35128. Registers that
    // no test has written are expected to read as zero.
    MemoryPort port{0x10000};
};

TEST_P(TestDescription, IntegerAndFloatValuesAndRanges)
{
    // A referencing node reports limits of its own: P_RWInteger spans -20 to 20 in steps of 3
    // although RWInteger behind it spans -10 to 10 in steps of 2. Register nodes take their limits
    // from width and sign, so a four-bit field gives -8 to 7 signed and 0 to 15 unsigned. The
    // unsigned 64-bit IntRegisterA stops at INT64_MAX because the interface returns int64_t.
    const struct
    {
        const char* name;
        int64_t value, min, max, inc;
    } integers[] = {
        {"RWInteger", 1, -10, 10, 2},
        {"P_RWInteger", 1, -20, 20, 3},
        {"Table", 200, INT64_MIN, INT64_MAX, 1},
        {"Multiplexer", 200, INT64_MIN, INT64_MAX, 1},
        {"IntSwissKnifeTest", 0x1234, INT64_MIN, INT64_MAX, 1},
        {"IntSwissKnifeTestEntity", 0x10305070, INT64_MIN, INT64_MAX, 1},
        {"IntSwissKnifeTestEntity2", 3, INT64_MIN, INT64_MAX, 1},
        {"IntSwissKnifeTestSubAndConstant", 140, INT64_MIN, INT64_MAX, 1},
        {"IntSwissKnifeBug699228", 4, INT64_MIN, INT64_MAX, 1},
        {"IntConverter", 10, -922337203685477632, 922337203685477632, 1},  // 0.1 * the target's range
        {"IntConverterTestSubAndConstant", 10000, INT64_MIN, INT64_MAX, 1},
        {"IntRegisterA", 0, 0, INT64_MAX, 1},
        {"IntSigned32BitRegisterC", 0, INT32_MIN, INT32_MAX, 1},
        {"IntUnsigned32BitRegisterC", 0, 0, UINT32_MAX, 1},
        {"IntSigned16BitRegisterC", 0, INT16_MIN, INT16_MAX, 1},
        {"IntUnsigned16BitRegisterC", 0, 0, UINT16_MAX, 1},
        {"MaskedIntSignedRegisterC", 0, -8, 7, 1},
        {"MaskedIntUnsignedRegisterC", 0, 0, 15, 1},
    };
    for (const auto& c : integers)
    {
        // Names the table row in a failure message; the line number alone would be the same for
        // all rows.
        SCOPED_TRACE(c.name);
        const CIntegerPtr node(N(c.name));
        // Fatal on purpose: the calls below would throw on an invalid pointer.
        ASSERT_TRUE(node.IsValid());
        EXPECT_EQ(node->GetValue(), c.value);
        EXPECT_EQ(node->GetMin(), c.min);
        // The limit of IntConverter is computed in double. A tenth of INT64_MAX is about
        // 922337203685477580.7, doubles of that size are 128 apart, and the nearest one is
        // 922337203685477632.
        EXPECT_EQ(node->GetMax(), c.max);
        EXPECT_EQ(node->GetInc(), c.inc);
    }

    // The two large magnitudes are the greatest finite double and the greatest finite float.
    // FloatReg4C reports the range of the four bytes it stores, although its interface works in
    // double.
    const struct
    {
        const char* name;
        double value, min, max;
    } floats[] = {
        {"RWFloat", 0.1, -10.0, 10.0},
        {"P_RWFloat", 0.1, -20.0, 20.0},
        {"Converter", 200.0, 0.0, 2.0 * double(INT64_MAX)},
        {"ConverterEnumeration", 4.0, -1.7976931348623157e308, 1.7976931348623157e308},
        {"FloatTable", 200.2, -1.7976931348623157e308, 1.7976931348623157e308},
        {"FloatMultiplexer", 200.2, -1.7976931348623157e308, 1.7976931348623157e308},
        {"FloatReg4C", 0.0, -3.4028234663852886e38, 3.4028234663852886e38},
        {"FloatReg8C", 0.0, -1.7976931348623157e308, 1.7976931348623157e308},
    };
    for (const auto& c : floats)
    {
        SCOPED_TRACE(c.name);
        const CFloatPtr node(N(c.name));
        ASSERT_TRUE(node.IsValid());
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which values such as 0.1 and
        // 200.2 need after passing through formulas.
        EXPECT_DOUBLE_EQ(node->GetValue(), c.value);
        if (std::string(c.name) != "Converter")
        {
            EXPECT_DOUBLE_EQ(node->GetMin(), c.min);
            EXPECT_DOUBLE_EQ(node->GetMax(), c.max);
        }
    }
    // Like the limits, the increment belongs to the node asked and not to the one it refers to.
    // FloatTable has none, and HasInc is the way to find that out.
    EXPECT_DOUBLE_EQ(CFloatPtr(N("RWFloat"))->GetInc(), 2.0);
    EXPECT_DOUBLE_EQ(CFloatPtr(N("P_RWFloat"))->GetInc(), 3.0);
    EXPECT_FALSE(CFloatPtr(N("FloatTable"))->HasInc());
}

TEST_P(TestDescription, WritesGoThroughReferences)
{
    // A value has to fit the increment counted from the minimum on both nodes: 4 is -20 + 8 * 3
    // for P_RWInteger and -10 + 7 * 2 for RWInteger.
    CIntegerPtr(N("P_RWInteger"))->SetValue(4);
    EXPECT_EQ(Int("RWInteger"), 4);
    // 2 lies inside the range, but 22 above the minimum of -20 is no multiple of 3. An
    // off-increment value gives the same error as one beyond a limit.
    EXPECT_EQ(ErrorOf([&] { CIntegerPtr(N("P_RWInteger"))->SetValue(2); }), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    // 12 fits the increment, being -10 + 11 * 2, so it is the maximum of 10 that refuses it.
    EXPECT_EQ(ErrorOf([&] { CIntegerPtr(N("RWInteger"))->SetValue(12); }), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    // With verification off the value 3 is stored although -10 + 2k cannot reach it.
    CIntegerPtr(N("RWInteger"))->SetValue(3, false);  // unverified: off the increment
    EXPECT_EQ(Int("RWInteger"), 3);

    // Converter shows twice what ConverterValue holds, so 100 is stored as 50, and IntConverter, a
    // tenth of the same value, follows to 5. The starting values agree: 200 and 10 for a stored
    // 100.
    CFloatPtr(N("Converter"))->SetValue(100.0);
    EXPECT_EQ(Int("ConverterValue"), 50);
    EXPECT_EQ(Int("IntConverter"), 5);
    // The converter divides by 10 on the way in, so 2000 is stored as 200; reading it back
    // multiplies again.
    CIntegerPtr(N("IntConverterTestSubAndConstant"))->SetValue(2000);
    EXPECT_EQ(Int("IntConverterTestSubAndConstantValue"), 200);  // FormulaTo: FROM / XPLUS2

    const CBooleanPtr onOff(N("P_RWBoolean"));
    EXPECT_TRUE(onOff->GetValue());
    // This boolean has an off value of 42 instead of 0, so false appears as 42 in the integer it
    // refers to. RWBoolean is left unaffected and still reads true.
    onOff->SetValue(false);
    EXPECT_EQ(Int("RWBooleanValue"), 42);
    EXPECT_FALSE(onOff->GetValue());
    EXPECT_TRUE(CBooleanPtr(N("RWBoolean"))->GetValue());

    // Changing one input of the formula is enough: the result moves from its starting value of 140
    // to 160 with no write to the formula node itself.
    CIntegerPtr(N("X"))->SetValue(6);
    EXPECT_EQ(Int("IntSwissKnifeTestSubAndConstant"), 160);

    // The selector holds an index value from the description and not a position in the table: 10
    // picks 100 and 30 picks 600.
    CIntegerPtr(N("TableSelector"))->SetValue(10);
    EXPECT_EQ(Int("Table"), 100);
    CIntegerPtr(N("TableSelector"))->SetValue(30);
    EXPECT_EQ(Int("Table"), 600);
    CIntegerPtr(N("MultiplexerSelector"))->SetValue(10);
    EXPECT_EQ(Int("Multiplexer"), 100);
    // A write goes to the entry that is selected at that moment. The selector is 10 here, so
    // MultiplexerEntry0 receives the 111.
    CIntegerPtr(N("Multiplexer"))->SetValue(111);
    EXPECT_EQ(Int("MultiplexerEntry0"), 111);
    CIntegerPtr(N("FloatTableSelector"))->SetValue(11);
    EXPECT_DOUBLE_EQ(Float("FloatTable"), 600.6);

    EXPECT_EQ(CValuePtr(N("StringNodeB"))->ToString(), "Hello World!");
}

TEST_P(TestDescription, Enumeration)
{
    const CEnumerationPtr enumeration(N("Enumeration"));
    EXPECT_EQ(enumeration->GetIntValue(), 0);
    EXPECT_EQ(enumeration->ToString(), "Entry0");
    Corvex::GenICam::gcstring_vector symbolics;
    enumeration->GetSymbolics(symbolics);
    // Symbolics leave out the entries that cannot be chosen, while GetEntries below returns all
    // four, including the unavailable and the unimplemented one.
    ASSERT_EQ(symbolics.size(), 2u);
    EXPECT_EQ(symbolics[0], "Entry0");
    EXPECT_EQ(symbolics[1], "Entry1");
    NodeList_t entries;
    enumeration->GetEntries(entries);
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(CEnumEntryPtr(enumeration->GetEntryByName("EntryNotAvailable"))->GetAccessMode(), NA);
    EXPECT_EQ(CEnumEntryPtr(enumeration->GetEntryByName("EntryNotImplemented"))->GetAccessMode(), NI);
    // Looking up an unknown name gives null and does not throw, so callers have to check the
    // result.
    EXPECT_EQ(enumeration->GetEntryByName("NoSuchEntry"), nullptr);

    enumeration->FromString("Entry1");
    EXPECT_EQ(Int("EnumerationValue"), 1);
    EXPECT_EQ(enumeration->GetCurrentEntry()->GetSymbolic(), "Entry1");
    EXPECT_DOUBLE_EQ(Float("ConverterEnumeration"), 5.0);
    // The entry exists and can be looked up, yet selecting it is refused. SetIntValue is checked
    // too, so going through the number is no way round.
    EXPECT_EQ(ErrorOf([&] { enumeration->FromString("EntryNotAvailable"); }), Corvex::GENICAM_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ErrorOf([&] { enumeration->SetIntValue(3); }), Corvex::GENICAM_ERR_INVALID_ARGUMENT);
    // The write gives 4 + -4 = 0, which selects Entry0. Reading also adds 4, as the 5.0 for Entry1
    // shows, so the value written is not the value that would be read back.
    CFloatPtr(N("ConverterEnumeration"))->SetValue(-4.0);  // FormulaTo: 4 + FROM
    EXPECT_EQ(enumeration->GetIntValue(), 0);
}

TEST_P(TestDescription, RegistersAddressesAndLayout)
{
    // Several registers overlap on purpose. ROIntRegisterA and IntRegisterA share 0x1050, and
    // StringReg lies inside the eight bytes of IntRegisterC at 0x1000. The writes further down
    // therefore overwrite one another, and their order matters.
    const struct
    {
        const char* name;
        int64_t address, length;
    } registers[] = {
        {"ROIntRegisterA", 0x1050, 8}, {"IntRegisterA", 0x1050, 8},   {"IntRegisterB", 0x20ff, 8},
        {"IntRegisterC", 0x1000, 8},   {"FloatReg4C", 0x1000, 4},     {"StringReg", 0x1002, 4},
        {"DeviceUserID", 0xe8, 16},    {"IndexedRegister", 35128, 4}, {"RWStructEntry", 0x1100, 4},
    };
    for (const auto& c : registers)
    {
        SCOPED_TRACE(c.name);
        const CRegisterPtr reg(N(c.name));
        ASSERT_TRUE(reg.IsValid());
        EXPECT_EQ(reg->GetAddress(), c.address);
        EXPECT_EQ(reg->GetLength(), c.length);
    }
    EXPECT_EQ(CIntegerPtr(N("IntRegisterA"))->GetUnit(), "Pa");
    EXPECT_EQ(CFloatPtr(N("FloatReg8C"))->GetUnit(), "mV");

    // Eight different bytes make a wrong byte order visible.
    CIntegerPtr(N("IntRegisterA"))->SetValue(0x1122334455667788);
    EXPECT_EQ(Bytes(port, 0x1050, 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    // Same address, other node: a write through one register has to be seen through the other.
    EXPECT_EQ(Int("ROIntRegisterA"), 0x1122334455667788);
    // Refused for access, even though the memory behind the node has just been changed through its
    // writable twin.
    EXPECT_EQ(ErrorOf([&] { CIntegerPtr(N("ROIntRegisterA"))->SetValue(1); }), Corvex::GENICAM_ERR_ACCESS);

    // -2 is FF FF FF FE in two's complement. The unsigned node over the same bytes reads
    // 4294967294, and it refuses -1 because its minimum is 0.
    CIntegerPtr(N("IntSigned32BitRegisterC"))->SetValue(-2);
    EXPECT_EQ(Bytes(port, 0x1004, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Int("IntUnsigned32BitRegisterC"), 0xFFFFFFFE);
    EXPECT_EQ(ErrorOf([&] { CIntegerPtr(N("IntUnsigned32BitRegisterC"))->SetValue(-1); }),
              Corvex::GENICAM_ERR_OUT_OF_RANGE);

    // Bits 4..7 counted from the most significant bit of the big-endian 16-bit register.
    const std::array<uint8_t, 2> masked = {0x0F, 0x00};
    // This write bypasses the map, which works because neither masked node has been read yet in
    // this test. The field is the low half of the first byte: 0xF is -1 as a signed four-bit
    // number and 15 as an unsigned one.
    port.Write(masked.data(), 0x1002, 2);
    EXPECT_EQ(Int("MaskedIntSignedRegisterC"), -1);
    EXPECT_EQ(Int("MaskedIntUnsignedRegisterC"), 15);
    // Writing a masked register must put 5 into its four bits and leave the other twelve as they
    // were, here zero.
    CIntegerPtr(N("MaskedIntUnsignedRegisterC"))->SetValue(5);
    EXPECT_EQ(Bytes(port, 0x1002, 2), (std::vector<uint8_t>{0x05, 0x00}));
    EXPECT_EQ(CIntegerPtr(N("MaskedIntSignedRegisterC"))->GetUnit(), "V");

    CFloatPtr(N("FloatReg4C"))->SetValue(1.5);
    // FloatReg4C is little-endian, unlike the integers above. 1.5f is 0x3FC00000, so the expected
    // bytes are 00 00 C0 3F.
    const uint32_t single = std::bit_cast<uint32_t>(1.5f);
    EXPECT_EQ(Bytes(port, 0x1000, 4), (std::vector<uint8_t>{uint8_t(single), uint8_t(single >> 8),
                                                            uint8_t(single >> 16), uint8_t(single >> 24)}));
    // -2.25 is exact in binary, so the round trip loses nothing.
    CFloatPtr(N("FloatReg8C"))->SetValue(-2.25);
    EXPECT_DOUBLE_EQ(Float("FloatReg8C"), -2.25);

    // StringNodeA passes its text to StringReg at 0x1002. Three characters in a four-byte register
    // leave one byte, which must be zero.
    CStringPtr(N("StringNodeA"))->SetValue("abc");
    EXPECT_EQ(Bytes(port, 0x1002, 4), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(CStringPtr(N("StringReg"))->GetValue(), "abc");
    // The limit comes from the length of the register behind the node. Four characters fill it;
    // the five of "abcde" are rejected and not cut off.
    EXPECT_EQ(CStringPtr(N("StringNodeA"))->GetMaxLength(), 4);
    EXPECT_EQ(ErrorOf([&] { CStringPtr(N("StringReg"))->SetValue("abcde"); }), Corvex::GENICAM_ERR_OUT_OF_RANGE);

    std::array<uint8_t, 4> raw{};
    // The raw bytes are fetched by way of the computed address, which depends on the index nodes
    // of this register.
    CRegisterPtr(N("IndexedRegister"))->Get(raw.data(), 4);
    EXPECT_EQ(raw, (std::array<uint8_t, 4>{}));
    EXPECT_EQ(CRegisterPtr(N("IndexedRegister"))->GetAccessMode(), RO);
}

TEST_P(TestDescription, AccessModes)
{
    // An imposed access mode can take rights away but not add them: RW imposed on a read-only
    // register stays RO, while RO imposed on a writable one gives RO. Struct entries follow the
    // same rule. ROConverter and IntSwissKnifeTest are readable but have no way to be written.
    const struct
    {
        const char* name;
        EAccessMode mode;
    } cases[] = {
        {"RWInteger", RW},
        {"ROIntRegisterA", RO},
        {"ROConverter", RO},
        {"IntSwissKnifeTest", RO},
        {"Root", RO},
        {"RWRegister_ImposedAccessModeRW", RW},
        {"RWRegister_ImposedAccessModeRO", RO},
        {"RORegister_ImposedAccessModeRW", RO},
        {"RORegister_ImposedAccessModeRO", RO},
        {"RWStructEntry_ImposedAccessModeRW", RW},
        {"RWStructEntry_ImposedAccessModeRO", RO},
        {"ROStructEntry_ImposedAccessModeRW", RO},
        {"ROStructEntry_ImposedAccessModeRO", RO},
        {"LockedByInteger", RW},
        {"ChunkInt", NA},  // chunk ports are not connected
        {"ChunkBoolean", NA},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(c.name)->GetAccessMode(), c.mode) << c.name;

    // The three locks are an integer, a float and a boolean, since a lock may be any of these
    // kinds. Setting one takes away write access but leaves the feature readable. LockedByInteger
    // was RW in the table above, so its change is caused by the lock.
    CIntegerPtr(N("IntegerLock"))->SetValue(1);
    CFloatPtr(N("FloatLock"))->SetValue(1.0);
    CBooleanPtr(N("BooleanLock"))->SetValue(true);
    for (const char* locked : {"LockedByInteger", "LockedByFloat", "LockedByBoolean"})
        EXPECT_EQ(N(locked)->GetAccessMode(), RO) << locked;
    EXPECT_EQ(N("NoLock")->GetAccessMode(), RW);

    // A chunk port connected by name makes its features readable.
    MemoryPort chunk(8);
    // Big-endian 00 00 01 02 is 0x102. The bytes are in place before the port is connected, so the
    // first read already finds them.
    const std::array<uint8_t, 4> value = {0, 0, 1, 2};
    chunk.Write(value.data(), 0, 4);
    ASSERT_TRUE(map.Connect(&chunk, "IntPort"));
    EXPECT_EQ(Int("ChunkInt"), 0x102);
    // An unknown port name is reported by the return value and not by an exception.
    EXPECT_FALSE(map.Connect(&chunk, "NoSuchPort"));
}

TEST_P(TestDescription, NodeMetadata)
{
    INode* root = N("Root");
    EXPECT_EQ(root->GetDescription(), "description");
    EXPECT_EQ(root->GetToolTip(), "tooltip");
    EXPECT_EQ(root->GetDisplayName(), "display_name");
    EXPECT_EQ(root->GetNameSpace(), Standard);
    // The qualified name puts the namespace in front, and GetNode further down accepts that form
    // for the same node.
    EXPECT_EQ(root->GetName(true), "Std::Root");
    EXPECT_EQ(root->GetPrincipalInterfaceType(), intfICategory);
    FeatureList_t features;
    CCategoryPtr(root)->GetFeatures(features);
    ASSERT_EQ(features.size(), 8u);
    // Features keep a fixed order, so the first one can be checked by name.
    EXPECT_EQ(features[0]->GetNode()->GetName(), "RWFloat");

    EXPECT_EQ(N("RWFloat")->GetVisibility(), Guru);
    EXPECT_EQ(N("RWBoolean")->GetVisibility(), Expert);
    EXPECT_EQ(N("RWInteger")->GetVisibility(), Invisible);
    EXPECT_EQ(N("X")->GetVisibility(), Beginner);
    // Root lists RWFloat, which makes it a feature. P_RWFloat is an ordinary node of the map that
    // can be used by name but is not meant to be shown as a feature.
    EXPECT_TRUE(N("RWFloat")->IsFeature());
    EXPECT_FALSE(N("P_RWFloat")->IsFeature());
    // The polling test near the end of the file depends on this value of 5.
    EXPECT_EQ(N("IntRegisterA")->GetPollingTime(), 5);
    EXPECT_EQ(N("IntRegisterA")->GetCachingMode(), NoCache);
    EXPECT_EQ(N("RWRegister")->GetCachingMode(), WriteThrough);
    EXPECT_EQ(map.GetNode("Std::Root"), root);
    EXPECT_EQ(map.GetNode("NoSuchFeature"), nullptr);

    gcstring value;
    gcstring attributes;
    // A property that occurs several times comes back as one string joined by tabs. Three values
    // but two attributes are expected here, so the two lists cannot be paired by position.
    EXPECT_TRUE(N("IndexedRegister")->GetProperty("pIndex", value, attributes));
    EXPECT_EQ(value, "IndexedRegisterIndex1\tIndexedRegisterIndex2\tIndexedRegisterIndex3");
    EXPECT_EQ(attributes, "Offset=1000\tOffset=10000");
    EXPECT_FALSE(N("IndexedRegister")->GetProperty("NoSuchProperty", value, attributes));

    NodeList_t children;
    // Children are the nodes this one refers to; parents, below, are the nodes that refer to it.
    N("P_RWInteger")->GetChildren(children);
    EXPECT_EQ(children.size(), 4u);
    NodeList_t parents;
    N("RWInteger")->GetParents(parents);
    ASSERT_EQ(parents.size(), 2u);  // Root and P_RWInteger

    EXPECT_EQ(map.GetModelName(), "Model");
    EXPECT_EQ(map.GetVendorName(), "Emmanuel");
    EXPECT_EQ(map.GetToolTip(), "TestTooltip");
    Corvex::GenICam::Version_t version;
    // The same variable is filled twice, so the device version has to be checked before the schema
    // version overwrites it.
    map.GetDeviceVersion(version);
    EXPECT_EQ(version.Major, 292);
    map.GetSchemaVersion(version);
    EXPECT_EQ(version.Major, 1);
}

// Both arrangements have to pass the same expectations, so a changed number in any test above must
// hold for both files.
INSTANTIATE_TEST_SUITE_P(BothSchemas, TestDescription,
                         ::testing::Values("tests-data-genicam.xml", "tests-data-genicam.schema-1.1.xml"));

// ---- arv-fake-camera.xml ----

class FakeCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DATA("arv-fake-camera.xml");
        // The register image the fake camera starts with.
        const std::pair<int64_t, uint32_t> words[] = {
            {0x11C, 2048},  {0x118, 2048}, {0x100, 512},        {0x104, 512},        {0x130, 0}, {0x134, 0},
            {0x108, 1},     {0x10C, 1},    {0x128, 0x01080001}, {0x124, 0},          {0x12C, 1}, {0x138, 40000},
            {0x120, 10000}, {0x300, 0},    {0x304, 0},          {0x308, 0},          {0x30C, 0}, {0x110, 0},
            {0x114, 1},     {0x938, 3000}, {0x93C, 0},          {0x940, 1000000000}, {0xA00, 0}, {0xD04, 1400},
            {0x600, 1},     {0x904, 1},    {0x1F0, 0x12345678},
        };
        // The registers are filled before the map is loaded and connected, so nothing can be
        // cached from before.
        for (const auto& [address, value] : words)
            PutBigEndian32(port, address, value);
        PutString(port, 0x48, "Aravis");
        PutString(port, 0x68, "Fake");
        PutString(port, 0xA8, "none");
        PutString(port, 0x88, "0.8.0");
        PutString(port, 0xD8, "TEST0");
        // The text is 39 characters long and the register behind TestStringReg 32, so a read ends
        // after ";100", as StartingValues expects.
        PutString(port, 0x200, "Local:///arv-fake-camera.xml;10000;3e93");
        map.LoadXMLFromFile(DataFile("arv-fake-camera.xml"));
        // No port name is given here, unlike in the fixture above.
        ASSERT_TRUE(map.Connect(&port));
    }

    INode* N(const char* name)
    {
        INode* node = map.GetNode(name);
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    int64_t Int(const char* name) { return CIntegerPtr(N(name))->GetValue(); }

    NodeMap map;
    MemoryPort port{0x10000};
};

TEST_F(FakeCamera, StartingValues)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"Width", "512"},
        {"Height", "512"},
        {"SensorWidth", "2048"},
        {"SensorHeight", "2048"},
        {"OffsetX", "0"},
        {"BinningHorizontal", "1"},
        {"PixelFormat", "Mono8"},
        {"AcquisitionMode", "Continuous"},
        {"TriggerSelector", "FrameStart"},
        {"TriggerMode", "Off"},
        {"TriggerSource", "Line0"},
        {"GainRaw", "0"},
        {"GainAuto", "Off"},
        {"PayloadSize", "262144"},
        {"AcquisitionFrameRate", "25"},
        {"ExposureTimeAbs", "10000"},
        {"DeviceVendorName", "Aravis"},
        {"DeviceModelName", "Fake"},
        {"DeviceManufacturerInfo", "none"},
        {"DeviceID", "TEST0"},
        {"DeviceVersion", "0.8.0"},
        {"TestRegister", "305419896"},
        {"StructEntry_0_31", "305419896"},
        {"StructEntry_0_15", "4660"},    // 0x1234: bits 0..15 from the most significant bit
        {"StructEntry_16_31", "22136"},  // 0x5678
        {"StructEntry_15", "0"},
        {"TestStringReg", "Local:///arv-fake-camera.xml;100"},  // the register holds 32 bytes
        {"TLParamsLocked", "0"},
    };
    // Comparing as text lets one table cover integers, floats, enumerations and strings. Some rows
    // are computed: PayloadSize is 512 * 512 at one byte per pixel, and the frame rate of 25 is
    // 1000000 divided by the period of 40000 at 0x138.
    for (const auto& c : cases)
        EXPECT_EQ(CValuePtr(N(c.name))->ToString(), c.text) << c.name;
    // The limit equals the SensorWidth of 2048.
    EXPECT_EQ(CIntegerPtr(N("Width"))->GetMax(), 2048);
    EXPECT_EQ(CIntegerPtr(N("Width"))->GetMin(), 1);
    EXPECT_DOUBLE_EQ(CFloatPtr(N("AcquisitionFrameRate"))->GetMax(), 1000.0);
    EXPECT_DOUBLE_EQ(CFloatPtr(N("AcquisitionFrameRate"))->GetMin(), 0.1);
    // TestBoolean lies over TestRegister, which starts as 0x12345678. That is neither its on value
    // of 321 nor its off value of 123, so reading it is an error and not a silent false.
    EXPECT_EQ(ErrorOf([&] { CBooleanPtr(N("TestBoolean"))->GetValue(); }), Corvex::GENICAM_ERR_OUT_OF_RANGE);
    EXPECT_EQ(map.GetModelName(), "Fake");
    EXPECT_EQ(map.GetVendorName(), "Aravis");
}

TEST_F(FakeCamera, WritesReachTheRegisters)
{
    // 1024 is 0x400, hence the bytes 00 00 04 00. PayloadSize has to be recomputed from the new
    // width.
    CIntegerPtr(N("Width"))->SetValue(1024);
    EXPECT_EQ(Bytes(port, 0x100, 4), (std::vector<uint8_t>{0, 0, 4, 0}));
    EXPECT_EQ(Int("PayloadSize"), 1024 * 512);
    // Twice the maximum of 2048. The rejected write must leave 1024 in place, which the next
    // payload check also depends on.
    EXPECT_EQ(ErrorOf([&] { CIntegerPtr(N("Width"))->SetValue(4096); }), Corvex::GENICAM_ERR_OUT_OF_RANGE);

    // Mono16 takes two bytes per pixel, so the payload doubles to 1048576.
    CEnumerationPtr(N("PixelFormat"))->FromString("Mono16");
    EXPECT_EQ(Bytes(port, 0x128, 4), (std::vector<uint8_t>{0x01, 0x10, 0x00, 0x07}));
    EXPECT_EQ(Int("PayloadSize"), 1024 * 512 * 2);

    // The rate is stored as a period in microseconds: 1000000 / 50 = 20000.
    CFloatPtr(N("AcquisitionFrameRate"))->SetValue(50.0);
    EXPECT_EQ(Int("AcquisitionFramePeriod"), 20000);

    // The trigger registers are indexed by the selector.
    CEnumerationPtr(N("TriggerSelector"))->FromString("AcquisitionStart");
    // The address of this register depends on the selector, so it must be worked out again after
    // each change of selection.
    EXPECT_EQ(CRegisterPtr(N("TriggerModeRegister"))->GetAddress(), 0x320);
    CEnumerationPtr(N("TriggerMode"))->FromString("On");
    EXPECT_EQ(Bytes(port, 0x320, 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    // Going back has to show the other trigger's own mode. "On" here would mean that a value
    // cached for AcquisitionStart had survived, or that both triggers shared a register.
    CEnumerationPtr(N("TriggerSelector"))->FromString("FrameStart");
    EXPECT_EQ(CEnumerationPtr(N("TriggerMode"))->ToString(), "Off");

    const CCommandPtr start(N("AcquisitionStart"));
    EXPECT_EQ(start->GetAccessMode(), WO);
    start->Execute();
    EXPECT_EQ(Bytes(port, 0x124, 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    // The command counts as done although its register still holds 1: being write-only, it has no
    // value that could be polled.
    EXPECT_TRUE(start->IsDone());
    // Start and stop share the register at 0x124 and differ in the value they write, 1 and 0.
    CCommandPtr(N("AcquisitionStop"))->Execute();
    EXPECT_EQ(Bytes(port, 0x124, 4), (std::vector<uint8_t>{0, 0, 0, 0}));

    // A struct entry changes its bits only, and the register shows it.
    EXPECT_EQ(Int("TestRegister"), 0x12345678);
    // The entry is a signed 16-bit field, so -1 becomes FFFF in the lower half and reads back as
    // -1. The upper half keeps 0x1234.
    CIntegerPtr(N("StructEntry_16_31"))->SetValue(-1);
    EXPECT_EQ(Int("TestRegister"), 0x1234FFFF);
    EXPECT_EQ(Int("StructEntry_16_31"), -1);
    EXPECT_EQ(Int("StructEntry_0_15"), 0x1234);
    // 321 is the on value of TestBoolean, so the boolean that could not be read before is now
    // true. Writing false stores 123, which shows in the register.
    CIntegerPtr(N("TestRegister"))->SetValue(321);
    EXPECT_TRUE(CBooleanPtr(N("TestBoolean"))->GetValue());
    CBooleanPtr(N("TestBoolean"))->SetValue(false);
    EXPECT_EQ(Int("TestRegister"), 123);

    // Shorter than the text it replaces, so leftovers of the old string would show up in the
    // comparison.
    CStringPtr(N("TestStringReg"))->SetValue("changed");
    EXPECT_EQ(CStringPtr(N("TestStringReg"))->GetValue(), "changed");
}

TEST_F(FakeCamera, CategoriesAndFeatures)
{
    FeatureList_t features;
    CCategoryPtr(N("Root"))->GetFeatures(features);
    EXPECT_EQ(features.size(), 6u);
    FeatureList_t image;
    CCategoryPtr(N("ImageFormatControl"))->GetFeatures(image);
    EXPECT_EQ(image.size(), 9u);
    EXPECT_TRUE(N("Width")->IsFeature());
    // WidthRegister holds the bytes behind Width but is itself an implementation node, which a
    // feature list should not show.
    EXPECT_FALSE(N("WidthRegister")->IsFeature());
    NodeList_t all;
    map.GetNodes(all);
    EXPECT_EQ(all.size(), map.GetNumNodes());
    EXPECT_EQ(map.GetNumNodes(), 86u);  // the StructReg itself is no node, its four entries are
}

TEST_F(FakeCamera, CallbacksFollowDependencies)
{
    std::vector<std::string> fired;
    // Records names in the order of the calls, so the comparisons below check the order as well as
    // the set.
    const auto record = [&fired](INode* node) { fired.push_back(node->GetName().c_str()); };
    const CallbackHandleType onPayload = Register(N("PayloadSize"), record);
    const CallbackHandleType onWidth = Register(N("Width"), record);
    const CallbackHandleType onHeight = Register(N("Height"), record);

    // The node written reports first, then the one computed from it. Height has a callback too but
    // does not depend on Width, so it stays silent.
    CIntegerPtr(N("Width"))->SetValue(640);
    EXPECT_EQ(fired, (std::vector<std::string>{"Width", "PayloadSize"}));
    EXPECT_EQ(Int("PayloadSize"), 640 * 512);

    fired.clear();
    // Removes this callback alone; the one on PayloadSize keeps firing.
    EXPECT_TRUE(Deregister(onWidth));
    CIntegerPtr(N("Width"))->SetValue(320);
    EXPECT_EQ(fired, (std::vector<std::string>{"PayloadSize"}));

    // Deregistering from inside a callback is allowed.
    fired.clear();
    // Declared before the lambda and captured by reference, because the handle is not known until
    // Register returns and the callback needs it to remove itself.
    CallbackHandleType self = 0;
    self = Register(N("Height"), [&](INode* node) {
        fired.push_back(std::string("self:") + node->GetName().c_str());
        Deregister(self);
    });
    CIntegerPtr(N("Height"))->SetValue(100);
    CIntegerPtr(N("Height"))->SetValue(200);
    // Height is set twice but the callback removed itself during the first call. The older
    // callbacks on Height and PayloadSize also add entries, so just this name is counted.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "self:Height"), 1);

    // Outside-lock callbacks run once the operation has released the map.
    bool outsideRan = false;
    bool lockFreeInside = false;
    Register(
        N("GainRaw"),
        [&](INode*) {
            outsideRan = true;
            // A successful TryLock has to be undone at once, or the map would stay locked after
            // the callback.
            lockFreeInside = map.GetLock().TryLock();
            if (lockFreeInside)
                map.GetLock().Unlock();
        },
        cbPostOutsideLock);
    CIntegerPtr(N("GainRaw"))->SetValue(3);
    EXPECT_TRUE(outsideRan);
    EXPECT_TRUE(lockFreeInside);

    EXPECT_TRUE(Deregister(onPayload));
    EXPECT_TRUE(Deregister(onHeight));
    // This handle was already removed above, so the second attempt returns false.
    EXPECT_FALSE(N("Width")->DeregisterCallback(onWidth));
}

TEST_F(FakeCamera, CachingAndPolling)
{
    const CIntegerPtr width(N("Width"));
    // The first read goes to the port and fills the cache; the count taken after it is the
    // baseline for the next read.
    EXPECT_EQ(width->GetValue(), 512);
    EXPECT_TRUE(width->IsValueCacheValid());
    const uint64_t reads = port.GetReadCount();
    EXPECT_EQ(width->GetValue(), 512);
    EXPECT_EQ(port.GetReadCount(), reads);  // from the cache

    PutBigEndian32(port, 0x100, 800);  // the device changes it behind our back
    // The old 512 is the expected answer: the map cannot notice a change made in the device.
    EXPECT_EQ(width->GetValue(), 512);
    // The second argument skips the cache and fetches 800 from the port.
    EXPECT_EQ(width->GetValue(false, true), 800);
    PutBigEndian32(port, 0x100, 900);
    // Invalidating the register must reach the nodes built on it, so Width loses its cached value
    // too.
    N("WidthRegister")->InvalidateNode();
    EXPECT_FALSE(width->IsValueCacheValid());
    EXPECT_EQ(width->GetValue(), 900);
    PutBigEndian32(port, 0x100, 1000);
    // Clears the whole map, so no single node has to be named.
    map.InvalidateNodes();
    EXPECT_EQ(width->GetValue(), 1000);
}

TEST(Polling, NodesWithAPollingTimeAreInvalidatedWhenItRunsOut)
{
    REQUIRE_DATA("tests-data-genicam.xml");
    NodeMap map;
    map.LoadXMLFromFile(DataFile("tests-data-genicam.xml"));
    int fired = 0;
    Register(map.GetNode("IntRegisterA"), [&](INode*) { ++fired; });
    Register(map.GetNode("RWInteger"), [&](INode*) { ++fired; });
    // IntRegisterA has a polling time of 5. After 3 nothing is due, at 3 + 3 = 6 it is invalidated
    // and its callback runs, and a further 5 makes it due again. RWInteger must add nothing to the
    // shared count. No port is connected, so invalidation alone has to trigger the callback.
    map.Poll(3);
    EXPECT_EQ(fired, 0);
    map.Poll(3);
    EXPECT_EQ(fired, 1);
    map.Poll(5);
    EXPECT_EQ(fired, 2);
}

// ---- pointers ----

TEST(NodePointers, CheckedDowncastAndDereference)
{
    REQUIRE_DATA("tests-data-genicam.xml");
    NodeMap map;
    map.LoadXMLFromFile(DataFile("tests-data-genicam.xml"));
    INode* integer = map.GetNode("RWInteger");
    INode* floating = map.GetNode("RWFloat");

    const CIntegerPtr empty;
    const CIntegerPtr fromNull(nullptr);
    // A node of another kind gives an empty pointer and no exception, so a wrong type is found
    // with IsValid.
    const CIntegerPtr wrongKind(floating);
    const CIntegerPtr right(integer);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(fromNull.IsValid());
    EXPECT_FALSE(wrongKind.IsValid());
    EXPECT_TRUE(right.IsValid());
    EXPECT_TRUE(right == dynamic_cast<IInteger*>(integer));
    EXPECT_TRUE(right == CIntegerPtr(integer));
    // Zero is the one integer the comparison accepts, as a null test; 7 throws in the table below.
    EXPECT_TRUE(empty == 0);
    EXPECT_TRUE(right != 0);
    // An empty pointer may be passed to the access checks: it counts as not readable and is not
    // dereferenced.
    EXPECT_FALSE(IsReadable(empty));
    EXPECT_TRUE(IsReadable(right));
    EXPECT_TRUE(IsWritable(right));

    // Error texts, function names and even line numbers are compared exactly, so they are fixed
    // values that the pointer classes must report whatever their real source lines are. The
    // lambdas hold references to the pointers above, which must outlive the table.
    const struct
    {
        std::function<void()> action;
        int line;
        const char* function;
        const char* message;
    } failures[] = {
        {[&] { (void)empty->GetValue(); }, 160,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator ->",
         "LogicalErrorException NULL pointer dereferenced"},
        {[&] { (void)empty(); }, 143,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator ()",
         "LogicalErrorException NULL pointer dereferenced"},
        {[&] { (void)*empty; }, 126,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator *",
         "LogicalErrorException NULL pointer dereferenced"},
        {[&] { (void)(right == 7); }, 209,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator ==",
         "LogicalErrorException argument must be NULL"},
        {[&] { (void)(right != 7); }, 259,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator !=",
         "LogicalErrorException argument must be NULL"},
        {[&] { (void)CNodeMapPtr()(); }, 143,
         "Corvex::GenApi::CPointer<struct Corvex::GenApi::INodeMap,struct Corvex::GenApi::INodeMap>::operator ()",
         "LogicalErrorException NULL pointer dereferenced"},
    };
    for (const auto& failure : failures)
    {
        try
        {
            failure.action();
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << "no exception for " << failure.function;
        }
        catch (const Corvex::Exception& error)
        {
            EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_LOGICAL);
            EXPECT_EQ(error.GetLineNumber(), failure.line);
            EXPECT_STREQ(error.GetFunctionName(), failure.function);
            EXPECT_STREQ(error.GetErrorMessage(), failure.message);
            // Just a part of the file name is compared, since the path before it can differ
            // between builds.
            EXPECT_NE(std::string(error.GetFileName()).find("Pointer"), std::string::npos);
        }
    }

    EXPECT_EQ(GetInterfaceName(integer), "IInteger");
    EXPECT_EQ(GetInterfaceName(map.GetNode("Device")), "IPort");
    // RWFloat has no integer alias, which is reported as null.
    EXPECT_EQ(CFloatPtr(floating).GetIntAlias(), nullptr);

    // One map can be held through three interfaces: node access, device information and dynamic
    // loading. The last two checks make sure that these pointers lead to the same loaded
    // description.
    const CNodeMapPtr mapPtr(&map);
    const CDeviceInfoPtr info(&map);
    const CNodeMapDynPtr dyn(&map);
    EXPECT_TRUE(mapPtr.IsValid() && info.IsValid() && dyn.IsValid());
    EXPECT_EQ(info->GetModelName(), "Model");
    EXPECT_EQ(mapPtr->GetNode("RWInteger"), integer);
}

}  // namespace
