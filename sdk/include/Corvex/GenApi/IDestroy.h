#pragma once

namespace Corvex::GenApi
{

// An object that releases itself: Destroy is how its owner gives it up.
struct IDestroy
{
    virtual ~IDestroy() = default;
    virtual void Destroy() = 0;
};

}  // namespace Corvex::GenApi
