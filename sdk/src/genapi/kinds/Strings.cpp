// String: a text stored in the node.

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

namespace
{

// The text lives either in m_stored or in the node behind pValue. Once m_target is set, reads,
// writes, access mode and maximum length all come from it.
class StringKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIString; }
    const char* KindName() const override { return "String"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        // Value is read even when pValue is given, but m_stored is then not consulted. An empty
        // Value element satisfies the check, giving an empty text.
        if (auto value = reader.Text("Value"))
            m_stored = *value;
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    std::string GetString(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        return m_target != nullptr ? m_target->GetString(verify, ignoreCache) : m_stored;
    }

    // The checks come before the assignment, so a rejected write leaves the old text in place.
    // Changed is called only for text stored here; a forwarded write leaves that to the target.
    void SetString(const std::string& value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (m_target != nullptr)
        {
            m_target->SetString(value, verify);
            return;
        }
        // The limit counts bytes, not characters: 4096 bytes are stored, 4097 fail.
        if (static_cast<int64_t>(value.size()) > kMaxStoredLength)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Text too long : " + Describe());
        m_stored = value;
        Changed();
    }

    int64_t MaxLength() override { return m_target != nullptr ? m_target->MaxLength() : kMaxStoredLength; }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    // Reads and writes go to the same target, so both lists are equal. Both are empty for a text
    // stored here.
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { AppendReadingChildren(out); }

private:
    // A text held by the node itself; a limit so that GetMaxLength means something.
    static constexpr int64_t kMaxStoredLength = 4096;

    NodeImpl* m_target = nullptr;
    std::string m_stored;
};

}  // namespace

// Passes on only the name. The node is usable once Configure has read the rest of the description.
std::shared_ptr<NodeImpl> MakeString(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<StringKind>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
