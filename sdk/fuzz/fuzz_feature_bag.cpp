// libFuzzer target for the feature-bag text: the input is read as a bag,
// written back, read again, and applied to a small device's node map.

#include "FuzzSupport.h"
#include "Corvex/GenApi/FeatureBag.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{

// One feature each of integer, float, enumeration and string kind. The registers do not overlap
// and end at byte 47 (Label, 32 + 16), inside the 256 bytes of the memory port. Mode has no
// storage of its own and goes through ModeReg.
constexpr const char* kDevice = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Fuzz" VendorName="PyCorv" StandardNameSpace="None" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="00000000-0000-0000-0000-000000000001" VersionGuid="00000000-0000-0000-0000-000000000002"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Gain</pFeature><pFeature>Mode</pFeature><pFeature>Label</pFeature></Category>
  <IntReg Name="Width"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <FloatReg Name="Gain"><Address>8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>
  <Enumeration Name="Mode"><EnumEntry Name="Off"><Value>0</Value></EnumEntry><EnumEntry Name="On"><Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>
  <IntReg Name="ModeReg"><Address>16</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <StringReg Name="Label"><Address>32</Address><Length>16</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>
  <Port Name="Device"/>
</RegisterDescription>
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Corvex::GenApi;
    // The size is passed explicitly because the input has no terminating zero and may contain zero
    // bytes.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CFeatureBag bag;
    in >> bag;
    // The round trip feeds the parser text made by the writer. It runs outside the try block, so
    // an exception thrown here escapes and libFuzzer reports it as a crash.
    std::ostringstream out;
    out << bag;
    std::istringstream again(out.str());
    CFeatureBag copy;
    again >> copy;
    // Built on the first input only, which saves parsing the XML each time. The statics outlive
    // the lambda, so the returned pointer stays valid; the map and its memory are shared by later
    // inputs.
    static NodeMap* const map = [] {
        static NodeMap device;
        static MemoryPort memory(256);
        device.LoadXMLFromString(kDevice);
        device.Connect(&memory, "Device");
        return &device;
    }();
    try
    {
        Corvex::GenICam::gcstring_vector errors;
        bag.LoadFromBag(map, true, &errors);
        // Reached only if the first load did not throw; this one runs without an error list.
        bag.LoadFromBag(map, false, nullptr);
    }
    catch (const Corvex::Exception&)
    {
    }
    return 0;
}
