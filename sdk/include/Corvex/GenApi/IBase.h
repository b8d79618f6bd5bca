#pragma once

#include "Corvex/GenApi/Containers.h"
#include "Corvex/GenApi/Forward.h"
#include "Corvex/GenApi/Types.h"
#include "Corvex/GenICam/GCString.h"

namespace Corvex::GenApi
{

// The root of every node interface: what may be done with the object now.
struct IBase
{
    virtual ~IBase() = default;
    virtual EAccessMode GetAccessMode() const = 0;
};

// Binds a reference object (a typed feature member) to the node it stands for.
struct IReference
{
    virtual ~IReference() = default;
    virtual void SetReference(INode* pBase) = 0;
};

// Tells a typed enumeration which entry name stands for each value of its
// C++ enumeration: SetNumEnums first, then SetEnumReference per value.
struct IEnumReference
{
    virtual ~IEnumReference() = default;
    virtual void SetEnumReference(int Index, GenICam::gcstring Name) = 0;
    virtual void SetNumEnums(int NumEnums) = 0;
};

// A node that selects other features (pSelected), or is selected by others.
struct ISelector : virtual IBase
{
    virtual bool IsSelector() const = 0;
    // The features this selector selects.
    virtual void GetSelectedFeatures(FeatureList_t& Features) const = 0;
    // The selectors that select this feature.
    virtual void GetSelectingFeatures(FeatureList_t& Features) const = 0;
};

// ---- Access-mode rules ----

inline bool IsReadable(EAccessMode AccessMode) noexcept
{
    return AccessMode == RO || AccessMode == RW;
}
inline bool IsWritable(EAccessMode AccessMode) noexcept
{
    return AccessMode == WO || AccessMode == RW;
}
// Neither NI nor NA; the undefined and cycle-detect markers count as available.
inline bool IsAvailable(EAccessMode AccessMode) noexcept
{
    return static_cast<unsigned>(AccessMode) > static_cast<unsigned>(NA);
}
inline bool IsImplemented(EAccessMode AccessMode) noexcept
{
    return AccessMode != NI;
}
inline bool IsReadable(const IBase* p)
{
    return p != nullptr && IsReadable(p->GetAccessMode());
}
inline bool IsWritable(const IBase* p)
{
    return p != nullptr && IsWritable(p->GetAccessMode());
}
inline bool IsAvailable(const IBase* p)
{
    return p != nullptr && IsAvailable(p->GetAccessMode());
}
inline bool IsImplemented(const IBase* p)
{
    return p != nullptr && IsImplemented(p->GetAccessMode());
}
inline bool IsReadable(const IBase& r)
{
    return IsReadable(r.GetAccessMode());
}
inline bool IsWritable(const IBase& r)
{
    return IsWritable(r.GetAccessMode());
}
inline bool IsAvailable(const IBase& r)
{
    return IsAvailable(r.GetAccessMode());
}
inline bool IsImplemented(const IBase& r)
{
    return IsImplemented(r.GetAccessMode());
}

// The access of a node reached through another: the more restrictive of the two.
inline EAccessMode Combine(EAccessMode Peter, EAccessMode Paul) noexcept
{
    if (Peter == NI || Paul == NI)
        return NI;
    if (Peter == NA || Paul == NA)
        return NA;
    if (Peter == RO)
        return Paul == WO ? NA : RO;
    if (Peter == WO)
        return Paul == RO ? NA : WO;
    if (Paul == WO)
        return WO;
    if (Paul == RO)
        return RO;
    return RW;
}

// The less visible of two visibilities.
inline EVisibility Combine(EVisibility Peter, EVisibility Paul) noexcept
{
    if (Peter == Invisible || Paul == Invisible)
        return Invisible;
    if (Peter == Guru || Paul == Guru)
        return Guru;
    if (Peter == Expert || Paul == Expert)
        return Expert;
    return Beginner;
}

// The weaker of two caching modes.
inline ECachingMode Combine(ECachingMode Peter, ECachingMode Paul) noexcept
{
    if (Peter == NoCache || Paul == NoCache)
        return NoCache;
    if (Peter == WriteAround || Paul == WriteAround)
        return WriteAround;
    return WriteThrough;
}

inline bool IsVisible(EVisibility Visibility, EVisibility MaxVisiblity) noexcept
{
    return MaxVisiblity >= Visibility;
}

inline bool IsCacheable(ECachingMode CachingMode) noexcept
{
    return CachingMode != NoCache;
}

}  // namespace Corvex::GenApi
