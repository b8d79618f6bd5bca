#pragma once

#include <cstdint>

namespace Corvex::GenICam
{

// Version number of a description file or schema.
struct Version_t
{
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t SubMinor = 0;
};

}  // namespace Corvex::GenICam
