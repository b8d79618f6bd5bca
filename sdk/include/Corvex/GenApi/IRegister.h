#pragma once

#include "Corvex/GenApi/IValue.h"

#include <cstdint>

namespace Corvex::GenApi
{

// A block of device memory, read and written as raw bytes.
struct IRegister : virtual IValue
{
    // Writes Length bytes (at most GetLength()) at the register's address.
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
    // Reads the first Length bytes (at most GetLength()) of the register.
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t GetLength() = 0;
    virtual int64_t GetAddress() = 0;
};

}  // namespace Corvex::GenApi
