#pragma once

#include "Corvex/GenApi/IBase.h"

#include <cstdint>

namespace Corvex::GenApi
{

// Register access to a device (or to a chunk of image data). A port that
// fails throws Corvex::Exception.
struct IPort : virtual IBase
{
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

}  // namespace Corvex::GenApi
