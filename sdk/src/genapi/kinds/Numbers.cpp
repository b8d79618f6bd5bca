// Integer and Float: a value stored, taken from another node or from a table by index.

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

namespace
{

// The value comes from the first of three places that is set: the pValue node, the entry chosen by
// the pIndex node, or m_stored. BaseAccess, Read, Write and CacheValid each test them in this
// order and have to stay in step, or access and caching would be reported for a different source
// than the one read.
template <class V>
class ValueKind final : public NumberKind<V>
{
public:
    using NumberKind<V>::NumberKind;
    using NodeImpl::map;

    const char* KindName() const override { return TypeWord<V>(); }

    void Configure(SpecReader& reader) override
    {
        NumberKind<V>::Configure(reader);
        m_pValue = reader.Ref("pValue");
        m_index = reader.Ref("pIndex");
        // Constants enter the table before node references, and Selected takes the first match. If
        // both kinds of entry name the same index, the constant wins.
        for (const XmlElement* element : reader.All("ValueIndexed"))
            m_table.emplace_back(IndexOf(reader, *element), Constant(reader, *element));
        for (const XmlElement* element : reader.All("pValueIndexed"))
        {
            Source<V> source;
            source.node = reader.Resolve(*element, element->text);
            m_table.emplace_back(IndexOf(reader, *element), source);
        }
        m_default = reader.NumberOrRef<V>("ValueDefault", "pValueDefault");
        // A <Value> beside <pValue> or <pIndex> is parsed and kept, but Read reaches it only when
        // neither of those is set.
        if (const XmlElement* value = reader.One("Value"))
            m_stored = Constant(reader, *value).constant.value_or(V{});
        else if (m_pValue == nullptr && m_index == nullptr)
            reader.Error(nullptr, "has neither <Value>, <pValue> nor <pIndex>");
        // Without entries or a default, Selected could not succeed for any index, so this is
        // reported at load.
        if (m_index != nullptr && !m_default.IsSet() && m_table.empty())
            reader.Error(nullptr, "<pIndex> without indexed values");
        m_min = reader.NumberOrRef<V>("Min", "pMin");
        m_max = reader.NumberOrRef<V>("Max", "pMax");
        m_inc = reader.NumberOrRef<V>("Inc", "pInc");
        if (const XmlElement* set = reader.One("ValidValueSet"))
        {
            std::string text = set->text;
            size_t start = 0;
            // The <= lets the last piece through when the text ends in a separator; it is then
            // empty and skipped. "1; 2;;4;" yields 1, 2 and 4.
            while (start <= text.size())
            {
                size_t end = text.find(';', start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string item = Trim(std::string_view(text).substr(start, end - start));
                if (!item.empty())
                {
                    // Wrapped in a temporary element so that Constant can parse the piece, with
                    // the name and line of the set kept for error messages.
                    XmlElement piece{set->name, item, {}, set->line};
                    m_validSet.push_back(Constant(reader, piece).constant.value_or(V{}));
                }
                start = end + 1;
            }
        }
    }

    EAccessMode BaseAccess() override
    {
        if (m_pValue != nullptr)
            return m_pValue->AccessMode();
        if (m_index != nullptr)
        {
            // Without a readable index it cannot be told which entry applies, so the node is not
            // available.
            if (!IsReadable(m_index->AccessMode()))
                return NA;
            Source<V>* source = Selected();
            // An entry without a node is a constant held here, which can be read and overwritten.
            return source->node != nullptr ? source->node->AccessMode() : RW;
        }
        return RW;
    }

    V Read(bool ignoreCache) override
    {
        if (m_pValue != nullptr)
            return NumberAs<V>(ReadRef(m_pValue, ignoreCache));
        // ignoreCache reaches the selected entry but is not handed to the read of the index
        // itself.
        if (m_index != nullptr)
            return Selected()->Read(ignoreCache);
        return m_stored;
    }

    void Write(V value, bool verify) override
    {
        if (m_pValue != nullptr)
        {
            // Returns without calling Changed(), since the value lives in the target. A target
            // built on NumberKind runs its own access and range checks in Set.
            m_pValue->WriteNumber(MakeNumber<V>(value), verify);
            return;
        }
        if (m_index != nullptr)
        {
            Source<V>* source = Selected();
            if (source->node != nullptr)
            {
                source->node->WriteNumber(MakeNumber<V>(value), verify);
                return;
            }
            // Overwrites the selected entry, so each listed index remembers its own value. If the
            // default was selected, it changes for all unlisted indexes: after writing 3 at an
            // unlisted 7, an unlisted 8 reads 3 too.
            source->constant = value;
        }
        else
            m_stored = value;
        this->Changed();
    }

    V Min() override
    {
        // The target's bounds count only while this node describes none of its own.
        const V fallback = m_pValue != nullptr ? TargetMin<V>(m_pValue) : Lowest<V>();
        return MinOf(m_min, fallback, this->style);
    }
    V Max() override
    {
        const V fallback = m_pValue != nullptr ? TargetMax<V>(m_pValue) : Highest<V>();
        return MaxOf(m_max, fallback, this->style);
    }
    std::optional<V> Inc() override
    {
        if (m_inc.IsSet())
            return m_inc.Read();
        // The interfaces must match, because IntInc on a float kind, or FloatInc on an integer
        // one, ends in NotSupported.
        if (m_pValue != nullptr && m_pValue->Interface() == this->Interface())
        {
            // Asked first because FloatInc fails on a node that has no increment.
            if constexpr (std::is_same_v<V, double>)
                return m_pValue->FloatHasInc() ? std::optional<V>(m_pValue->FloatInc()) : std::nullopt;
            else
                return m_pValue->IntInc();
        }
        return std::nullopt;
    }
    std::vector<V> ValidSet() override { return m_validSet; }

    // Only what the value is read from counts, not the nodes of its bounds.
    bool CacheValid() const override
    {
        if (m_pValue != nullptr)
            return m_pValue->CacheValid();
        if (m_index != nullptr)
        {
            // Tested before Selected, which reads the index: if that value is not cached, the
            // choice of entry is not settled without a fresh read.
            if (!m_index->CacheValid())
                return false;
            // Selected is non-const because Write changes the entry it returns; here the entry is
            // only looked at.
            const Source<V>* source = const_cast<ValueKind*>(this)->Selected();
            return source->node == nullptr || source->node->CacheValid();
        }
        return true;
    }

    // Lists the nodes of every entry, not just the selected one, because the index can select
    // another at run time.
    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        for (NodeImpl* node : {m_pValue, m_index, m_min.node, m_max.node, m_inc.node, m_default.node})
            if (node != nullptr)
                out.push_back(node);
        for (const auto& entry : m_table)
            if (entry.second.node != nullptr)
                out.push_back(entry.second.node);
    }
    // The index and the bounds are left out: a write reads them but does not write to them.
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_pValue != nullptr)
            out.push_back(m_pValue);
        for (const auto& entry : m_table)
            if (entry.second.node != nullptr)
                out.push_back(entry.second.node);
        if (m_default.node != nullptr)
            out.push_back(m_default.node);
    }

private:
    // The attribute is wrapped in a temporary element so that IntOf can parse it like element
    // text. The dereference relies on reader.Error not returning.
    static int64_t IndexOf(SpecReader& reader, const XmlElement& element)
    {
        const std::string* index = element.Attribute("Index");
        if (index == nullptr)
            reader.Error(&element, "<" + element.name + "> without an Index attribute");
        XmlElement attribute{element.name, *index, {}, element.line};
        return reader.IntOf(attribute);
    }

    // Leaves node null, which is how Read, Write and CacheValid recognise a constant entry.
    static Source<V> Constant(SpecReader& reader, const XmlElement& element)
    {
        Source<V> source;
        if constexpr (std::is_same_v<V, double>)
            source.constant = reader.FloatOf(element);
        else
            source.constant = reader.IntOf(element);
        return source;
    }

    // Reads the index node on each call, so the result follows the current selection. The pointer
    // leads into m_table or to m_default; it stays good because the table grows only in Configure.
    Source<V>* Selected()
    {
        const int64_t index = ReadRef(m_index).AsInt();
        for (auto& entry : m_table)
            if (entry.first == index)
                return &entry.second;
        if (!m_default.IsSet())
            Fail(GENICAM_ERR_OUT_OF_RANGE,
                 "Index " + std::to_string(index) + " selects no value : " + this->Describe());
        return &m_default;
    }

    V m_stored{};
    NodeImpl* m_pValue = nullptr;
    NodeImpl* m_index = nullptr;
    std::vector<std::pair<int64_t, Source<V>>> m_table;
    Source<V> m_default;
    Source<V> m_min;
    Source<V> m_max;
    Source<V> m_inc;
    std::vector<V> m_validSet;
};

}  // namespace

std::shared_ptr<NodeImpl> MakeInteger(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<ValueKind<int64_t>>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeFloat(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<ValueKind<double>>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
