#pragma once

#include "Corvex/GenApi/IValue.h"

#include <cstdint>

namespace Corvex::GenApi
{

// An integer feature with a range and an increment.
struct IInteger : virtual IValue
{
    virtual void SetValue(int64_t Value, bool Verify = true) = 0;
    virtual IInteger& operator=(int64_t Value) = 0;
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t operator()() = 0;
    virtual int64_t operator*() = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual EIncMode GetIncMode() = 0;
    virtual int64_t GetInc() = 0;
    // The valid values in ascending order (listIncrement); when bounded, only
    // those inside [GetMin(), GetMax()]. Empty for other increment modes.
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual GenICam::gcstring GetUnit() = 0;
    // Narrows the range; the described range still applies.
    virtual void ImposeMin(int64_t Value) = 0;
    virtual void ImposeMax(int64_t Value) = 0;
};

}  // namespace Corvex::GenApi
