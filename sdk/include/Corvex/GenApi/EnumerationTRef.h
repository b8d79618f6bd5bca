#pragma once

#include "Corvex/Exception.h"
#include "Corvex/GenApi/IEnumerationT.h"
#include "Corvex/GenApi/ValueRef.h"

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
class CEnumerationTRef : public CValueRefT<IEnumerationT<EnumT>, IEnumeration>
{
    using Forwarder = CValueRefT<IEnumerationT<EnumT>, IEnumeration>;
    using Forwarder::m_ptr;
    using Forwarder::Ptr;

public:
    CEnumerationTRef() = default;
    // Copying is disabled, so a binding belongs to one object.
    CEnumerationTRef(const CEnumerationTRef&) = delete;
    CEnumerationTRef& operator=(const CEnumerationTRef&) = delete;

    // ---- binding ----
    void SetReference(INode* pBase) override
    {
        m_ptr = dynamic_cast<IEnumeration*>(pBase);
        m_values.clear();
    }
    void SetNumEnums(int NumEnums) override
    {
        // The largest enumeration type has a few hundred members: a count far
        // beyond any is a mistake, not gigabytes of table.
        constexpr int kMostMembers = 1 << 16;
        if (NumEnums > kMostMembers)
            CORVEX_THROW(GENICAM_ERR_INVALID_ARGUMENT, ("SetNumEnums: " + std::to_string(NumEnums) +
                                                        " members is more than an enumeration type has (at most " +
                                                        std::to_string(kMostMembers) + ")")
                                                           .c_str());
        m_values.assign(NumEnums > 0 ? static_cast<size_t>(NumEnums) : 0, Unmapped());
    }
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
        // The slot number is the member's numeric value. With slots holding 0, 4 and 8, a node
        // value of 4 returns the member numbered 1. If two slots hold the same value, the lower
        // one wins.
        for (size_t index = 0; index < m_values.size(); ++index)
            if (m_values[index].known && m_values[index].value == value)
                return static_cast<EnumT>(index);
        CORVEX_THROW(GENICAM_ERR_OUT_OF_RANGE,
                     ("The value " + std::to_string(value) + " stands for no member of the enumeration type").c_str());
    }
    EnumT operator()() override { return GetValue(); }
    IEnumEntry* GetEntry(const EnumT Value) override
    {
        // A negative member becomes a huge size_t, so the single upper-bound test below rejects it
        // too.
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
        // An unmapped member yields null and so counts as unavailable instead of throwing.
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
    // The first star dereferences the pointer; the second calls the node's own operator*, which
    // gives the current entry's name.
    GenICam::gcstring operator*() override { return **Ptr(); }
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetIntValue(Verify, IgnoreCache);
    }
    IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override { return Ptr()->GetEntryByName(Symbolic); }

    // Every other INode and IValue operation is the referenced node's (CValueRefT).
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }

private:
    struct Mapped
    {
        // A separate flag is needed because 0 is a legitimate entry value and cannot mark an empty
        // slot.
        bool known;
        int64_t value;
    };
    static Mapped Unmapped() { return Mapped{false, 0}; }

    // Unlike GetEntry, this throws for an unmapped member, so a typed write never sends a made-up
    // value to the node.
    int64_t IntOf(EnumT Value) const
    {
        const size_t index = static_cast<size_t>(Value);
        if (index >= m_values.size() || !m_values[index].known)
            CORVEX_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The enumeration member stands for no entry of the feature");
        return m_values[index].value;
    }

    std::vector<Mapped> m_values;
};

}  // namespace Corvex::GenApi
