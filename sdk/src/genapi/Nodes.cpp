// The public node classes: each operation locks the node's map and asks the
// node's implementation.

#include "Engine.h"

#include "Corvex/GenApi/IEnumEntry.h"
#include "Corvex/GenApi/IPort.h"

namespace Corvex::GenApi
{

using engine::Fail;
using engine::MapScope;
using NodeImplList = std::vector<Node::NodeImpl*>;

namespace
{

// A null implementation gives a null node, so optional links such as aliases can be passed in
// unchecked.
INode* FacadeOf(const Node::NodeImpl* node)
{
    return node != nullptr ? node->facade : nullptr;
}

// Asks the facade at run time whether it implements the interface. Both a null node and a facade
// of another kind give null, so callers need no separate test.
template <class Interface>
Interface* FacadeAs(const Node::NodeImpl* node)
{
    return dynamic_cast<Interface*>(FacadeOf(node));
}

// Appends to the list, one entry for each implementation in the same order. Earlier entries of the
// list stay.
void FillNodes(NodeList_t& list, const NodeImplList& nodes)
{
    for (const Node::NodeImpl* node : nodes)
        list.push_back(FacadeOf(node));
}

// Nodes whose facade is not an IValue are left out, so the list can grow by fewer entries than
// there are nodes.
void FillValues(FeatureList_t& list, const NodeImplList& nodes)
{
    for (const Node::NodeImpl* node : nodes)
        if (IValue* value = FacadeAs<IValue>(node))
            list.push_back(value);
}

GenICam::gcstring Text(const std::string& text)
{
    return GenICam::gcstring(text);
}

// A port node of the description: reads and writes go to the IPort it is
// connected to.
class PortNode final : public Node, public IPort
{
public:
    explicit PortNode(std::shared_ptr<NodeImpl> handle) : Node(std::move(handle)) {}

    // One body answers for both bases. The qualified name is needed: a plain GetAccessMode() would
    // call this same function without end.
    EAccessMode GetAccessMode() const override { return Node::GetAccessMode(); }

    void Read(void* pBuffer, int64_t Address, int64_t Length) override
    {
        const MapScope scope(*Impl().map);
        Impl().PortRead(pBuffer, Address, Length);
    }

    void Write(const void* pBuffer, int64_t Address, int64_t Length) override
    {
        const MapScope scope(*Impl().map);
        Impl().PortWrite(pBuffer, Address, Length);
        // Announced after the write, while the lock is still held, so callbacks find the new bytes
        // in place. If the write throws, no change is announced.
        Impl().Changed();
    }
};

}  // namespace

namespace engine
{

// Picks the public class for an implementation from its interface type and, for integers, floats
// and strings, from whether it is a register. An integer register, for example, becomes an
// IntRegNode, which can be used as a number and as raw bytes. The facade shares ownership of the
// implementation.
std::unique_ptr<Node> MakeFacade(const std::shared_ptr<Node::NodeImpl>& impl)
{
    const bool isRegister = impl->IsRegisterKind();
    switch (impl->Interface())
    {
    case intfIInteger:
        // The first branch names unique_ptr<Node> because the two make_unique results have
        // unrelated types, and the conditional operator needs one that both convert to.
        return isRegister ? std::unique_ptr<Node>(std::make_unique<IntRegNode>(impl))
                          : std::make_unique<IntegerNode>(impl);
    case intfIFloat:
        return isRegister ? std::unique_ptr<Node>(std::make_unique<FloatRegNode>(impl))
                          : std::make_unique<FloatNode>(impl);
    case intfIString:
        return isRegister ? std::unique_ptr<Node>(std::make_unique<StringRegNode>(impl))
                          : std::make_unique<StringNode>(impl);
    case intfIRegister: return std::make_unique<RegisterNode>(impl);
    case intfIBoolean: return std::make_unique<BooleanNode>(impl);
    case intfICommand: return std::make_unique<CommandNode>(impl);
    case intfIEnumeration: return std::make_unique<EnumNode>(impl);
    case intfIEnumEntry: return std::make_unique<EnumEntryNode>(impl);
    case intfICategory: return std::make_unique<CategoryNode>(impl);
    case intfIPort: return std::make_unique<PortNode>(impl);
    // Any other interface type still gets a node, with the general operations but no value.
    default: return std::make_unique<Node>(impl);
    }
}

}  // namespace engine

// ---- Node ----

Node::Node(std::shared_ptr<NodeImpl> handle) : m_impl(std::move(handle))
{
    // The member is tested, not the parameter, which is empty after the move. The other methods
    // use Impl() without a check and rely on this one.
    if (!m_impl)
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "A node needs an implementation handle");
}

Node::~Node() = default;

// Makes this object a second facade of the other node's implementation; no value is copied. Null
// and an INode of a foreign class both fail the cast and are refused, so the handle stays set.
void Node::SetReference(INode* pBase)
{
    auto* other = dynamic_cast<Node*>(pBase);
    if (other == nullptr)
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "SetReference needs a node of the library");
    m_impl = other->m_impl;
}

void Node::SetReference(ISelector* pBase)
{
    // A selector that is not a node, or a null one, becomes null in the cast and is refused by the
    // overload above.
    SetReference(dynamic_cast<INode*>(pBase));
}

void Node::SetNodeMap(INodeMap* pNodeMap)
{
    const MapScope scope(*Impl().map);
    // This changes what GetNodeMap answers and nothing else: locking still goes through the map
    // the implementation belongs to. Passing null brings the owning map back.
    Impl().reportedMap = pNodeMap;
}

std::shared_ptr<Node::NodeImpl> Node::GetNodeHandle() const
{
    // The caller shares ownership, so the implementation object lives at least as long as the
    // returned handle. SetNodeHandle can give it to another facade.
    return m_impl;
}

void Node::SetNodeHandle(std::shared_ptr<NodeImpl> pNodeHandle)
{
    // Refused for the same reason as in the constructor: the methods use the handle unchecked.
    if (!pNodeHandle)
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "SetNodeHandle needs a handle");
    m_impl = std::move(pNodeHandle);
}

EAccessMode Node::GetAccessMode() const
{
    // The scope is made on the implementation's own map, not on the reported one, so facades that
    // share an implementation also share the lock.
    const MapScope scope(*Impl().map);
    return Impl().AccessMode();
}

bool Node::IsSelector() const
{
    const MapScope scope(*Impl().map);
    // A node is a selector when it selects at least one other node; there is no separate flag to
    // keep in step.
    return !Impl().selected.empty();
}

void Node::GetSelectedFeatures(FeatureList_t& Features) const
{
    const MapScope scope(*Impl().map);
    FillValues(Features, Impl().selected);
}

void Node::GetSelectingFeatures(FeatureList_t& Features) const
{
    const MapScope scope(*Impl().map);
    FillValues(Features, Impl().selecting);
}

GenICam::gcstring Node::GetName(bool FullQualified) const
{
    if (!FullQualified)
        return Text(Impl().name);
    // For a node named Gain this gives "Std::Gain" in the standard name space and "Cust::Gain" in
    // any other.
    return Text((Impl().nameSpace == Standard ? "Std::" : "Cust::") + Impl().name);
}

ENameSpace Node::GetNameSpace() const
{
    return Impl().nameSpace;
}

EVisibility Node::GetVisibility() const
{
    // The description's visibility and the imposed one are stored apart and combined on each call,
    // so imposing a new one does not lose the original.
    return Combine(Impl().visibility, Impl().imposedVisibility);
}

void Node::InvalidateNode()
{
    const MapScope scope(*Impl().map);
    Impl().Invalidate();
}

bool Node::IsCachable() const
{
    const MapScope scope(*Impl().map);
    // Any mode other than NoCache counts as cachable, so this and GetCachingMode cannot disagree.
    return Impl().CachingMode() != NoCache;
}

EYesNo Node::IsAccessModeCacheable() const
{
    const MapScope scope(*Impl().map);
    return Impl().AccessModeCacheable();
}

ECachingMode Node::GetCachingMode() const
{
    const MapScope scope(*Impl().map);
    return Impl().CachingMode();
}

int64_t Node::GetPollingTime() const
{
    return Impl().pollingTime;
}
GenICam::gcstring Node::GetToolTip() const
{
    return Text(Impl().toolTip);
}
GenICam::gcstring Node::GetDescription() const
{
    // Without a description the tool tip stands in for it, which may itself be empty.
    return Text(Impl().description.empty() ? Impl().toolTip : Impl().description);
}
GenICam::gcstring Node::GetDisplayName() const
{
    // Without a display name the plain node name is shown, without its name space prefix.
    return Text(Impl().displayName.empty() ? Impl().name : Impl().displayName);
}
GenICam::gcstring Node::GetDeviceName() const
{
    return Impl().map->deviceName;
}

void Node::GetChildren(NodeList_t& Children, ELinkType LinkType) const
{
    const MapScope scope(*Impl().map);
    // The implementation collects its own kind of pointers first; they are then turned into
    // facades and appended to the caller's list.
    NodeImplList nodes;
    Impl().Children(LinkType, nodes);
    FillNodes(Children, nodes);
}

void Node::GetParents(NodeList_t& Parents) const
{
    const MapScope scope(*Impl().map);
    FillNodes(Parents, Impl().parents);
}

CallbackHandleType Node::RegisterCallback(CNodeCallback* pCallback)
{
    const MapScope scope(*Impl().map);
    // The returned handle is what DeregisterCallback and the free Deregister take to remove the
    // callback again.
    return Impl().AddCallback(pCallback);
}

bool Node::DeregisterCallback(CallbackHandleType hCallback)
{
    // The tag lets the scope be entered on a withdrawn map too, so a client can still take its
    // callbacks back after the map has stopped serving values.
    const MapScope scope(*Impl().map, MapScope::EvenWithdrawn{});
    return Impl().RemoveCallback(hCallback);
}

// Removes a callback for a caller that has the handle but not the node. The registry names the
// node, which then removes the callback under its map's lock. A handle the registry does not know
// gives false.
bool Deregister(CallbackHandleType hCallback)
{
    // Looked up, never followed: the callback may have gone with its map.
    Node::NodeImpl* node = engine::CallbackRegistry::Instance().Find(hCallback);
    if (node == nullptr)
        return false;
    const MapScope scope(*node->map, MapScope::EvenWithdrawn{});
    return node->RemoveCallback(hCallback);
}

INodeMap* Node::GetNodeMap() const
{
    // The map set by SetNodeMap comes first, then the owning one. The cast gives both branches the
    // same pointer type.
    return Impl().reportedMap != nullptr ? Impl().reportedMap : static_cast<INodeMap*>(&Impl().map->owner);
}

GenICam::gcstring Node::GetEventID() const
{
    return Text(Impl().eventID);
}
bool Node::IsStreamable() const
{
    return Impl().streamable;
}

void Node::GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const
{
    // A name that occurs more than once in the properties is listed as often as it occurs.
    for (const engine::Property& property : Impl().properties)
        PropertyNames.push_back(Text(property.name));
}

bool Node::GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                       GenICam::gcstring& AttributeStr)
{
    for (const engine::Property& property : Impl().properties)
    {
        // The first property of that name wins; later ones with the same name cannot be reached
        // here. On a miss the result is false and both output strings keep what they held.
        if (property.name == PropertyName.str())
        {
            ValueStr = Text(property.value);
            AttributeStr = Text(property.attributes);
            return true;
        }
    }
    return false;
}

void Node::ImposeAccessMode(EAccessMode ImposedAccessMode)
{
    const MapScope scope(*Impl().map);
    // The mode is stored before the change is announced, so a callback that asks for the access
    // mode already sees the imposed one.
    Impl().runtimeImposedAccess = ImposedAccessMode;
    Impl().Changed();
}

void Node::ImposeVisibility(EVisibility ImposedVisibility)
{
    // Kept beside the description's visibility for GetVisibility to combine. No change is
    // announced, unlike for an imposed access mode.
    Impl().imposedVisibility = ImposedVisibility;
}

INode* Node::GetAlias() const
{
    return FacadeOf(Impl().alias);
}
INode* Node::GetCastAlias() const
{
    // The typed getters, such as GetFloatAlias, start from this same link but give null when the
    // target is of another kind.
    return FacadeOf(Impl().castAlias);
}
GenICam::gcstring Node::GetDocuURL() const
{
    return Text(Impl().docuURL);
}
bool Node::IsDeprecated() const
{
    return Impl().deprecated;
}
EInterfaceType Node::GetPrincipalInterfaceType() const
{
    return Impl().Interface();
}
bool Node::IsFeature() const
{
    return Impl().isFeature;
}

// ---- ValueNode ----

ValueNode::ValueNode(std::shared_ptr<NodeImpl> handle) : Node(std::move(handle)) {}

INode* ValueNode::GetNode()
{
    return this;
}

GenICam::gcstring ValueNode::ToString(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    // The text is copied into the result while the lock is held, so it stays valid whatever
    // happens to the node afterwards.
    return Text(Impl().ToString(Verify, IgnoreCache));
}

void ValueNode::FromString(const GenICam::gcstring& ValueStr, bool Verify)
{
    const MapScope scope(*Impl().map);
    // EnumNode's assignment from a text also comes through here, with the default for Verify.
    Impl().FromString(ValueStr.str(), Verify);
}

bool ValueNode::IsValueCacheValid() const
{
    const MapScope scope(*Impl().map);
    return Impl().CacheValid();
}

// ---- IntegerNode ----

IntegerNode::IntegerNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void IntegerNode::SetValue(int64_t Value, bool Verify)
{
    const MapScope scope(*Impl().map);
    Impl().SetInt(Value, Verify);
}

// Assignment writes a value to the node; it does not copy or redirect the node object. The check
// follows SetValue's default, and the returned reference allows chaining.
IInteger& IntegerNode::operator=(int64_t Value)
{
    SetValue(Value);
    return *this;
}

int64_t IntegerNode::GetValue(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    return Impl().GetInt(Verify, IgnoreCache);
}

// The call and dereference operators are short forms of GetValue with its default arguments.
// GetValue takes the lock, so none is taken here.
int64_t IntegerNode::operator()()
{
    return GetValue();
}
int64_t IntegerNode::operator*()
{
    return GetValue();
}

int64_t IntegerNode::GetMin()
{
    const MapScope scope(*Impl().map);
    return Impl().IntMin();
}

int64_t IntegerNode::GetMax()
{
    const MapScope scope(*Impl().map);
    return Impl().IntMax();
}

EIncMode IntegerNode::GetIncMode()
{
    const MapScope scope(*Impl().map);
    return Impl().IncMode();
}

int64_t IntegerNode::GetInc()
{
    const MapScope scope(*Impl().map);
    return Impl().IntInc();
}

int64_autovector_t IntegerNode::GetListOfValidValues(bool bounded)
{
    const MapScope scope(*Impl().map);
    // The implementation returns the values it accepts, and they are wrapped in the interface's
    // own list type. The bounded flag is passed on as given.
    return int64_autovector_t(Impl().IntValidValues(bounded));
}

ERepresentation IntegerNode::GetRepresentation()
{
    const MapScope scope(*Impl().map);
    return Impl().Representation();
}

GenICam::gcstring IntegerNode::GetUnit()
{
    return Text(Impl().Unit());
}

void IntegerNode::ImposeMin(int64_t Value)
{
    const MapScope scope(*Impl().map);
    Impl().ImposeIntMin(Value);
}

void IntegerNode::ImposeMax(int64_t Value)
{
    const MapScope scope(*Impl().map);
    Impl().ImposeIntMax(Value);
}

IFloat* IntegerNode::GetFloatAlias()
{
    // Null when there is no cast alias or when its facade has no float interface. GetCastAlias
    // still returns such a node.
    return FacadeAs<IFloat>(Impl().castAlias);
}

// ---- FloatNode ----

FloatNode::FloatNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void FloatNode::SetValue(double Value, bool Verify)
{
    const MapScope scope(*Impl().map);
    Impl().SetFloat(Value, Verify);
}

// Writes to the node, just as the integer assignment does, and so can fail like SetValue.
IFloat& FloatNode::operator=(double Value)
{
    SetValue(Value);
    return *this;
}

double FloatNode::GetValue(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    return Impl().GetFloat(Verify, IgnoreCache);
}

double FloatNode::operator()()
{
    return GetValue();
}
double FloatNode::operator*()
{
    return GetValue();
}

double FloatNode::GetMin()
{
    const MapScope scope(*Impl().map);
    return Impl().FloatMin();
}

double FloatNode::GetMax()
{
    const MapScope scope(*Impl().map);
    return Impl().FloatMax();
}

// A float need not have an increment, so whether there is one is asked apart from its size.
bool FloatNode::HasInc()
{
    const MapScope scope(*Impl().map);
    return Impl().FloatHasInc();
}

EIncMode FloatNode::GetIncMode()
{
    const MapScope scope(*Impl().map);
    return Impl().IncMode();
}

double FloatNode::GetInc()
{
    const MapScope scope(*Impl().map);
    return Impl().FloatInc();
}

double_autovector_t FloatNode::GetListOfValidValues(bool bounded)
{
    const MapScope scope(*Impl().map);
    return double_autovector_t(Impl().FloatValidValues(bounded));
}

ERepresentation FloatNode::GetRepresentation()
{
    const MapScope scope(*Impl().map);
    return Impl().Representation();
}

GenICam::gcstring FloatNode::GetUnit() const
{
    return Text(Impl().Unit());
}
EDisplayNotation FloatNode::GetDisplayNotation() const
{
    return Impl().DisplayNotation();
}
int64_t FloatNode::GetDisplayPrecision() const
{
    return Impl().DisplayPrecision();
}

void FloatNode::ImposeMin(double Value)
{
    const MapScope scope(*Impl().map);
    Impl().ImposeFloatMin(Value);
}

void FloatNode::ImposeMax(double Value)
{
    const MapScope scope(*Impl().map);
    Impl().ImposeFloatMax(Value);
}

IInteger* FloatNode::GetIntAlias()
{
    // This and GetEnumAlias look at the same link. The one whose interface the target lacks gives
    // null, so a caller can try both.
    return FacadeAs<IInteger>(Impl().castAlias);
}
IEnumeration* FloatNode::GetEnumAlias()
{
    return FacadeAs<IEnumeration>(Impl().castAlias);
}

// ---- BooleanNode ----

BooleanNode::BooleanNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void BooleanNode::SetValue(bool Value, bool Verify)
{
    const MapScope scope(*Impl().map);
    Impl().SetBool(Value, Verify);
}

// Sets the node's value with SetValue's default check; the C++ object keeps its implementation.
IBoolean& BooleanNode::operator=(bool Value)
{
    SetValue(Value);
    return *this;
}

bool BooleanNode::GetValue(bool Verify, bool IgnoreCache) const
{
    const MapScope scope(*Impl().map);
    return Impl().GetBool(Verify, IgnoreCache);
}

bool BooleanNode::operator()() const
{
    return GetValue();
}

// ---- StringNode ----

StringNode::StringNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void StringNode::SetValue(const GenICam::gcstring& Value, bool Verify)
{
    const MapScope scope(*Impl().map);
    // The text is handed over as a std::string, so the implementation stays free of the
    // interface's string class.
    Impl().SetString(Value.str(), Verify);
}

IString& StringNode::operator=(const GenICam::gcstring& Value)
{
    // SetValue takes the lock for itself, so the operator adds no scope of its own.
    SetValue(Value);
    return *this;
}

GenICam::gcstring StringNode::GetValue(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    return Text(Impl().GetString(Verify, IgnoreCache));
}

GenICam::gcstring StringNode::operator()()
{
    return GetValue();
}
GenICam::gcstring StringNode::operator*()
{
    return GetValue();
}

int64_t StringNode::GetMaxLength()
{
    const MapScope scope(*Impl().map);
    return Impl().MaxLength();
}

// ---- CommandNode ----

CommandNode::CommandNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

// Returns nothing about completion; IsDone is there to ask for that.
void CommandNode::Execute(bool Verify)
{
    const MapScope scope(*Impl().map);
    Impl().Execute(Verify);
}

void CommandNode::operator()()
{
    Execute();
}

bool CommandNode::IsDone(bool Verify)
{
    // Each query takes the lock for itself. Between two queries other threads can use the map,
    // unless the caller holds its lock.
    const MapScope scope(*Impl().map);
    return Impl().IsDone(Verify);
}

// ---- EnumEntryNode ----

EnumEntryNode::EnumEntryNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

int64_t EnumEntryNode::GetValue()
{
    return Impl().EntryValue();
}
GenICam::gcstring EnumEntryNode::GetSymbolic() const
{
    return Text(Impl().Symbolic());
}
double EnumEntryNode::GetNumericValue()
{
    // The numeric value is a double of its own, asked apart from the integer that GetValue returns
    // and that EnumNode::GetEntry searches by.
    return Impl().NumericValue();
}
bool EnumEntryNode::IsSelfClearing()
{
    return Impl().SelfClearing();
}

// ---- EnumNode ----

EnumNode::EnumNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void EnumNode::GetSymbolics(StringList_t& Symbolics)
{
    const MapScope scope(*Impl().map);
    // The names arrive as std::string and are converted one by one, then appended to what the
    // caller's list already holds.
    std::vector<std::string> names;
    Impl().Symbolics(names);
    for (const std::string& name : names)
        Symbolics.push_back(Text(name));
}

void EnumNode::GetEntries(NodeList_t& Entries)
{
    const MapScope scope(*Impl().map);
    NodeImplList entries;
    Impl().Entries(entries);
    FillNodes(Entries, entries);
}

IEnumeration& EnumNode::operator=(const GenICam::gcstring& ValueStr)
{
    // Assigning a text goes through the node's general text conversion, so it obeys the same rules
    // as FromString called directly.
    FromString(ValueStr);
    return *this;
}

void EnumNode::SetIntValue(int64_t Value, bool Verify)
{
    const MapScope scope(*Impl().map);
    // Uses the same setter as integer nodes; the implementation tells the kinds apart.
    Impl().SetInt(Value, Verify);
}

GenICam::gcstring EnumNode::operator*()
{
    // Dereferencing an enumeration gives its text, whereas dereferencing an integer node gives a
    // number. GetIntValue returns the number here.
    return ToString();
}

int64_t EnumNode::GetIntValue(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    return Impl().GetInt(Verify, IgnoreCache);
}

IEnumEntry* EnumNode::GetEntryByName(const GenICam::gcstring& Symbolic)
{
    const MapScope scope(*Impl().map);
    // An entry that is not found comes back as null from the implementation and stays null through
    // FacadeAs.
    return FacadeAs<IEnumEntry>(Impl().EntryByName(Symbolic.str()));
}

IEnumEntry* EnumNode::GetEntry(const int64_t IntValue)
{
    const MapScope scope(*Impl().map);
    // Searches by the integer given and does not ask for the node's present value.
    return FacadeAs<IEnumEntry>(Impl().EntryByValue(IntValue));
}

IEnumEntry* EnumNode::GetCurrentEntry(bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    // Unlike the two lookups above, this one depends on the present value, hence the flags for
    // verifying and for passing over the cache.
    return FacadeAs<IEnumEntry>(Impl().CurrentEntry(Verify, IgnoreCache));
}

// ---- CategoryNode ----

CategoryNode::CategoryNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void CategoryNode::GetFeatures(FeatureList_t& Features) const
{
    const MapScope scope(*Impl().map);
    NodeImplList features;
    Impl().Features(features);
    // Features without a value interface are left out, and the rest are appended in the order the
    // implementation gives them.
    FillValues(Features, features);
}

// ---- RegisterNode ----

RegisterNode::RegisterNode(std::shared_ptr<NodeImpl> handle) : Node(handle), ValueNode(handle) {}

void RegisterNode::Set(const uint8_t* pBuffer, int64_t Length, bool Verify)
{
    const MapScope scope(*Impl().map);
    // The lock is held for the whole transfer, so other users of the map cannot come between its
    // parts.
    Impl().RegSet(pBuffer, Length, Verify);
}

void RegisterNode::Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache)
{
    const MapScope scope(*Impl().map);
    // Length is the size of the caller's buffer in bytes; GetLength tells how long the register
    // is.
    Impl().RegGet(pBuffer, Length, Verify, IgnoreCache);
}

int64_t RegisterNode::GetLength()
{
    const MapScope scope(*Impl().map);
    return Impl().RegLength();
}

int64_t RegisterNode::GetAddress()
{
    const MapScope scope(*Impl().map);
    // Asked of the implementation on each call, under the lock; the facade keeps no copy of the
    // address.
    return Impl().RegAddress();
}

// ---- register kinds ----

IntRegNode::IntRegNode(std::shared_ptr<NodeImpl> handle)
    : Node(handle), ValueNode(handle), IntegerNode(handle), RegisterNode(handle)
{
}

// Node and ValueNode are virtual bases, so there is one of each and this most derived class has to
// construct them; the initialisers for them in FloatNode and RegisterNode are skipped. The handle
// is copied each time, not moved, because every base needs it.
FloatRegNode::FloatRegNode(std::shared_ptr<NodeImpl> handle)
    : Node(handle), ValueNode(handle), FloatNode(handle), RegisterNode(handle)
{
}

// The text view and the byte view share one Node and thus one implementation, so both work on the
// same register.
StringRegNode::StringRegNode(std::shared_ptr<NodeImpl> handle)
    : Node(handle), ValueNode(handle), StringNode(handle), RegisterNode(handle)
{
}

}  // namespace Corvex::GenApi
