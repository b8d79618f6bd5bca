#pragma once

#include "Corvex/Exception.h"
#include "Corvex/GenApi/IEnumerationT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Corvex::GenApi
{

/*
 * The typed view of an enumeration node: an IEnumerationT<EnumT> object that
 * refers to an enumeration node of a map (SetReference) and knows which
 * entry each member of EnumT stands for (SetNumEnums, SetEnumReference).
 * Every other operation is the referenced node's. Until a node is referenced
 * the operations throw GENICAM_ERR_ACCESS, and GetAccessMode answers NI.
 */
template <typename EnumT>
class CEnumerationTRef : public IEnumerationT<EnumT>
{
public:
    CEnumerationTRef() = default;
    CEnumerationTRef(const CEnumerationTRef&) = delete;
    CEnumerationTRef& operator=(const CEnumerationTRef&) = delete;

    // ---- binding ----
    void SetReference(INode* pBase) override
    {
        m_ptr = dynamic_cast<IEnumeration*>(pBase);
        m_values.clear();
    }
    void SetNumEnums(int NumEnums) override { m_values.assign(NumEnums > 0 ? static_cast<size_t>(NumEnums) : 0, Unmapped()); }
    void SetEnumReference(int Index, GenICam::gcstring Name) override
    {
        if (Index < 0 || static_cast<size_t>(Index) >= m_values.size())
            CORVEX_THROW(GENICAM_ERR_OUT_OF_RANGE, "SetEnumReference: index beyond SetNumEnums");
        IEnumEntry* entry = m_ptr != nullptr ? m_ptr->GetEntryByName(Name) : nullptr;
        m_values[static_cast<size_t>(Index)] = entry != nullptr ? Mapped{true, entry->GetValue()} : Unmapped();
    }

    // ---- IEnumerationT ----
    void SetValue(EnumT Value, bool Verify = true) override { Ptr()->SetIntValue(IntOf(Value), Verify); }
    IEnumeration& operator=(EnumT Value) override
    {
        SetValue(Value);
        return *this;
    }
    EnumT GetValue(bool Verify = false, bool IgnoreCache = false) override
    {
        const int64_t value = Ptr()->GetIntValue(Verify, IgnoreCache);
        for (size_t index = 0; index < m_values.size(); ++index)
            if (m_values[index].known && m_values[index].value == value)
                return static_cast<EnumT>(index);
        CORVEX_THROW(GENICAM_ERR_OUT_OF_RANGE,
                     ("The value " + std::to_string(value) + " stands for no member of the enumeration type").c_str());
    }
    EnumT operator()() override { return GetValue(); }
    IEnumEntry* GetEntry(const EnumT Value) override
    {
        const size_t index = static_cast<size_t>(Value);
        if (index >= m_values.size() || !m_values[index].known)
            return nullptr;
        return Ptr()->GetEntry(m_values[index].value);
    }
    IEnumeration& operator=(const GenICam::gcstring& ValueStr) override
    {
        Ptr()->FromString(ValueStr);
        return *this;
    }
    bool IsValueAvailable(EnumT Value) override
    {
        IEnumEntry* entry = GetEntry(Value);
        return entry != nullptr && IsAvailable(entry->GetAccessMode());
    }
    IEnumEntry* GetEntry(const int64_t IntValue) override { return Ptr()->GetEntry(IntValue); }
    IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetCurrentEntry(Verify, IgnoreCache);
    }

    // ---- IEnumeration ----
    void GetSymbolics(StringList_t& Symbolics) override { Ptr()->GetSymbolics(Symbolics); }
    void GetEntries(NodeList_t& Entries) override { Ptr()->GetEntries(Entries); }
    void SetIntValue(int64_t Value, bool Verify = true) override { Ptr()->SetIntValue(Value, Verify); }
    GenICam::gcstring operator*() override { return **Ptr(); }
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetIntValue(Verify, IgnoreCache);
    }
    IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override { return Ptr()->GetEntryByName(Symbolic); }

    // ---- IValue ----
    INode* GetNode() override { return Ptr()->GetNode(); }
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->ToString(Verify, IgnoreCache);
    }
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override { Ptr()->FromString(ValueStr, Verify); }
    bool IsValueCacheValid() const override { return Ptr()->IsValueCacheValid(); }

    // ---- IBase, ISelector ----
    EAccessMode GetAccessMode() const override { return m_ptr != nullptr ? m_ptr->GetAccessMode() : NI; }
    bool IsSelector() const override { return Ptr()->IsSelector(); }
    void GetSelectedFeatures(FeatureList_t& Features) const override { Ptr()->GetSelectedFeatures(Features); }
    void GetSelectingFeatures(FeatureList_t& Features) const override { Ptr()->GetSelectingFeatures(Features); }

    // ---- INode ----
    GenICam::gcstring GetName(bool FullQualified = false) const override { return Ptr()->GetName(FullQualified); }
    ENameSpace GetNameSpace() const override { return Ptr()->GetNameSpace(); }
    EVisibility GetVisibility() const override { return Ptr()->GetVisibility(); }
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
    CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override { return Ptr()->RegisterCallback(pCallback); }
    bool DeregisterCallback(CallbackHandleType hCallback) override { return Ptr()->DeregisterCallback(hCallback); }
    INodeMap* GetNodeMap() const override { return Ptr()->GetNodeMap(); }
    GenICam::gcstring GetEventID() const override { return Ptr()->GetEventID(); }
    bool IsStreamable() const override { return Ptr()->IsStreamable(); }
    void GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const override
    {
        Ptr()->GetPropertyNames(PropertyNames);
    }
    bool GetProperty(const GenICam::gcstring& PropertyName,
                     GenICam::gcstring& ValueStr,
                     GenICam::gcstring& AttributeStr) override
    {
        return Ptr()->GetProperty(PropertyName, ValueStr, AttributeStr);
    }
    void ImposeAccessMode(EAccessMode ImposedAccessMode) override { Ptr()->ImposeAccessMode(ImposedAccessMode); }
    void ImposeVisibility(EVisibility ImposedVisibility) override { Ptr()->ImposeVisibility(ImposedVisibility); }
    INode* GetAlias() const override { return Ptr()->GetAlias(); }
    INode* GetCastAlias() const override { return Ptr()->GetCastAlias(); }
    GenICam::gcstring GetDocuURL() const override { return Ptr()->GetDocuURL(); }
    bool IsDeprecated() const override { return Ptr()->IsDeprecated(); }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }
    bool IsFeature() const override { return Ptr()->IsFeature(); }

private:
    struct Mapped
    {
        bool known;
        int64_t value;
    };
    static Mapped Unmapped() { return Mapped{false, 0}; }

    IEnumeration* Ptr() const
    {
        if (m_ptr == nullptr)
            CORVEX_THROW(GENICAM_ERR_ACCESS, "Feature not present (reference not valid)");
        return m_ptr;
    }

    int64_t IntOf(EnumT Value) const
    {
        const size_t index = static_cast<size_t>(Value);
        if (index >= m_values.size() || !m_values[index].known)
            CORVEX_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The enumeration member stands for no entry of the feature");
        return m_values[index].value;
    }

    IEnumeration* m_ptr = nullptr;
    std::vector<Mapped> m_values;
};

}  // namespace Corvex::GenApi
