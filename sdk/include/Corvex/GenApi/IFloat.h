/*
 * Defines typed access to a floating-point feature: its value, limits and step, and hints for
 * displaying it. Of the methods declared here, a const IFloat offers just the unit, display
 * notation and display precision.
 */
#pragma once

#include "Corvex/GenApi/IValue.h"

#include <cstdint>

namespace Corvex::GenApi
{

// A floating-point feature with a range and, optionally, an increment.
struct IFloat : virtual IValue
{
    virtual void SetValue(double Value, bool Verify = true) = 0;
    // Has no Verify argument; call SetValue to choose it.
    virtual IFloat& operator=(double Value) = 0;
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual double operator()() = 0;
    virtual double operator*() = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    // Ask this before relying on GetInc, since the increment is optional.
    virtual bool HasInc() = 0;
    virtual EIncMode GetIncMode() = 0;
    virtual double GetInc() = 0;
    virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual GenICam::gcstring GetUnit() const = 0;
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    virtual int64_t GetDisplayPrecision() const = 0;
    virtual void ImposeMin(double Value) = 0;
    virtual void ImposeMax(double Value) = 0;
};

}  // namespace Corvex::GenApi
