// libFuzzer target for the device-description loader. The first input byte
// picks plain XML (even) or a zip archive holding it (odd); the rest is the
// document. A description that loads is connected to zeroed memory and every
// node is read, which runs its formulas and selectors.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool zipped = (data[0] & 1) != 0;
    Corvex::GenApi::NodeMap map;
    try
    {
        if (zipped)
            map.LoadXMLFromZIPData(data + 1, size - 1);
        else
            map.LoadXMLFromString(
                Corvex::GenICam::gcstring(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str()));
    }
    catch (const Corvex::Exception&)
    {
        return 0;
    }
    Corvex::GenApi::MemoryPort memory(4096);
    try
    {
        map.Connect(&memory);
    }
    catch (const Corvex::Exception&)
    {
    }
    fuzz::ReadAllNodes(map);
    return 0;
}
