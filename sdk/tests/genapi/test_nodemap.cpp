// Loading descriptions (errors, inject, merge, extract, zip, XSLT), selector
// sets, feature bags and use of one map from several threads.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/FeatureBag.h"
#include "Corvex/GenApi/MemoryPort.h"
#include "Corvex/GenApi/NodeCallback.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/Pointer.h"
#include "Corvex/GenApi/SelectorSet.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Corvex::GenApi;
using Corvex::GenICam::gcstring;

std::string Description(const std::string& nodes, const std::string& model = "Model")
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName=")" +
           model + R"(" VendorName="Vendor" ToolTip="tip" StandardNameSpace="None"
  SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="3" MinorVersion="2"
  SubMinorVersion="1" ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">
)" + nodes +
           "\n</RegisterDescription>\n";
}

// A small device: a selector over two gains, an indexed register per gain.
const std::string kDevice = Description(R"(
  <Category Name="Root" NameSpace="Standard">
    <pFeature>GainSelector</pFeature>
    <pFeature>Gain</pFeature>
    <pFeature>Width</pFeature>
    <pFeature>Height</pFeature>
  </Category>
  <Enumeration Name="GainSelector" NameSpace="Standard">
    <pSelected>Gain</pSelected>
    <EnumEntry Name="Red"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Blue"><Value>1</Value></EnumEntry>
    <Value>0</Value>
    <Streamable>Yes</Streamable>
  </Enumeration>
  <Integer Name="Gain" NameSpace="Standard">
    <pValue>GainRegister</pValue>
    <Min>0</Min>
    <Max>100</Max>
    <Streamable>Yes</Streamable>
  </Integer>
  <IntReg Name="GainRegister">
    <Address>0x10</Address>
    <pIndex>GainSelector</pIndex>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>Device</pPort>
    <Endianess>BigEndian</Endianess>
  </IntReg>
  <Integer Name="Height" NameSpace="Standard">
    <Value>100</Value>
    <Min>1</Min>
    <pMax>Width</pMax>
    <Streamable>Yes</Streamable>
  </Integer>
  <Integer Name="Width" NameSpace="Standard">
    <Value>640</Value>
    <Min>1</Min>
    <Max>4096</Max>
    <Streamable>Yes</Streamable>
  </Integer>
  <Float Name="Ratio">
    <Value>0.1</Value>
    <Streamable>Yes</Streamable>
  </Float>
  <Port Name="Device"/>
)");

// Runs the action and hands back the library exception it threw, so that a test can check code and
// message in ordinary statements. If nothing is thrown, the test is marked as failed and a default
// exception is returned so that the caller can go on. Exceptions of other types pass through.
Corvex::Exception Failure(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Corvex::Exception& error)
    {
        return error;
    }
    ADD_FAILURE() << "no exception";
    return Corvex::Exception();
}

// An empty part is found in any text, so a table row with an empty string leaves that check open.
bool Contains(const char* text, const std::string& part)
{
    return std::string(text).find(part) != std::string::npos;
}

// A directory for the files of one test, removed with its contents when the object goes out of
// scope. The name is built from the running test, so an object may only be created inside a test
// body; outside of one, current_test_info() returns null.
class TempDir
{
public:
    TempDir()
    {
        const auto base = std::filesystem::temp_directory_path() /
                          ("corvex_genapi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(base);
        m_path = base;
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // Writes a file only when content is given. Without content it just returns a path, which is
    // how tests name output files that the library is to create. Binary mode keeps archive bytes
    // unchanged, and the temporary stream is closed at the end of its statement, so the file is
    // complete when the path is returned.
    std::string File(const std::string& name, const std::string& content = {}) const
    {
        const std::string path = (m_path / name).string();
        if (!content.empty())
            std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened yields an empty string, which then fails the caller's check for its
// content.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// ---- loading and its failures ----

TEST(Loading, FailuresSayWhereAndWhyAndLoadNothing)
{
    const struct
    {
        std::string xml;
        Corvex::Error code;
        std::string where;
        std::string why;
    } cases[] = {
        {"<RegisterDescription><Integer Name=\"A\"><Value>1</Value></Integer>", Corvex::GENICAM_ERR_RUN_TIME,
         "<string>:1:", ""},
        {Description("<Integer Name=\"A\">\n<pValue>Missing</pValue>\n</Integer>"), Corvex::GENICAM_ERR_PROPERTY,
         "<string>:6:", "'Missing'"},
        {Description("<Integer Name=\"A\"><Value>x1</Value></Integer>"), Corvex::GENICAM_ERR_PROPERTY,
         "<string>:5:", "not an integer"},
        {Description("<Integer Name=\"A\"><Value>1</Value></Integer><Float Name=\"A\"><Value>1</Value></Float>"),
         Corvex::GENICAM_ERR_PROPERTY, "<string>:5:", "second node named 'A'"},
        {Description("<IntSwissKnife Name=\"K\"><Formula>1 +</Formula></IntSwissKnife>"), Corvex::GENICAM_ERR_PROPERTY,
         "<string>:5:", "Formula '1 +'"},
        {"<?xml version=\"1.0\"?><Other/>", Corvex::GENICAM_ERR_PROPERTY, "<string>", "<RegisterDescription>"},
        {Description("<Integer Name=\"A\"/>"), Corvex::GENICAM_ERR_PROPERTY, "<string>:5:", "<Value>"},
    };
    for (const auto& c : cases)
    {
        // Each row gets its own map, so the node count checked below can come only from this
        // failed load.
        NodeMap map;
        const Corvex::Exception error = Failure([&] { map.LoadXMLFromString(c.xml.c_str()); });
        EXPECT_EQ(error.GetError(), c.code) << c.xml;
        EXPECT_TRUE(Contains(error.GetErrorMessage(), c.where)) << error.GetErrorMessage();
        EXPECT_TRUE(Contains(error.GetErrorMessage(), c.why)) << error.GetErrorMessage();
        // A failed load must leave no nodes behind, not even those that came before the faulty
        // element.
        EXPECT_EQ(map.GetNumNodes(), 0u);
        map.LoadXMLFromString(kDevice.c_str());  // the map is still usable
        EXPECT_EQ(map.GetModelName(), "Model");
    }

    NodeMap map;
    const Corvex::Exception missing = Failure([&] { map.LoadXMLFromFile("/nonexistent/device.xml"); });
    EXPECT_EQ(missing.GetError(), Corvex::GENICAM_ERR_RUN_TIME);
    EXPECT_TRUE(Contains(missing.GetErrorMessage(), "/nonexistent/device.xml"));
}

TEST(Loading, TolerantOfOrderNameSpaceAndUnknownElements)
{
    // The root uses a foreign namespace, Max comes before Value, the node sits inside a Group, and
    // two elements are unknown. None of this may stop the load.
    NodeMap map;
    map.LoadXMLFromString(R"(<RegisterDescription xmlns="urn:other">
        <Group Comment="g"><Integer Name="A"><Max>9</Max><Value>4</Value><Unknown>x</Unknown></Integer></Group>
        <Whatever/>
      </RegisterDescription>)");
    EXPECT_EQ(CIntegerPtr(map.GetNode("A"))->GetValue(), 4);
    EXPECT_EQ(CIntegerPtr(map.GetNode("A"))->GetMax(), 9);
    gcstring value, attributes;
    // An unknown element inside a node is not dropped: its text can still be read as a property of
    // that node.
    EXPECT_TRUE(map.GetNode("A")->GetProperty("Unknown", value, attributes));
    EXPECT_EQ(value, "x");
}

TEST(Loading, MapLifecycle)
{
    NodeMap map;
    EXPECT_EQ(map.GetDeviceName(), "Device");
    EXPECT_EQ(NodeMap(gcstring("Cam")).GetDeviceName(), "Cam");
    map.LoadXMLFromString(kDevice.c_str());
    // Eight nodes are written out in the description, and the two entries of GainSelector count as
    // nodes of their own.
    EXPECT_EQ(map.GetNumNodes(), 10u);
    // Loading into a map that already holds nodes is a logical error; ClearAllNodes has to come
    // first, as the next lines show.
    EXPECT_EQ(Failure([&] { map.LoadXMLFromString(kDevice.c_str()); }).GetError(), Corvex::GENICAM_ERR_LOGICAL);
    map.ClearAllNodes();
    EXPECT_EQ(map.GetNumNodes(), 0u);
    EXPECT_EQ(map.GetNode("Width"), nullptr);
    map.LoadXMLFromString(kDevice.c_str());
    EXPECT_EQ(map.GetNode("Width")->GetNodeMap(), &map);
    EXPECT_EQ(map._Ptr, static_cast<INodeMap*>(&map));

    Corvex::GenICam::Version_t version;
    map.GetDeviceVersion(version);
    EXPECT_EQ(version.Major, 3);
    EXPECT_EQ(version.Minor, 2);
    EXPECT_EQ(version.SubMinor, 1);
    map.GetSchemaVersion(version);
    EXPECT_EQ(version.Minor, 1);
    EXPECT_EQ(map.GetProductGuid(), "p");
    EXPECT_EQ(map.GetVersionGuid(), "v");
    EXPECT_EQ(map.GetStandardNameSpace(), "None");
    Corvex::GenICam::gcstring_vector versions;
    map.GetSupportedSchemaVersions(versions);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0], "1.0");
}

TEST(Loading, InjectMergeAndExtract)
{
    // Covers the three ways an injected node can act: Root gains one more feature, Extra is new,
    // and Width replaces values the target already has.
    const std::string inject = Description(R"(
      <Category Name="Root"><pFeature>Extra</pFeature></Category>
      <Integer Name="Extra"><Value>7</Value></Integer>
      <Integer Name="Width"><Value>800</Value><Max>1000</Max></Integer>)");

    NodeMap injected;
    injected.LoadXMLFromStringInject(kDevice.c_str(), inject.c_str());
    EXPECT_EQ(CIntegerPtr(injected.GetNode("Extra"))->GetValue(), 7);
    EXPECT_EQ(CIntegerPtr(injected.GetNode("Width"))->GetValue(), 800);
    FeatureList_t features;
    CCategoryPtr(injected.GetNode("Root"))->GetFeatures(features);
    // The four features listed in the device plus the injected one. A replaced list would have a
    // size of 1.
    EXPECT_EQ(features.size(), 5u);
    EXPECT_TRUE(injected.GetNode("Extra")->IsFeature());

    const TempDir dir;
    const std::string target = dir.File("target.xml", kDevice);
    const std::string extra = dir.File("inject.xml", inject);
    const std::string merged = dir.File("merged.xml");
    NodeMap map;
    // The merge works from file to file; its result is then checked by loading it into a separate
    // map.
    map.MergeXMLFiles(target.c_str(), extra.c_str(), merged.c_str());
    NodeMap fromMerged;
    fromMerged.LoadXMLFromFile(merged.c_str());
    EXPECT_EQ(CIntegerPtr(fromMerged.GetNode("Extra"))->GetValue(), 7);
    // Merging through files and injecting from strings must lead to the same set of nodes.
    EXPECT_EQ(fromMerged.GetNumNodes(), injected.GetNumNodes());

    NodeMap fromFiles;
    fromFiles.LoadXMLFromFileInject(target.c_str(), extra.c_str());
    EXPECT_EQ(CIntegerPtr(fromFiles.GetNode("Width"))->GetValue(), 800);

    gcstring subtree;
    // Extraction follows references from Gain: pValue leads to GainRegister, whose pIndex and
    // pPort lead to GainSelector and Device. Nothing there refers to Root, Width, Height or Ratio,
    // so they are left out.
    map.ExtractIndependentSubtree(kDevice.c_str(), "", "Gain", subtree);
    NodeMap small;
    small.LoadXMLFromString(subtree);
    NodeList_t nodes;
    small.GetNodes(nodes);
    std::vector<std::string> names;
    for (INode* node : nodes)
        names.push_back(node->GetName().c_str());
    // The kept nodes appear in the order of the original description, not in the order in which
    // references reach them.
    EXPECT_EQ(names, (std::vector<std::string>{"GainSelector", "EnumEntry_GainSelector_Red",
                                               "EnumEntry_GainSelector_Blue", "Gain", "GainRegister", "Device"}));
    EXPECT_EQ(small.GetModelName(), "Model");
    EXPECT_EQ(Failure([&] { map.ExtractIndependentSubtree(kDevice.c_str(), "", "Nope", subtree); }).GetError(),
              Corvex::GENICAM_ERR_INVALID_ARGUMENT);
}

// Builds a ZIP archive in memory with libzip. A readme.txt is added ahead of the requested entry,
// so a loader that simply took the first entry would read the wrong one.
std::vector<uint8_t> ZipWith(const std::string& entryName, const std::string& content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    // zip_close() releases the archive's reference to the buffer. This extra reference keeps the
    // finished bytes readable afterwards, and zip_source_free() below gives it back.
    zip_source_keep(buffer);
    // The final 0 leaves ownership of the bytes with the caller. libzip does not copy them, so
    // content has to stay alive until zip_close() has run.
    zip_source_t* file = zip_source_buffer(archive, content.data(), content.size(), 0);
    zip_file_add(archive, "readme.txt", zip_source_buffer(archive, "x", 1, 0), 0);
    zip_file_add(archive, entryName.c_str(), file, 0);
    // Entries are compressed and written into the buffer only here, so reading it earlier would
    // give no archive.
    zip_close(archive);
    zip_source_open(buffer);
    // The end position gives the archive's size; the source then has to return to the start before
    // it is read.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

TEST(Loading, ZipArchives)
{
    // The upper-case extension checks that the search for the description inside the archive
    // ignores case.
    const std::vector<uint8_t> zipped = ZipWith("Device.XML", kDevice);
    NodeMap fromData;
    fromData.LoadXMLFromZIPData(zipped.data(), zipped.size());
    EXPECT_EQ(CIntegerPtr(fromData.GetNode("Width"))->GetValue(), 640);

    const TempDir dir;
    // Built from iterators because archive data contains zero bytes, at which a C string would
    // end.
    const std::string path = dir.File("device.zip", std::string(zipped.begin(), zipped.end()));
    NodeMap fromFile;
    fromFile.LoadXMLFromZIPFile(path.c_str());
    EXPECT_EQ(fromFile.GetNumNodes(), 10u);

    NodeMap broken;
    const std::string junk = "not a zip";
    EXPECT_EQ(Failure([&] { broken.LoadXMLFromZIPData(junk.data(), junk.size()); }).GetError(),
              Corvex::GENICAM_ERR_RUN_TIME);
    // A valid archive holding the right content under a .txt name: the entry is chosen by
    // extension, and the message has to say what is lacking.
    const std::vector<uint8_t> noXml = ZipWith("device.txt", kDevice);
    const Corvex::Exception error = Failure([&] { broken.LoadXMLFromZIPData(noXml.data(), noXml.size()); });
    EXPECT_TRUE(Contains(error.GetErrorMessage(), "no .xml file"));
    EXPECT_EQ(broken.GetNumNodes(), 0u);
}

TEST(Loading, StyleSheetPreprocessingAndValidation)
{
    // The second template copies everything unchanged. The first is more specific, so XSLT prefers
    // it for ModelName, and only that attribute differs in the output.
    const std::string renameModel = R"xsl(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="@ModelName"><xsl:attribute name="ModelName">Renamed</xsl:attribute></xsl:template>
  <xsl:template match="@*|node()"><xsl:copy><xsl:apply-templates select="@*|node()"/></xsl:copy></xsl:template>
</xsl:stylesheet>)xsl";
    const TempDir dir;
    const std::string input = dir.File("in.xml", kDevice);
    const std::string style = dir.File("style.xsl", renameModel);
    const std::string output = dir.File("out.xml");
    NodeMap map;
    // The device passes both the load check and the cycle check, so the output is written and can
    // be loaded below.
    map.PreprocessXMLFromFile(input.c_str(), style.c_str(), output.c_str(), xvLoad | xvCycles);
    NodeMap result;
    result.LoadXMLFromFile(output.c_str());
    EXPECT_EQ(result.GetModelName(), "Renamed");
    EXPECT_EQ(CIntegerPtr(result.GetNode("Width"))->GetValue(), 640);

    const std::vector<uint8_t> zipped = ZipWith("d.xml", kDevice);
    const std::string zipPath = dir.File("d.zip", std::string(zipped.begin(), zipped.end()));
    // With an archive as input the output is still plain XML, which is why the new model name can
    // be found in it as text.
    map.PreprocessXMLFromZIPFile(zipPath.c_str(), style.c_str(), output.c_str());
    EXPECT_TRUE(Contains(ReadFile(output).c_str(), "Renamed"));

    // A register without a port loads by default but fails a strict check.
    const std::string loose = dir.File(
        "loose.xml",
        Description("<IntReg Name=\"R\"><Address>0</Address><Length>4</Length></IntReg><Port Name=\"Device\"/>"));
    // An ordinary load has to accept the same file that the load check below rejects.
    NodeMap tolerant;
    tolerant.LoadXMLFromFile(loose.c_str());
    EXPECT_EQ(
        Failure([&] { map.PreprocessXMLFromFile(loose.c_str(), style.c_str(), output.c_str(), xvLoad); }).GetError(),
        Corvex::GENICAM_ERR_PROPERTY);
    // A takes its value from B and B takes its value from A, so neither has a value that could be
    // read.
    const std::string circle = dir.File(
        "circle.xml",
        Description(
            "<Integer Name=\"A\"><pValue>B</pValue></Integer><Integer Name=\"B\"><pValue>A</pValue></Integer>"));
    const Corvex::Exception cycle =
        Failure([&] { map.PreprocessXMLFromFile(circle.c_str(), style.c_str(), output.c_str(), xvCycles); });
    EXPECT_TRUE(Contains(cycle.GetErrorMessage(), "circle")) << cycle.GetErrorMessage();
    // Without the cycle check the description loads. The circle shows up only when a value is
    // read, and must then end in an access error and not in endless recursion.
    NodeMap circular;
    circular.LoadXMLFromFile(circle.c_str());
    const Corvex::Exception loop = Failure([&] { CIntegerPtr(circular.GetNode("A"))->GetValue(); });
    EXPECT_EQ(loop.GetError(), Corvex::GENICAM_ERR_ACCESS);
    EXPECT_TRUE(Contains(loop.GetErrorMessage(), "cycle")) << loop.GetErrorMessage();
}

// ---- selectors and feature bags ----

class Device : public ::testing::Test
{
protected:
    // Nodes must exist before a port can be attached to them. A fatal failure here also keeps the
    // test body from running.
    void SetUp() override
    {
        map.LoadXMLFromString(kDevice.c_str());
        ASSERT_TRUE(map.Connect(&port));
    }
    // The node is looked up by name on every call, so no pointer outlives a change of the map.
    int64_t Int(const char* name) { return CIntegerPtr(map.GetNode(name))->GetValue(); }
    void SetInt(const char* name, int64_t value) { CIntegerPtr(map.GetNode(name))->SetValue(value); }

    NodeMap map;
    MemoryPort port{0x100};
};

TEST_F(Device, SelectorSetWalksEveryCombination)
{
    EXPECT_TRUE(map.GetNode("GainSelector")->IsSelector());
    FeatureList_t selecting;
    map.GetNode("Gain")->GetSelectingFeatures(selecting);
    ASSERT_EQ(selecting.size(), 1u);
    EXPECT_EQ(selecting[0]->GetNode()->GetName(), "GainSelector");

    // Starts from the second entry. Had the selector been on Red, where the walk begins, the check
    // after Restore would prove little.
    CEnumerationPtr(map.GetNode("GainSelector"))->FromString("Blue");
    CSelectorSet set(map.GetNode("Gain"));
    EXPECT_FALSE(set.IsEmpty());
    EXPECT_EQ(set.GetName(), "Gain");
    std::vector<std::string> seen;
    // Both calls return false when there is no combination to move to, so the same loop also
    // handles a set without selectors: its body does not run.
    for (bool more = set.SetFirst(); more; more = set.SetNext())
        seen.push_back(set.ToString().c_str());
    EXPECT_EQ(seen, (std::vector<std::string>{"GainSelector=Red", "GainSelector=Blue"}));
    set.SetFirst();
    FeatureList_t changed;
    set.GetSelectorList(changed, true);
    EXPECT_EQ(changed.size(), 1u);
    set.Restore();
    EXPECT_EQ(CEnumerationPtr(map.GetNode("GainSelector"))->ToString(), "Blue");
    // No selector refers to Width, so the set is empty and even the first step reports that there
    // is nothing to set.
    EXPECT_TRUE(CSelectorSet(map.GetNode("Width")).IsEmpty());
    EXPECT_FALSE(CSelectorSet(map.GetNode("Width")).SetFirst());
}

TEST_F(Device, FeatureBagStoresInDependencyOrderAndRestores)
{
    // Width comes first because it is the maximum of Height: with the initial 640, a Height of
    // 1500 would be out of range.
    SetInt("Width", 2000);
    SetInt("Height", 1500);
    CEnumerationPtr selector(map.GetNode("GainSelector"));
    selector->FromString("Red");
    SetInt("Gain", 11);
    selector->FromString("Blue");
    SetInt("Gain", 22);
    // In doubles this sum is not exactly 0.3. It takes 17 significant digits to write it so that
    // reading gives the same number, and the text expected below checks for them.
    CFloatPtr(map.GetNode("Ratio"))->SetValue(0.1 + 0.2);

    CFeatureBag bag;
    gcstring info("saved by the test");
    bag.SetInfo(info);
    // Counts the stored feature lines, including the repeated selector lines; the comment and the
    // Info line are not among them.
    EXPECT_EQ(bag.StoreToBag(&map), 8);
    std::ostringstream text;
    text << bag;
    // The selector's own value comes first. Then each combination is written as selector followed
    // by Gain, and since Blue is the last one, loading the bag leaves the selector where it was.
    EXPECT_EQ(text.str(), "# Corvex feature bag\n"
                          "::Info\tsaved by the test\n"
                          "GainSelector\tBlue\n"
                          "GainSelector\tRed\n"
                          "Gain\t11\n"
                          "GainSelector\tBlue\n"
                          "Gain\t22\n"
                          "Width\t2000\n"
                          "Height\t1500\n"
                          "Ratio\t0.30000000000000004\n");

    // Width must be written before Height, whose maximum it is.
    NodeMap other;
    other.LoadXMLFromString(kDevice.c_str());
    MemoryPort otherPort(0x100);
    other.Connect(&otherPort);
    std::istringstream input(text.str());
    CFeatureBag readBack;
    // The first line of the text is a comment, which has to be skipped before the bag is read.
    EatComments(input) >> readBack;
    EXPECT_TRUE(readBack == bag);
    Corvex::GenICam::gcstring_vector errors;
    EXPECT_TRUE(readBack.LoadFromBag(&other, true, &errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CIntegerPtr(other.GetNode("Height"))->GetValue(), 1500);
    EXPECT_DOUBLE_EQ(CFloatPtr(other.GetNode("Ratio"))->GetValue(), 0.1 + 0.2);
    CEnumerationPtr(other.GetNode("GainSelector"))->FromString("Red");
    // Reading 11 under Red after 22 was loaded last shows that each gain was written under its own
    // selector value.
    EXPECT_EQ(CIntegerPtr(other.GetNode("Gain"))->GetValue(), 11);
    EXPECT_EQ(CEnumerationPtr(other.GetNode("GainSelector"))->ToString(), "Red");

    CFeatureBag limited;
    // The second argument caps the number of stored entries, here at 3 of the 8.
    EXPECT_EQ(limited.StoreToBag(&map, 3), 3);

    // One good line, one unknown feature and one value that is not a number. Loading goes on past
    // an error, so both bad lines are reported, the result is false, and Width still takes its 10.
    std::istringstream broken("Width\t10\nNoSuchFeature\t1\nHeight\tabc\n");
    CFeatureBag partial;
    broken >> partial;
    errors.clear();
    EXPECT_FALSE(partial.LoadFromBag(&other, true, &errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(Contains(errors[0].c_str(), "NoSuchFeature"));
    EXPECT_EQ(CIntegerPtr(other.GetNode("Width"))->GetValue(), 10);
}

TEST_F(Device, OneMapFromSeveralThreads)
{
    SetInt("Width", 1000);  // the reader may run before the writer's first write
    // The callback runs on whichever thread makes the change, hence the atomic counter.
    std::atomic<int> notifications{0};
    Register(map.GetNode("Height"), [&](INode*) { ++notifications; });
    // With two notifications in each round, the count expected at the end is 2 * 2000 = 4000.
    constexpr int kRounds = 2000;
    std::thread writer([&] {
        for (int i = 1; i <= kRounds; ++i)
        {
            // Width stays between 1000 and 1099 and Height between 1 and 500, so Height never
            // passes its maximum. The reader checks the same bounds for Width, which would expose
            // a torn or outdated value.
            SetInt("Width", 1000 + i % 100);
            SetInt("Height", 1 + i % 500);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            const int64_t width = Int("Width");
            EXPECT_GE(width, 1000);
            EXPECT_LT(width, 1100);
            // Only this thread touches the selector and Gain, so the value read back must be the
            // one just written: 5 under Red in even rounds, 6 under Blue in odd ones.
            CEnumerationPtr(map.GetNode("GainSelector"))->SetIntValue(i % 2);
            SetInt("Gain", i % 2 == 0 ? 5 : 6);
            EXPECT_EQ(Int("Gain"), i % 2 == 0 ? 5 : 6);
        }
    });
    // Both threads must have ended before the count is final, and destroying a std::thread that
    // was not joined would end the program.
    writer.join();
    reader.join();
    // Height changes with every write and with every Width write (its maximum).
    EXPECT_EQ(notifications.load(), 2 * kRounds);
}

// ---- notifications ----

// A callback on GainSelector writes Gain, which depends on the selector: both
// changes reach Gain, and its callbacks (and its register's) run once, after both.
TEST_F(Device, AWriteFromACallbackNotifiesEachNodeOnce)
{
    // Every notification appends one value, so a vector shows both how often a node was notified
    // and what Gain was at that moment.
    std::map<std::string, std::vector<int64_t>> seen;  // node -> Gain as each of its notifications saw it
    for (const char* name : {"Gain", "GainRegister", "GainSelector"})
        Register(map.GetNode(name), [&](INode* node) { seen[node->GetName().c_str()].push_back(Int("Gain")); });
    // Puts 5 into the gain for Red only. The gain for Blue keeps its initial 0, which is what the
    // selector's own notification sees below. The records made by this write are then cleared.
    SetInt("Gain", 5);
    seen.clear();
    // Registered after the recording callbacks, and its handle is kept so that it can be removed
    // before the second part of the test.
    const CallbackHandleType follow = Register(map.GetNode("GainSelector"), [&](INode*) { SetInt("Gain", 33); });
    CEnumerationPtr(map.GetNode("GainSelector"))->FromString("Blue");
    // A notification for the selector change alone would add a second element, and one sent too
    // early would show 0 instead of 33.
    EXPECT_EQ(seen["Gain"], std::vector<int64_t>{33});
    EXPECT_EQ(seen["GainRegister"], std::vector<int64_t>{33});
    EXPECT_EQ(seen["GainSelector"],
              std::vector<int64_t>{0});  // its callbacks ran before the write in the other callback
    EXPECT_TRUE(Deregister(follow));

    // Two writes from one callback are two changes, each notified.
    seen.clear();
    // If the two writes were merged, the records would hold only 41. Both values are expected, in
    // order, on the feature and on its register.
    Register(map.GetNode("Width"), [&](INode*) {
        SetInt("Gain", 40);
        SetInt("Gain", 41);
    });
    SetInt("Width", 800);
    EXPECT_EQ(seen["Gain"], (std::vector<int64_t>{40, 41}));
    EXPECT_EQ(seen["GainRegister"], (std::vector<int64_t>{40, 41}));
}

// ---- callback handles ----

// A callback in a page of its own that becomes unreadable once it is
// destroyed, so a later read of it through its handle faults.
class GuardedCallback final : public CNodeCallback
{
public:
    // Maps fresh memory and constructs the callback at its start, so the object begins on a page
    // boundary, as mprotect() requires. The node takes the callback over, and Destroy ends its
    // life; it must not be deleted, since the memory did not come from operator new.
    static CallbackHandleType Register(INode* node, int& destroyed)
    {
        void* page = ::mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            throw std::bad_alloc();
        return node->RegisterCallback(::new (page) GuardedCallback(node, destroyed));
    }

    void operator()(ECallbackType) const override {}
    void Destroy() override
    {
        // Counted first, because the reference is a member and may not be used once the destructor
        // has run.
        ++m_destroyed;
        // The destructor is called by hand because the memory came from mmap(). The page can be
        // locked only afterwards, since the destructor still accesses the object.
        this->~GuardedCallback();
        ::mprotect(this, PageSize(), PROT_NONE);  // kept reserved: the address is never reused
    }

private:
    // Private, so that Register is the only way to create one and the object always owns a whole
    // page.
    GuardedCallback(INode* node, int& destroyed) : CNodeCallback(node, cbPostInsideLock), m_destroyed(destroyed) {}
    static size_t PageSize() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

    // Refers to a counter in the test, which must outlive the callback, including one that is
    // destroyed along with its map.
    int& m_destroyed;
};

// Deregister with a handle whose callback is gone returns false; it runs in a
// child process, where reading the destroyed callback would fault.
void ExpectStaleHandleIgnored(CallbackHandleType handle)
{
    // The exit code keeps the outcomes apart: 3 means the handle was refused, 2 that it was
    // accepted, and a fault ends the child by a signal, which matches neither.
    EXPECT_EXIT(std::exit(Deregister(handle) ? 2 : 3), ::testing::ExitedWithCode(3), "");
}

TEST(CallbackHandles, StaleHandlesAreIgnored)
{
    // In this style the child process runs the test program anew up to the checked statement,
    // instead of continuing from a fork of a process that may have several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int destroyed = 0;
    // The handles are declared outside the block because they are used after the map in it has
    // been destroyed.
    CallbackHandleType deregistered = 0;
    CallbackHandleType orphaned = 0;
    {
        NodeMap map;
        map.LoadXMLFromString(kDevice.c_str());
        deregistered = GuardedCallback::Register(map.GetNode("Width"), destroyed);
        orphaned = GuardedCallback::Register(map.GetNode("Height"), destroyed);
        // Destruction happens within the call, so the counter reads 1 right after it.
        EXPECT_TRUE(Deregister(deregistered));
        EXPECT_EQ(destroyed, 1);
        ExpectStaleHandleIgnored(deregistered);  // twice
    }
    EXPECT_EQ(destroyed, 2);             // the map destroyed what was still registered
    ExpectStaleHandleIgnored(orphaned);  // after the map is gone
    ExpectStaleHandleIgnored(0);

    // The same with the map's nodes cleared but the map still there, and a new description loaded.
    NodeMap map;
    map.LoadXMLFromString(kDevice.c_str());
    // The counter goes on from the 2 reached above, so clearing the nodes brings it to 3.
    const CallbackHandleType cleared = GuardedCallback::Register(map.GetNode("Width"), destroyed);
    map.ClearAllNodes();
    EXPECT_EQ(destroyed, 3);
    // The map now has a node named Width again. The old handle must not be matched to it by name
    // or by map.
    map.LoadXMLFromString(kDevice.c_str());
    ExpectStaleHandleIgnored(cleared);
}

// A registration made after another ended may get the same memory for its
// callback; the old handle still names nothing and leaves the new one in place.
TEST_F(Device, StaleCallbackHandleNeverNamesALaterRegistration)
{
    INode* width = map.GetNode("Width");
    // Collects the handles of all rounds, so that a repeat is noticed even many rounds later.
    std::set<CallbackHandleType> seen;
    // Repeating this gives the allocator many chances to hand out the memory of a callback that
    // was just released.
    for (int round = 0; round < 64; ++round)
    {
        // Both callbacks count here, so the stale one firing as well would give 2, and losing the
        // live one would give 0.
        int calls = 0;
        const CallbackHandleType stale = Register(width, [&](INode*) { ++calls; });
        ASSERT_TRUE(Deregister(stale));
        const CallbackHandleType live = Register(width, [&](INode*) { ++calls; });
        EXPECT_NE(live, stale);
        EXPECT_FALSE(Deregister(stale));
        // Alternates between 64 and 72, so every round writes a value that differs from the
        // current one.
        SetInt("Width", 64 + 8 * (round % 2));
        EXPECT_EQ(calls, 1) << "the later registration must still fire";
        EXPECT_TRUE(Deregister(live));
        // insert() reports false for a value already in the set, so this fails if either handle
        // has appeared before.
        EXPECT_TRUE(seen.insert(stale).second && seen.insert(live).second) << "handles are never reused";
    }
}

}  // namespace
