#pragma once

#include "Corvex/Exception.h"
#include "Corvex/GenApi/IBase.h"
#include "Corvex/GenICam/GCStringVector.h"

#include <cstdint>

namespace Corvex::GenApi
{

// Identifies one callback registration; the value is the address of the
// registered CNodeCallback, so it is unique while the registration lasts.
typedef intptr_t CallbackHandleType;

// When a node callback runs relative to the node map's lock.
typedef enum _ECallbackType : int
{
    cbPostInsideLock = 1,  // right after the change, with the map still locked
    cbPostOutsideLock = 2  // after the outermost operation released the lock
} ECallbackType;

/*
 * A feature node: one named element of a device description. Nodes belong to
 * their node map and live exactly as long as it does.
 */
struct INode : virtual IReference, virtual ISelector
{
    // "Name", or "Std::Name" / "Cust::Name" when FullQualified.
    virtual GenICam::gcstring GetName(bool FullQualified = false) const = 0;
    virtual ENameSpace GetNameSpace() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    // Drops cached values of this node and of everything that depends on it.
    virtual void InvalidateNode() = 0;
    virtual bool IsCachable() const = 0;
    // Yes when the access mode never changes behind the library's back.
    virtual EYesNo IsAccessModeCacheable() const = 0;
    virtual ECachingMode GetCachingMode() const = 0;
    // Milliseconds between polls of a volatile value; -1 when not polled.
    virtual int64_t GetPollingTime() const = 0;
    virtual GenICam::gcstring GetToolTip() const = 0;
    virtual GenICam::gcstring GetDescription() const = 0;
    virtual GenICam::gcstring GetDisplayName() const = 0;
    virtual GenICam::gcstring GetDeviceName() const = 0;
    virtual void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const = 0;
    virtual void GetParents(NodeList_t& Parents) const = 0;
    // Takes ownership of pCallback once it returns (not when it throws); the
    // handle identifies the registration.
    virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
    // Removes and destroys a registration; false when the handle is unknown.
    virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
    virtual INodeMap* GetNodeMap() const = 0;
    virtual GenICam::gcstring GetEventID() const = 0;
    virtual bool IsStreamable() const = 0;
    // The names of the elements the node was described with.
    virtual void GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const = 0;
    // The text of one element (several occurrences tab-separated) and of its
    // attributes ("Name=Value", tab-separated); false when the node has none.
    virtual bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                             GenICam::gcstring& AttributeStr) = 0;
    // Further restricts the access mode (combined with the computed one).
    virtual void ImposeAccessMode(EAccessMode ImposedAccessMode) = 0;
    // Further restricts the visibility.
    virtual void ImposeVisibility(EVisibility ImposedVisibility) = 0;
    virtual INode* GetAlias() const = 0;
    virtual INode* GetCastAlias() const = 0;
    virtual GenICam::gcstring GetDocuURL() const = 0;
    virtual bool IsDeprecated() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    // True for nodes reachable from the category tree.
    virtual bool IsFeature() const = 0;

    // A node compared with an integer: only 0 (the null node) may be given,
    // and an existing node never equals it; other values throw GENICAM_ERR_LOGICAL.
    virtual bool operator==(int nullPtr) const
    {
        if (nullPtr != 0)
            CORVEX_THROW(GENICAM_ERR_LOGICAL, "LogicalErrorException argument must be NULL");
        return false;
    }
    virtual bool operator!=(int nullPtr) const { return !(*this == nullPtr); }
};

}  // namespace Corvex::GenApi
