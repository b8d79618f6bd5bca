#pragma once

#include "Corvex/GenApi/IValue.h"

#include <cstdint>

namespace Corvex::GenApi
{

// One named value of an enumeration.
struct IEnumEntry : virtual IValue
{
    virtual int64_t GetValue() = 0;
    virtual GenICam::gcstring GetSymbolic() const = 0;
    virtual double GetNumericValue() = 0;
    // True for an entry the device resets by itself once its action is done.
    virtual bool IsSelfClearing() = 0;
};

}  // namespace Corvex::GenApi
