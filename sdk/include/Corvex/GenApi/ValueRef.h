/*
 * Forwards a node interface to another node through one shared pointer, m_ptr, so an object can
 * exist before its node is bound. A call enters through a virtual override, obtains the target
 * from Ptr() and goes on with its arguments unchanged. GetAccessMode reads m_ptr directly, which
 * makes it the one query here that can be asked of an empty reference. Nothing in the template
 * assigns a node to m_ptr, so a derived class has to do that before the other calls are used.
 */
#pragma once

#include "Corvex/Exception.h"
#include "Corvex/GenApi/INode.h"
#include "Corvex/GenApi/IValue.h"

namespace Corvex::GenApi
{

/*
 * A node interface `Base` that stands for another node, reached as `Target`:
 * every INode, IValue and selector operation is the referenced node's. Until
 * a node is referenced the operations throw GENICAM_ERR_ACCESS ("Feature not
 * present") and GetAccessMode answers NI. The typed enumeration references
 * and the camera's feature members build on it.
 */
template <class Base, class Target>
class CValueRefT : public Base
{
public:
    // IValue
    INode* GetNode() override { return Ptr()->GetNode(); }
    // Default arguments come from the static type at the call, so a call through this class uses
    // the two false values written here. Both are passed on explicitly, and Target's own defaults
    // do not apply.
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->ToString(Verify, IgnoreCache);
    }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override
    {
        Ptr()->FromString(ValueStr, Verify);
    }
    // An empty reference throws here instead of answering false.
    bool IsValueCacheValid() const override { return Ptr()->IsValueCacheValid(); }

    // IBase, ISelector
    EAccessMode GetAccessMode() const override { return m_ptr != nullptr ? m_ptr->GetAccessMode() : NI; }
    bool IsSelector() const override { return Ptr()->IsSelector(); }
    void GetSelectedFeatures(FeatureList_t& Features) const override { Ptr()->GetSelectedFeatures(Features); }
    void GetSelectingFeatures(FeatureList_t& Features) const override { Ptr()->GetSelectingFeatures(Features); }

    // INode
    GenICam::gcstring GetName(bool FullQualified = false) const override { return Ptr()->GetName(FullQualified); }
    ENameSpace GetNameSpace() const override { return Ptr()->GetNameSpace(); }
    EVisibility GetVisibility() const override { return Ptr()->GetVisibility(); }
    // The template keeps no cached value of its own, so only the target has to be invalidated.
    void InvalidateNode() override { Ptr()->InvalidateNode(); }
    bool IsCachable() const override { return Ptr()->IsCachable(); }
    EYesNo IsAccessModeCacheable() const override { return Ptr()->IsAccessModeCacheable(); }
    ECachingMode GetCachingMode() const override { return Ptr()->GetCachingMode(); }
    int64_t GetPollingTime() const override { return Ptr()->GetPollingTime(); }
    GenICam::gcstring GetToolTip() const override { return Ptr()->GetToolTip(); }
    GenICam::gcstring GetDescription() const override { return Ptr()->GetDescription(); }
    GenICam::gcstring GetDisplayName() const override { return Ptr()->GetDisplayName(); }
    GenICam::gcstring GetDeviceName() const override { return Ptr()->GetDeviceName(); }
    void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const override
    {
        Ptr()->GetChildren(Children, LinkType);
    }
    void GetParents(NodeList_t& Parents) const override { Ptr()->GetParents(Parents); }
    CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override
    {
        return Ptr()->RegisterCallback(pCallback);
    }
    // Goes to the node referenced now. If m_ptr was changed after RegisterCallback, the handle
    // reaches a different node from the one that issued it.
    bool DeregisterCallback(CallbackHandleType hCallback) override { return Ptr()->DeregisterCallback(hCallback); }
    INodeMap* GetNodeMap() const override { return Ptr()->GetNodeMap(); }
    GenICam::gcstring GetEventID() const override { return Ptr()->GetEventID(); }
    bool IsStreamable() const override { return Ptr()->IsStreamable(); }
    void GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const override
    {
        Ptr()->GetPropertyNames(PropertyNames);
    }
    bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                     GenICam::gcstring& AttributeStr) override
    {
        return Ptr()->GetProperty(PropertyName, ValueStr, AttributeStr);
    }
    // Acts on the target itself, so the imposed mode is not confined to this reference.
    void ImposeAccessMode(EAccessMode ImposedAccessMode) override { Ptr()->ImposeAccessMode(ImposedAccessMode); }
    void ImposeVisibility(EVisibility ImposedVisibility) override { Ptr()->ImposeVisibility(ImposedVisibility); }
    INode* GetAlias() const override { return Ptr()->GetAlias(); }
    INode* GetCastAlias() const override { return Ptr()->GetCastAlias(); }
    GenICam::gcstring GetDocuURL() const override { return Ptr()->GetDocuURL(); }
    bool IsDeprecated() const override { return Ptr()->IsDeprecated(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return Ptr()->GetPrincipalInterfaceType(); }
    bool IsFeature() const override { return Ptr()->IsFeature(); }

protected:
    // Const, yet returns a non-const Target, so const overrides can call any target method.
    Target* Ptr() const
    {
        if (m_ptr == nullptr)
            CORVEX_THROW(GENICAM_ERR_ACCESS, "Feature not present (reference not valid)");
        return m_ptr;
    }

    // Not deleted here, so the target must outlive its use through this object; the null test in
    // Ptr() cannot detect a destroyed node.
    Target* m_ptr = nullptr;
};

}  // namespace Corvex::GenApi
