#pragma once

#include "Corvex/GenApi/IValue.h"

namespace Corvex::GenApi
{

// A feature that triggers an action in the device.
struct ICommand : virtual IValue
{
    virtual void Execute(bool Verify = true) = 0;
    virtual void operator()() = 0;
    // True once the device has finished the last Execute.
    virtual bool IsDone(bool Verify = true) = 0;
};

}  // namespace Corvex::GenApi
