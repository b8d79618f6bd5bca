// Category, and the nodes without a value (Node and the legacy kinds).

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

namespace
{

// Groups features and has no value of its own. It is always read-only, and its features double as
// its reading children.
class CategoryKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfICategory; }
    const char* KindName() const override { return "Category"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        // Filled here and not in the constructor, so the feature list is empty until Configure has
        // run.
        m_features = reader.Refs("pFeature");
    }

    EAccessMode BaseAccess() override { return RO; }
    // Replaces the contents of out, whereas AppendReadingChildren adds to what is already there.
    void Features(std::vector<NodeImpl*>& out) const override { out = m_features; }
    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.insert(out.end(), m_features.begin(), m_features.end());
    }
    ECachingMode CachingMode() const override { return WriteThrough; }
    // There is no value that could go stale, so the cache always counts as valid.
    bool CacheValid() const override { return true; }

private:
    // Plain pointers that do not own the nodes.
    std::vector<NodeImpl*> m_features;
};

// A node without a value: the plain Node element and the legacy kinds.
class PlainKind final : public NodeImpl
{
public:
    PlainKind(NodeMap::Impl& owner, std::string nodeName, std::string kind)
        : NodeImpl(owner, std::move(nodeName)), m_kind(std::move(kind))
    {
    }

    EInterfaceType Interface() const override { return intfIBase; }
    // The pointer refers to m_kind, which is set once in the constructor, so it stays valid as
    // long as the node lives.
    const char* KindName() const override { return m_kind.c_str(); }
    EAccessMode BaseAccess() override { return RO; }

private:
    std::string m_kind;
};

}  // namespace

std::shared_ptr<NodeImpl> MakeCategory(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<CategoryKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakePlainNode(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<PlainKind>(map, spec.name, spec.kind);
}

}  // namespace Corvex::GenApi::engine
