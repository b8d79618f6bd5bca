#pragma once

#include "Corvex/GenApi/INode.h"

namespace Corvex::GenApi
{

// A node that carries a value, readable and writable as text.
struct IValue : virtual INode
{
    virtual INode* GetNode() = 0;
    virtual GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) = 0;
    // True when reading the value now would not touch the device.
    virtual bool IsValueCacheValid() const = 0;
};

}  // namespace Corvex::GenApi
