#pragma once

// The node engine's shared vocabulary: numbers, the per-map state, the base
// of every node implementation and the scope that locks a map.

#include "Corvex/GenApi/IPort.h"
#include "Corvex/GenApi/NodeCallback.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/Nodes.h"

#include "../Internal.h"
#include "Chunks.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvex::GenApi
{

namespace engine
{

using internal::Fail;
class SpecReader;

// A value as formulas and references see it: an integer or a float.
struct Number
{
    bool isFloat = false;
    int64_t i = 0;
    double f = 0.0;

    static Number Int(int64_t value) { return Number{false, value, 0.0}; }
    static Number Float(double value) { return Number{true, 0, value}; }

    int64_t AsInt() const;  // floats round to nearest; out of range throws
    double AsFloat() const { return isFloat ? f : static_cast<double>(i); }
    bool Truthy() const { return isFloat ? f != 0.0 : i != 0; }
};

template <class V>
V NumberAs(const Number& n)
{
    if constexpr (std::is_same_v<V, double>)
        return n.AsFloat();
    else
        return n.AsInt();
}

template <class V>
Number MakeNumber(V value)
{
    if constexpr (std::is_same_v<V, double>)
        return Number::Float(value);
    else
        return Number::Int(value);
}

// One element of a node's description, kept for GetProperty.
struct Property
{
    std::string name;
    std::string value;
    std::string attributes;  // "Name=Value" pairs, tab-separated
};

// The registrations in place, process-wide. A handle is a bare number its
// holder may keep after the registration ended, even after the node map is
// gone; only a table that outlives every map tells such a stale handle from
// a live one without following it into freed memory. Handles are serial
// numbers, never reused, so a stale handle can never name a later
// registration (a callback's address could: the allocator reuses it).
class CallbackRegistry
{
public:
    static CallbackRegistry& Instance();
    // Called with the node's map locked; returns the new registration's handle.
    CallbackHandleType Add(Node::NodeImpl& node);
    void Remove(CallbackHandleType handle) noexcept;
    // The node a live registration is on; null for 0 and for stale handles.
    Node::NodeImpl* Find(CallbackHandleType handle) const;

private:
    mutable std::mutex m_mutex;
    CallbackHandleType m_lastHandle = 0;
    std::unordered_map<CallbackHandleType, Node::NodeImpl*> m_live;
};

struct CallbackDestroyer
{
    CallbackHandleType handle = 0;
    void operator()(CNodeCallback* callback) const noexcept
    {
        CallbackRegistry::Instance().Remove(handle);
        callback->Destroy();
    }
};
// A registration: the callback, destroyed with it, and its handle (the deleter's).
using CallbackOwner = std::unique_ptr<CNodeCallback, CallbackDestroyer>;

// The header attributes of a description.
struct DeviceInfoRecord
{
    std::string modelName;
    std::string vendorName;
    std::string toolTip;
    std::string standardNameSpace;
    std::string productGuid;
    std::string versionGuid;
    GenICam::Version_t schemaVersion;
    GenICam::Version_t deviceVersion;
};

// The nodes of one loaded description, built completely before a map takes them.
struct NodeSet
{
    NodeSet() = default;
    NodeSet(NodeSet&&) = default;
    NodeSet& operator=(NodeSet&&) = default;
    // Ends the registrations on the nodes: they go with the description even
    // when a node's handle is still held elsewhere (a selector set).
    ~NodeSet();

    std::vector<std::shared_ptr<Node::NodeImpl>> nodes;  // description order
    std::vector<std::unique_ptr<Node>> facades;          // parallel to nodes
    std::unordered_map<std::string, Node::NodeImpl*> byName;
    DeviceInfoRecord info;
};

}  // namespace engine

struct NodeMap::Impl
{
    explicit Impl(NodeMap& owner, GenICam::gcstring deviceName) : owner(owner), deviceName(std::move(deviceName)) {}

    Node::NodeImpl* Find(std::string_view name) const;

    NodeMap& owner;
    GenICam::gcstring deviceName;
    mutable CLock lock;
    int scopeDepth = 0;                           // nesting of MapScope on the thread holding the lock
    int evalDepth = 0;                            // nesting of value evaluations, to stop runaway recursion
    uint64_t notifySerial = 0;                    // orders changes and notifications (see NodeImpl::Notify)
    std::vector<Node::NodeImpl*> pendingOutside;  // nodes with outside-lock callbacks due
    engine::NodeSet content;
    // Set while the map is withdrawn (Withdrawal.h): what every operation fails with.
    struct Refusal
    {
        Error code;
        std::string message;
    };
    std::optional<Refusal> withdrawn;
};

namespace engine
{

// Holds a map's lock for one public operation; callbacks registered for
// "outside the lock" run when the outermost scope ends.
class MapScope
{
public:
    explicit MapScope(NodeMap::Impl& map) : m_map(map)
    {
        m_map.lock.Lock();
        if (m_map.withdrawn) [[unlikely]]
            Refuse();
        ++m_map.scopeDepth;
    }
    // For what must work on a withdrawn map too (ending a registration).
    struct EvenWithdrawn
    {
    };
    MapScope(NodeMap::Impl& map, EvenWithdrawn) : m_map(map)
    {
        m_map.lock.Lock();
        ++m_map.scopeDepth;
    }
    // Fires the callbacks queued for after the lock; a thread ended inside
    // one (a host interpreter exiting) must be able to unwind out of here.
    ~MapScope() noexcept(false);
    MapScope(const MapScope&) = delete;
    MapScope& operator=(const MapScope&) = delete;

private:
    // Unlocks and throws the withdrawn map's error.
    [[noreturn]] void Refuse();

    NodeMap::Impl& m_map;
};

// Counts nested evaluations; a description whose nodes refer to each other in
// a circle fails instead of exhausting the stack.
class EvalGuard
{
public:
    explicit EvalGuard(NodeMap::Impl& map, const std::string& nodeName);
    ~EvalGuard() { --m_map.evalDepth; }
    EvalGuard(const EvalGuard&) = delete;
    EvalGuard& operator=(const EvalGuard&) = delete;

private:
    NodeMap::Impl& m_map;
};

}  // namespace engine

/*
 * The implementation record of one node. The base holds what every node
 * has (names, documentation, access conditions, links, callbacks); each kind
 * overrides the operations it supports, the others fail with
 * GENICAM_ERR_LOGICAL. Operations are called with the map locked.
 */
struct Node::NodeImpl
{
    using Number = engine::Number;

    NodeImpl(NodeMap::Impl& map, std::string name);
    virtual ~NodeImpl();
    NodeImpl(const NodeImpl&) = delete;
    NodeImpl& operator=(const NodeImpl&) = delete;

    // ---- building (while a description loads) ----
    // Reads the node's description; references resolve to nodes of the same load.
    virtual void Configure(engine::SpecReader& reader);
    // Called once every node is configured.
    virtual void Link() {}

    // ---- identity ----
    virtual EInterfaceType Interface() const = 0;
    virtual const char* KindName() const = 0;
    virtual bool IsRegisterKind() const { return false; }
    std::string Describe() const;  // "IntReg 'Width'" for messages

    // ---- access ----
    // The mode the kind itself allows, before availability and impositions.
    virtual EAccessMode BaseAccess() = 0;
    EAccessMode AccessMode();
    void RequireReadable();
    void RequireWritable();

    // ---- links ----
    virtual void AppendReadingChildren(std::vector<NodeImpl*>& out) const;
    virtual void AppendWritingChildren(std::vector<NodeImpl*>& out) const;
    void AppendAccessChildren(std::vector<NodeImpl*>& out) const;
    void Children(ELinkType type, std::vector<NodeImpl*>& out) const;
    // Nodes whose value or state may change when this one changes, nearest first.
    const std::vector<NodeImpl*>& Dependents();

    // ---- caching ----
    virtual ECachingMode CachingMode() const;
    virtual bool CacheValid() const;
    virtual void DropCache() {}
    EYesNo AccessModeCacheable() const;

    // ---- change propagation ----
    // This node's value changed: dependents drop their caches and every
    // affected node's callbacks fire, once each.
    void Changed();
    // Fires the node's callbacks unless they ran after change `since` began
    // (a callback's write notified the node meanwhile): they have seen it.
    void Notify(uint64_t since);
    // The node's value may have changed behind the library's back.
    void Invalidate();
    CallbackHandleType AddCallback(CNodeCallback* callback);
    bool RemoveCallback(CallbackHandleType handle);
    void FireCallbacks(ECallbackType type);

    // ---- generic value view (references, formulas) ----
    virtual Number ReadNumber(bool verify, bool ignoreCache);
    virtual void WriteNumber(const Number& value, bool verify);
    virtual std::string ToString(bool verify, bool ignoreCache);
    virtual void FromString(const std::string& text, bool verify);

    // ---- IInteger ----
    virtual int64_t GetInt(bool verify, bool ignoreCache);
    virtual void SetInt(int64_t value, bool verify);
    virtual int64_t IntMin();
    virtual int64_t IntMax();
    virtual int64_t IntInc();
    virtual EIncMode IncMode();
    virtual std::vector<int64_t> IntValidValues(bool bounded);
    virtual void ImposeIntMin(int64_t value);
    virtual void ImposeIntMax(int64_t value);

    // ---- IFloat ----
    virtual double GetFloat(bool verify, bool ignoreCache);
    virtual void SetFloat(double value, bool verify);
    virtual double FloatMin();
    virtual double FloatMax();
    virtual bool FloatHasInc();
    virtual double FloatInc();
    virtual std::vector<double> FloatValidValues(bool bounded);
    virtual EDisplayNotation DisplayNotation() const;
    virtual int64_t DisplayPrecision() const;
    virtual void ImposeFloatMin(double value);
    virtual void ImposeFloatMax(double value);

    // ---- shared by the number kinds ----
    virtual ERepresentation Representation();
    virtual std::string Unit() const;

    // ---- IString ----
    virtual std::string GetString(bool verify, bool ignoreCache);
    virtual void SetString(const std::string& value, bool verify);
    virtual int64_t MaxLength();

    // ---- IBoolean ----
    virtual bool GetBool(bool verify, bool ignoreCache);
    virtual void SetBool(bool value, bool verify);

    // ---- ICommand ----
    virtual void Execute(bool verify);
    virtual bool IsDone(bool verify);

    // ---- IEnumeration (the integer value is GetInt/SetInt) ----
    virtual void Entries(std::vector<NodeImpl*>& out);
    virtual void Symbolics(std::vector<std::string>& out);
    virtual NodeImpl* EntryByName(std::string_view symbolic);
    virtual NodeImpl* EntryByValue(int64_t value);
    virtual NodeImpl* CurrentEntry(bool verify, bool ignoreCache);

    // ---- IEnumEntry ----
    virtual int64_t EntryValue();
    virtual std::string Symbolic() const;
    virtual double NumericValue();
    virtual bool SelfClearing();

    // ---- ICategory ----
    virtual void Features(std::vector<NodeImpl*>& out) const;

    // ---- IRegister ----
    virtual void RegGet(uint8_t* buffer, int64_t length, bool verify, bool ignoreCache);
    virtual void RegSet(const uint8_t* buffer, int64_t length, bool verify);
    virtual int64_t RegLength();
    virtual int64_t RegAddress();

    // ---- IPort ----
    virtual void PortRead(void* buffer, int64_t address, int64_t length);
    virtual void PortWrite(const void* buffer, int64_t address, int64_t length);
    virtual void Connect(IPort* port);
    // Chunk ports take their bytes from chunks (see AttachChunks); true when
    // what the port reads changed. Other nodes ignore the call.
    virtual bool AttachChunk(std::span<const engine::ChunkView> chunks);
    // Why the node is not available, for error messages; empty when nothing
    // more specific than the access mode is known.
    virtual std::string WhyNotAvailable() const { return {}; }

    [[noreturn]] void NotSupported(const char* operation) const;

    // ---- state shared by every kind ----
    NodeMap::Impl* map;
    INode* facade = nullptr;          // the public object of this node
    INodeMap* reportedMap = nullptr;  // overrides what GetNodeMap reports
    std::string name;
    ENameSpace nameSpace = Custom;
    EVisibility visibility = Beginner;
    EVisibility imposedVisibility = Beginner;
    std::string toolTip;
    std::string description;
    std::string displayName;
    std::string docuURL;
    std::string eventID;
    bool streamable = false;
    bool deprecated = false;
    bool isFeature = false;
    EAccessMode describedImposedAccess = RW;  // ImposedAccessMode element
    EAccessMode runtimeImposedAccess = RW;    // ImposeAccessMode calls
    int64_t pollingTime = -1;
    int64_t pollElapsed = 0;
    NodeImpl* isImplemented = nullptr;
    NodeImpl* isAvailable = nullptr;
    NodeImpl* isLocked = nullptr;
    NodeImpl* alias = nullptr;
    NodeImpl* castAlias = nullptr;
    std::vector<NodeImpl*> selected;
    std::vector<NodeImpl*> selecting;
    std::vector<NodeImpl*> invalidators;  // pInvalidator: nodes whose change invalidates this one
    std::vector<NodeImpl*> parents;       // nodes that refer to this one
    std::vector<NodeImpl*> directDependents;
    std::vector<engine::Property> properties;
    std::vector<engine::CallbackOwner> callbacks;

private:
    bool m_accessBusy = false;
    bool m_dependentsKnown = false;
    std::vector<NodeImpl*> m_dependents;
    uint64_t m_notifiedAt = 0;  // map's notifySerial when the callbacks last began to run
};

namespace engine
{

// Reads a referenced node as a number (integer, float, enumeration, boolean).
inline Number ReadRef(Node::NodeImpl* node, bool ignoreCache = false)
{
    return node->ReadNumber(false, ignoreCache);
}

// Builds the public object for a node according to its principal interface.
std::unique_ptr<Node> MakeFacade(const std::shared_ptr<Node::NodeImpl>& impl);

// Text helpers shared by the kinds and the loader.
std::optional<int64_t> ParseInteger(std::string_view text);
std::optional<double> ParseFloat(std::string_view text);
std::string Trim(std::string_view text);
std::string FormatFloat(double value, EDisplayNotation notation, int64_t precision);
// The shortest text that reads back as exactly the same double.
std::string FormatFloatExact(double value);

}  // namespace engine

}  // namespace Corvex::GenApi
