#pragma once

// Node descriptions as read from XML, the reader through which each kind
// takes its elements, and the factory of node kinds.

#include "Engine.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::GenApi::engine
{

struct XmlElement
{
    std::string name;  // local name
    std::string text;  // trimmed content
    std::vector<std::pair<std::string, std::string>> attributes;
    int line = 0;

    const std::string* Attribute(std::string_view attribute) const;
};

// One node element of a description.
struct NodeSpec
{
    std::string kind;  // element name: "Integer", "IntReg", ...
    std::string name;  // name in the map (enumeration entries get a prefix)
    std::string xmlName;
    std::string nameSpace;
    std::string source;  // file or "<string>", for messages
    int line = 0;
    std::vector<XmlElement> own;
    std::vector<XmlElement> inherited;  // a StructEntry's elements of its StructReg
    std::vector<std::string> entries;   // an Enumeration's entry node names
    std::string owner;                  // the Enumeration of an EnumEntry
};

// A number given either as a constant element or as a reference to a node.
template <class V>
struct Source
{
    std::optional<V> constant;
    Node::NodeImpl* node = nullptr;

    bool IsSet() const { return constant.has_value() || node != nullptr; }
    V Read(bool ignoreCache = false) const { return node ? NumberAs<V>(ReadRef(node, ignoreCache)) : *constant; }
};

/*
 * Gives a kind the elements of its description. Every element a kind asks
 * for is marked used; in strict mode the elements nobody asked for are
 * errors, otherwise they are only kept as properties.
 */
class SpecReader
{
public:
    using Resolver = std::function<Node::NodeImpl*(const std::string&)>;

    SpecReader(const NodeSpec& spec, Resolver resolver, bool strict);

    const NodeSpec& Spec() const { return m_spec; }
    bool Strict() const { return m_strict; }

    const XmlElement* One(std::string_view name);
    std::vector<const XmlElement*> All(std::string_view name);
    std::optional<std::string> Text(std::string_view name);
    std::optional<int64_t> Int(std::string_view name);
    std::optional<double> Float(std::string_view name);
    Node::NodeImpl* Ref(std::string_view name);
    std::vector<Node::NodeImpl*> Refs(std::string_view name);
    Node::NodeImpl* Resolve(const XmlElement& at, const std::string& nodeName);
    // A node of the description being loaded, or null.
    Node::NodeImpl* Lookup(const std::string& nodeName) const { return m_resolver(nodeName); }

    int64_t IntOf(const XmlElement& element);
    double FloatOf(const XmlElement& element);
    bool YesNoOf(const XmlElement& element);

    // A constant element or a p-element.
    template <class V>
    Source<V> NumberOrRef(std::string_view constantName, std::string_view refName)
    {
        Source<V> source;
        if (const XmlElement* ref = One(refName))
            source.node = Resolve(*ref, ref->text);
        else if (const XmlElement* constant = One(constantName))
        {
            if constexpr (std::is_same_v<V, double>)
                source.constant = FloatOf(*constant);
            else
                source.constant = IntOf(*constant);
        }
        return source;
    }

    [[noreturn]] void Error(const XmlElement* at, const std::string& why) const;
    void CheckAllUsed() const;

private:
    const NodeSpec& m_spec;
    Resolver m_resolver;
    bool m_strict;
    std::vector<bool> m_usedOwn;
    std::vector<bool> m_usedInherited;
};

// The node kind for an element name; null for elements that are not nodes.
std::shared_ptr<Node::NodeImpl> CreateNode(NodeMap::Impl& map, const NodeSpec& spec, bool strict);

// Whether an element name is a node kind this engine knows.
bool IsNodeKind(std::string_view elementName);

// Whether an element name is a register kind: nodes declared inside it add to its address.
bool IsRegisterKindName(std::string_view elementName);

}  // namespace Corvex::GenApi::engine
