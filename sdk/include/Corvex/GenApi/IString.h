#pragma once

#include "Corvex/GenApi/IValue.h"

#include <cstdint>

namespace Corvex::GenApi
{

// A text feature.
struct IString : virtual IValue
{
    virtual void SetValue(const GenICam::gcstring& Value, bool Verify = true) = 0;
    virtual IString& operator=(const GenICam::gcstring& Value) = 0;
    virtual GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual GenICam::gcstring operator()() = 0;
    virtual GenICam::gcstring operator*() = 0;
    // The longest text the feature holds, in bytes.
    virtual int64_t GetMaxLength() = 0;
};

}  // namespace Corvex::GenApi
