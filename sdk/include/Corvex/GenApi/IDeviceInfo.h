#pragma once

#include "Corvex/GenICam/GCString.h"
#include "Corvex/GenICam/GCTypes.h"

#include <cstdint>

namespace Corvex::GenApi
{

// What a device description says about itself (its header attributes).
struct IDeviceInfo
{
    virtual ~IDeviceInfo() = default;
    virtual GenICam::gcstring GetModelName() = 0;
    virtual GenICam::gcstring GetVendorName() = 0;
    virtual GenICam::gcstring GetToolTip() = 0;
    virtual GenICam::gcstring GetStandardNameSpace() = 0;
    // The version of this engine.
    virtual void GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build) = 0;
    // The schema version the description was written for.
    virtual void GetSchemaVersion(GenICam::Version_t& Version) = 0;
    // The version of the description itself.
    virtual void GetDeviceVersion(GenICam::Version_t& Version) = 0;
    virtual GenICam::gcstring GetProductGuid() = 0;
    virtual GenICam::gcstring GetVersionGuid() = 0;
};

}  // namespace Corvex::GenApi
