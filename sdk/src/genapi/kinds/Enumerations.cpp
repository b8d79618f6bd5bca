// Enumeration and EnumEntry.

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

namespace
{

// One named value of an enumeration. Its value is fixed when it is configured, so ReadNumber
// ignores both flags; whether the entry can be used is expressed by its access mode, which
// EnumerationKind checks.
class EnumEntryKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIEnumEntry; }
    const char* KindName() const override { return "EnumEntry"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        const XmlElement* value = reader.One("Value");
        // The value is dereferenced right after this check, which relies on Error not returning.
        if (value == nullptr)
            reader.Error(nullptr, "has no <Value>");
        m_value = reader.IntOf(*value);
        // Without a <NumericValue> the integer value stands in, so an entry with value 3 reports
        // 3.0.
        m_numeric = reader.Float("NumericValue").value_or(static_cast<double>(m_value));
        m_symbolic = reader.Text("Symbolic").value_or("");
        if (m_symbolic.empty())
        {
            // Without a <Symbolic> the name is cut from the element name: with owner Gain,
            // EnumEntry_Gain_Low gives Low. A name without that prefix is used whole.
            const std::string prefix = "EnumEntry_" + reader.Spec().owner + "_";
            m_symbolic = reader.Spec().xmlName.starts_with(prefix) ? reader.Spec().xmlName.substr(prefix.size())
                                                                   : reader.Spec().xmlName;
        }
        if (const XmlElement* clearing = reader.One("IsSelfClearing"))
            m_selfClearing = reader.YesNoOf(*clearing);
    }

    EAccessMode BaseAccess() override { return RO; }
    int64_t EntryValue() override { return m_value; }
    std::string Symbolic() const override { return m_symbolic; }
    double NumericValue() override { return m_numeric; }
    bool SelfClearing() override { return m_selfClearing; }
    Number ReadNumber(bool, bool) override { return Number::Int(m_value); }

private:
    int64_t m_value = 0;
    double m_numeric = 0;
    std::string m_symbolic;
    bool m_selfClearing = false;
};

// An integer restricted to the values of its entries. The number lives either in the node named by
// pValue or, without one, in m_stored; reads and writes pick the place by testing m_target.
class EnumerationKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIEnumeration; }
    const char* KindName() const override { return "Enumeration"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        // Both elements may be present. The stored value is then set but not used, because
        // m_target takes precedence in GetInt and SetInt.
        if (const XmlElement* value = reader.One("Value"))
            m_stored = reader.IntOf(*value);
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
        for (const std::string& entry : reader.Spec().entries)
        {
            // Resolve wants an element along with the name, so one is made up from the entry's
            // name and the enumeration's own line.
            XmlElement at{"EnumEntry", entry, {}, reader.Spec().line};
            m_entries.push_back(reader.Resolve(at, entry));
        }
        reader.All("EnumEntry");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    int64_t GetInt(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const int64_t value = m_target != nullptr ? ReadRef(m_target, ignoreCache).AsInt() : m_stored;
        // Without verify a value that matches no entry is returned as it is, and CurrentEntry then
        // yields a null pointer.
        if (verify && EntryByValue(value) == nullptr)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " matches no entry : " + Describe());
        return value;
    }

    void SetInt(int64_t value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        // A matching, implemented entry is required even without verify; verify adds the stricter
        // test that the entry is available right now.
        NodeImpl* entry = EntryByValue(value);
        if (entry == nullptr)
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "Value " + std::to_string(value) + " matches no entry : " + Describe());
        if (verify && !IsAvailable(entry->AccessMode()))
            Fail(GENICAM_ERR_ACCESS, "Entry '" + entry->Symbolic() + "' is not available : " + Describe());
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(value), verify);
        else
        {
            m_stored = value;
            // Needed only for the stored value. With a target, the write is passed on and the
            // target handles its own change.
            Changed();
        }
    }

    Number ReadNumber(bool verify, bool ignoreCache) override { return Number::Int(GetInt(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { SetInt(value.AsInt(), verify); }

    void Entries(std::vector<NodeImpl*>& out) override { out = m_entries; }
    void Symbolics(std::vector<std::string>& out) override
    {
        // Lists only entries available at the moment, so the result can differ between calls.
        // EntryByName does not filter and also finds the others.
        for (NodeImpl* entry : m_entries)
            if (IsAvailable(entry->AccessMode()))
                out.push_back(entry->Symbolic());
    }
    NodeImpl* EntryByName(std::string_view symbolic) override
    {
        for (NodeImpl* entry : m_entries)
            if (entry->Symbolic() == symbolic)
                return entry;
        return nullptr;
    }
    NodeImpl* EntryByValue(int64_t value) override
    {
        // Entries that are not implemented are passed over, so when two entries share a value the
        // first implemented one wins. If A and B both have value 1 and A is not implemented, 1
        // means B.
        for (NodeImpl* entry : m_entries)
            if (entry->EntryValue() == value && IsImplemented(entry->AccessMode()))
                return entry;
        return nullptr;
    }
    NodeImpl* CurrentEntry(bool verify, bool ignoreCache) override { return EntryByValue(GetInt(verify, ignoreCache)); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
        // The entries belong here because their access modes decide which values GetInt accepts
        // and which names Symbolics lists.
        out.insert(out.end(), m_entries.begin(), m_entries.end());
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        // Without a target a write stays inside this node, so there are no writing children.
        if (m_target != nullptr)
            out.push_back(m_target);
    }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    // Kept in the order of the spec, which decides the first match in the lookups.
    std::vector<NodeImpl*> m_entries;
};

}  // namespace

std::shared_ptr<NodeImpl> MakeEnumeration(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<EnumerationKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeEnumEntry(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<EnumEntryKind>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
