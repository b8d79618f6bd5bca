#pragma once

#include "Corvex/GenApi/Forward.h"
#include "Corvex/GenICam/GCString.h"

namespace Corvex::GenApi
{

// Receives features to be saved.
struct IPersistScript
{
    virtual ~IPersistScript() = default;
    // Free text stored with the features (e.g. which device they came from).
    virtual void SetInfo(GenICam::gcstring& Info) = 0;
    // Records the current value of one feature.
    virtual void PersistFeature(IValue& item) = 0;
};

}  // namespace Corvex::GenApi
