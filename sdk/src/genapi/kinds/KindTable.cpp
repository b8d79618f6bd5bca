// The one list of node kinds: element name, how the node is made, and whether
// the element describes a register (nodes declared inside it add to its address).

#include "KindSupport.h"

#include <array>

namespace Corvex::GenApi::engine
{

namespace
{

using NodeFactory = std::shared_ptr<NodeImpl> (*)(NodeMap::Impl& map, const NodeSpec& spec);

struct KindEntry
{
    std::string_view name;
    NodeFactory factory;  // null: a known element with no node of its own (a plain node when tolerated)
    bool isRegister;
};

constexpr std::array kKinds = {
    KindEntry{"Node", MakePlainNode, false},
    KindEntry{"Category", MakeCategory, false},
    KindEntry{"Integer", MakeInteger, false},
    KindEntry{"IntReg", MakeIntReg, true},
    KindEntry{"MaskedIntReg", MakeIntReg, true},
    KindEntry{"Float", MakeFloat, false},
    KindEntry{"FloatReg", MakeFloatReg, true},
    KindEntry{"Converter", MakeConverter, false},
    KindEntry{"IntConverter", MakeIntConverter, false},
    KindEntry{"SwissKnife", MakeSwissKnife, false},
    KindEntry{"IntSwissKnife", MakeIntSwissKnife, false},
    KindEntry{"Boolean", MakeBoolean, false},
    KindEntry{"Command", MakeCommand, false},
    KindEntry{"Enumeration", MakeEnumeration, false},
    KindEntry{"EnumEntry", MakeEnumEntry, false},
    KindEntry{"String", MakeString, false},
    KindEntry{"StringReg", MakeStringReg, true},
    KindEntry{"Register", MakeRegister, true},
    // The loader turns a StructReg into its StructEntry nodes.
    KindEntry{"StructReg", nullptr, true},
    KindEntry{"StructEntry", MakeIntReg, false},
    KindEntry{"Port", MakePort, false},
    KindEntry{"ConfRom", nullptr, false},
    KindEntry{"TextDesc", nullptr, false},
    KindEntry{"IntKey", nullptr, false},
    KindEntry{"AdvFeatureLock", nullptr, false},
    KindEntry{"SmartFeature", nullptr, false},
};

const KindEntry* FindKind(std::string_view elementName)
{
    const auto found = std::ranges::find(kKinds, elementName, &KindEntry::name);
    return found == kKinds.end() ? nullptr : &*found;
}

}  // namespace

bool IsNodeKind(std::string_view elementName)
{
    return FindKind(elementName) != nullptr;
}

bool IsRegisterKindName(std::string_view elementName)
{
    const KindEntry* kind = FindKind(elementName);
    return kind != nullptr && kind->isRegister;
}

std::shared_ptr<NodeImpl> CreateNode(NodeMap::Impl& map, const NodeSpec& spec, bool strict)
{
    if (const KindEntry* kind = FindKind(spec.kind); kind != nullptr && kind->factory != nullptr)
        return kind->factory(map, spec);
    if (!strict)
        return MakePlainNode(map, spec);
    return nullptr;
}

}  // namespace Corvex::GenApi::engine
