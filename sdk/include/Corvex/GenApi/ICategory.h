#pragma once

#include "Corvex/GenApi/IValue.h"

namespace Corvex::GenApi
{

// A group of features, as shown in a feature tree.
struct ICategory : virtual IValue
{
    // The member features (implemented or not) in description order.
    virtual void GetFeatures(FeatureList_t& Features) const = 0;
};

}  // namespace Corvex::GenApi
