#pragma once

#include "Corvex/GenApi/Containers.h"
#include "Corvex/GenICam/GCString.h"

namespace Corvex::GenApi
{

/*
 * Walks every combination of the selectors of a feature, like the digits of
 * an odometer: SetFirst puts every selector on its first valid value, SetNext
 * advances to the next combination, Restore puts back the values found when
 * the walk began.
 */
struct ISelectorDigit
{
    virtual ~ISelectorDigit() = default;
    // False when there is nothing to iterate.
    virtual bool SetFirst() = 0;
    // Advances by one combination; false (and nothing changed) after the last.
    // With Tick false the current combination is only re-applied.
    virtual bool SetNext(bool Tick = true) = 0;
    virtual void Restore() = 0;
    // "Selector=Value" for each selector, blank-separated.
    virtual GenICam::gcstring ToString() = 0;
    // The selectors, outermost first; when Incremental, only those the last
    // SetFirst/SetNext changed.
    virtual void GetSelectorList(FeatureList_t& SelectorList, bool Incremental = false) = 0;
};

}  // namespace Corvex::GenApi
