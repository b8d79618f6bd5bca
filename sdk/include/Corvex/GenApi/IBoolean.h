/*
 * Adds typed true/false access to a feature, through named methods or through the assignment and
 * call operators.
 */
#pragma once

#include "Corvex/GenApi/IValue.h"

namespace Corvex::GenApi
{

// An on/off feature.
struct IBoolean : virtual IValue
{
    virtual void SetValue(bool Value, bool Verify = true) = 0;
    virtual IBoolean& operator=(bool Value) = 0;
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) const = 0;
    virtual bool operator()() const = 0;
};

}  // namespace Corvex::GenApi
