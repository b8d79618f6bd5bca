/*
 * Implements what the node kinds of a node map share: access modes, change notification, callbacks
 * and conversion to and from text. A change drops the caches of all dependent nodes, then fires
 * callbacks under the map's lock, and nodes with callbacks due outside it are queued in
 * pendingOutside until the outermost MapScope has unlocked. ToString and FromString pick the typed
 * operation by the node's interface; an operation that a kind does not provide ends in a default
 * that throws. The text helpers at the end parse strictly, returning no value unless the whole
 * trimmed text fits.
 */
#include "Engine.h"

#include <cxxabi.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <unordered_set>

namespace Corvex::GenApi
{

using engine::Fail;
using engine::Number;

// ---- Number ----

int64_t Number::AsInt() const
{
    if (!isFloat)
        return i;
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double rounded = std::round(f);
    // The upper bound is exclusive because 2^63 exists as a double but not as an int64_t. Written
    // as a negated range so that NaN, which fails both comparisons, is refused as well; casting it
    // would be undefined.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + engine::FormatFloatExact(f) + " does not fit a 64-bit integer");
    return static_cast<int64_t>(rounded);
}

// ---- callback registrations ----

namespace engine
{

CallbackRegistry& CallbackRegistry::Instance()
{
    // Never destroyed: maps (and their callbacks) may still end during static destruction.
    static CallbackRegistry& registry = *new CallbackRegistry;
    return registry;
}

CallbackHandleType CallbackRegistry::Add(Node::NodeImpl& node)
{
    std::lock_guard lock(m_mutex);
    // Handles count upwards and are not reused after Remove, so a stale handle finds nothing
    // instead of another node's callback.
    const CallbackHandleType handle = ++m_lastHandle;
    m_live.emplace(handle, &node);
    return handle;
}

void CallbackRegistry::Remove(CallbackHandleType handle) noexcept
{
    std::lock_guard lock(m_mutex);
    m_live.erase(handle);
}

Node::NodeImpl* CallbackRegistry::Find(CallbackHandleType handle) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_live.find(handle);
    return found == m_live.end() ? nullptr : found->second;
}

// Ends the callbacks of all nodes before the first node is destroyed: the body of a destructor
// runs before the members go, so each callback's deleter still finds the whole set of nodes in
// place.
NodeSet::~NodeSet()
{
    for (const auto& node : nodes)
        node->callbacks.clear();
}

}  // namespace engine

// ---- map state ----

Node::NodeImpl* NodeMap::Impl::Find(std::string_view name) const
{
    // Fully qualified names carry a name-space prefix.
    if (name.starts_with("Std::"))
        name.remove_prefix(5);
    else if (name.starts_with("Cust::"))
        name.remove_prefix(6);
    // "Std::Gain", "Cust::Gain" and "Gain" all look up "Gain"; the name space plays no part in the
    // match, and only one prefix is taken off.
    const auto found = content.byName.find(std::string(name));
    return found == content.byName.end() ? nullptr : found->second;
}

namespace engine
{

void MapScope::Refuse()
{
    // Copied while the lock is still held, since withdrawn belongs to the map's shared state. The
    // lock is given up before the throw, so the caller must hold it on entry and no longer holds
    // it afterwards.
    const NodeMap::Impl::Refusal refusal = *m_map.withdrawn;
    m_map.lock.Unlock();
    Fail(refusal.code, refusal.message);
}

// May throw because a forced unwind of the thread has to pass through; other failures of the
// callbacks are swallowed below.
MapScope::~MapScope() noexcept(false)
{
    // Inner scopes only give back their own level of the lock. The queue waits for the outermost
    // one, as the map would otherwise still be locked while the callbacks run.
    if (--m_map.scopeDepth != 0 || m_map.pendingOutside.empty())
    {
        m_map.lock.Unlock();
        return;
    }
    std::vector<Node::NodeImpl*> pending;
    // Emptied under the lock, so nodes changed by the callbacks below start a new queue, which is
    // served by the scope those changes run in.
    pending.swap(m_map.pendingOutside);
    m_map.lock.Unlock();
    // Outside the lock nothing can report a failure to the caller any more,
    // so a failing callback only ends its own notification.
    for (Node::NodeImpl* node : pending)
    {
        try
        {
            node->FireCallbacks(cbPostOutsideLock);
        }
        catch (abi::__forced_unwind&)
        {
            throw;  // the thread is being ended: let it go
        }
        catch (...)
        {
        }
    }
}

EvalGuard::EvalGuard(NodeMap::Impl& map, const std::string& nodeName) : m_map(map)
{
    if (++m_map.evalDepth > 256)
    {
        // A constructor that throws gets no destructor call, so the count has to be put back here.
        // Depth 256 still passes; the 257th nested evaluation fails.
        --m_map.evalDepth;
        Fail(GENICAM_ERR_LOGICAL, "Node '" + nodeName + "' is part of a circle of references (evaluation too deep)");
    }
}

}  // namespace engine

// ---- NodeImpl ----

namespace
{
const char* AccessModeText(EAccessMode mode)
{
    switch (mode)
    {
    case NI: return "NI";
    case NA: return "NA";
    case WO: return "WO";
    case RO: return "RO";
    case RW: return "RW";
    case _CycleDetectAccesMode: return "cycle";
    default: return "undefined";
    }
}
}  // namespace

Node::NodeImpl::NodeImpl(NodeMap::Impl& owner, std::string nodeName) : map(&owner), name(std::move(nodeName)) {}

Node::NodeImpl::~NodeImpl() = default;

std::string Node::NodeImpl::Describe() const
{
    return std::string(KindName()) + " '" + name + "'";
}

void Node::NodeImpl::NotSupported(const char* operation) const
{
    Fail(GENICAM_ERR_LOGICAL, std::string(operation) + " is not an operation of " + Describe());
}

// Works from the strongest condition to the weakest: not implemented, not available, the kind's
// own access with the imposed limits, and last the lock. Each condition is itself a node that gets
// read, so the order also saves reads whose result could not matter.
EAccessMode Node::NodeImpl::AccessMode()
{
    // Reached when a condition of this node leads back to the node itself; the marker ends the
    // recursion.
    if (m_accessBusy)
        return _CycleDetectAccesMode;
    m_accessBusy = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make each later
    // call report a cycle.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_accessBusy};

    // A condition that cannot be read counts as not met.
    auto holds = [](NodeImpl* condition) {
        try
        {
            return engine::ReadRef(condition).Truthy();
        }
        catch (const Exception&)
        {
            return false;
        }
    };
    if (isImplemented != nullptr && !holds(isImplemented))
        return NI;
    if (isAvailable != nullptr && !holds(isAvailable))  // imposed modes restrict further
        return Combine(Combine(NA, describedImposedAccess), runtimeImposedAccess);
    EAccessMode mode = BaseAccess();
    // These two are markers, not access rights, so they go back untouched by the imposed modes.
    if (mode == _CycleDetectAccesMode || mode == _UndefinedAccesMode)
        return mode;
    mode = Combine(Combine(mode, describedImposedAccess), runtimeImposedAccess);
    // A lock takes away writing only: RW becomes RO, while WO has nothing left and becomes NA. The
    // lock node is not read when the mode is not writable anyway.
    if (isLocked != nullptr && IsWritable(mode) && holds(isLocked))
        mode = mode == RW ? RO : NA;
    return mode;
}

void Node::NodeImpl::RequireReadable()
{
    const EAccessMode mode = AccessMode();
    // The reason from WhyNotAvailable is added for NA only; with the other modes the mode itself
    // is the explanation.
    if (!IsReadable(mode))
        Fail(GENICAM_ERR_ACCESS, "Node is not readable (access mode " + std::string(AccessModeText(mode)) +
                                     ") : " + Describe() + (mode == NA ? WhyNotAvailable() : std::string()));
}

void Node::NodeImpl::RequireWritable()
{
    const EAccessMode mode = AccessMode();
    if (!IsWritable(mode))
        Fail(GENICAM_ERR_ACCESS, "Node is not writable (access mode " + std::string(AccessModeText(mode)) +
                                     ") : " + Describe() + (mode == NA ? WhyNotAvailable() : std::string()));
}

// A kind that reads through no other node keeps this empty default. CachingMode then yields
// WriteThrough and CacheValid true, as there is no child to say otherwise.
void Node::NodeImpl::AppendReadingChildren(std::vector<NodeImpl*>&) const {}

void Node::NodeImpl::AppendWritingChildren(std::vector<NodeImpl*>&) const {}

void Node::NodeImpl::AppendAccessChildren(std::vector<NodeImpl*>& out) const
{
    for (NodeImpl* condition : {isImplemented, isAvailable, isLocked})
        if (condition != nullptr)
            out.push_back(condition);
}

// Parents, invalidators and dependents replace the contents of out, whereas the other link types
// append to it. Pass an empty vector to get the same result from all of them.
void Node::NodeImpl::Children(ELinkType type, std::vector<NodeImpl*>& out) const
{
    switch (type)
    {
    case ctParentNodes: out = parents; return;
    case ctReadingChildren: AppendReadingChildren(out); return;
    case ctWritingChildren: AppendWritingChildren(out); return;
    case ctInvalidatingChildren: out = invalidators; return;
    // The cast is needed because Dependents builds its list on first use.
    case ctDependingNodes: out = const_cast<NodeImpl*>(this)->Dependents(); return;
    case ctTerminalNodes: {
        // Where written values end up: the ends of the writing chains.
        std::vector<const NodeImpl*> stack{this};
        // Keeps a target shared by two chains from being listed twice and a circle of references
        // from looping for ever.
        std::unordered_set<const NodeImpl*> seen{this};
        while (!stack.empty())
        {
            const NodeImpl* node = stack.back();
            stack.pop_back();
            std::vector<NodeImpl*> writing;
            node->AppendWritingChildren(writing);
            // A node that writes through nothing is an end itself, so a node without writing
            // children reports itself as its only terminal node.
            if (writing.empty())
            {
                out.push_back(const_cast<NodeImpl*>(node));
                continue;
            }
            for (NodeImpl* child : writing)
                if (seen.insert(child).second)
                    stack.push_back(child);
        }
        return;
    }
    }
}

// Collects everything reachable over directDependents, nearest first. With A leading to B and C,
// and both of these to D, A gets B, C, D: D is queued twice, but its second turn is skipped by
// seen. The node itself is never listed, even in a circle. The list is built once, so the direct
// links must be complete before the first call.
const std::vector<Node::NodeImpl*>& Node::NodeImpl::Dependents()
{
    if (m_dependentsKnown)
        return m_dependents;
    std::unordered_set<NodeImpl*> seen{this};
    std::deque<NodeImpl*> queue(directDependents.begin(), directDependents.end());
    m_dependents.clear();
    while (!queue.empty())
    {
        NodeImpl* node = queue.front();
        queue.pop_front();
        if (!seen.insert(node).second)
            continue;
        m_dependents.push_back(node);
        queue.insert(queue.end(), node->directDependents.begin(), node->directDependents.end());
    }
    m_dependentsKnown = true;
    return m_dependents;
}

ECachingMode Node::NodeImpl::CachingMode() const
{
    std::vector<NodeImpl*> children;
    AppendReadingChildren(children);
    // Starts from the mode used when there are no children; each child is then combined in, and
    // the children ask their own in turn.
    ECachingMode mode = WriteThrough;
    for (NodeImpl* child : children)
        mode = Combine(mode, child->CachingMode());
    return mode;
}

bool Node::NodeImpl::CacheValid() const
{
    std::vector<NodeImpl*> children;
    AppendReadingChildren(children);
    return std::all_of(children.begin(), children.end(), [](NodeImpl* child) { return child->CacheValid(); });
}

EYesNo Node::NodeImpl::AccessModeCacheable() const
{
    std::vector<NodeImpl*> children;
    AppendAccessChildren(children);
    // Reading children count too, because the access mode may follow from what the node reads
    // through, not only from its conditions.
    AppendReadingChildren(children);
    for (NodeImpl* child : children)
        if (child->CachingMode() == NoCache)
            return No;
    return Yes;
}

void Node::NodeImpl::Changed()
{
    // Marks the start of this change; Notify compares it with a node's last stamp to see whether
    // the node was already told.
    const uint64_t start = ++map->notifySerial;
    const std::vector<NodeImpl*>& dependents = Dependents();
    // All caches go before the first callback runs, so a callback that reads any dependent node
    // gets the new state and not a stale value.
    for (NodeImpl* dependent : dependents)
        dependent->DropCache();
    Notify(start);
    for (NodeImpl* dependent : dependents)
        dependent->Notify(start);
}

void Node::NodeImpl::Notify(uint64_t since)
{
    // Happens when a callback makes a change of its own. If the outer change starts at 5 and its
    // node is stamped 6, a change inside that callback starts at 7 and may stamp a shared
    // dependent 9. Back in the outer loop 9 > 5 holds, so that dependent is not told twice.
    if (m_notifiedAt > since)
        return;
    // Stamped before the callbacks run, so changes they cause get higher numbers than this one.
    m_notifiedAt = ++map->notifySerial;
    FireCallbacks(cbPostInsideLock);
}

void Node::NodeImpl::Invalidate()
{
    // Changed drops only the caches of the dependents, so the node's own has to go first.
    DropCache();
    Changed();
}

// The list takes the callback over in the last step only. If an earlier step throws, the list is
// unchanged and the callback still belongs to the caller. The returned handle is what
// RemoveCallback expects.
CallbackHandleType Node::NodeImpl::AddCallback(CNodeCallback* callback)
{
    if (callback == nullptr)
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "Null callback registered on " + Describe());
    callbacks.reserve(callbacks.size() + 1);  // with the next line, the only steps that may fail
    const CallbackHandleType handle = engine::CallbackRegistry::Instance().Add(*this);
    callbacks.emplace_back(callback, engine::CallbackDestroyer{handle});
    return handle;
}

bool Node::NodeImpl::RemoveCallback(CallbackHandleType handle)
{
    const auto found = std::find_if(callbacks.begin(), callbacks.end(), [&](const engine::CallbackOwner& owned) {
        return owned.get_deleter().handle == handle;
    });
    if (found == callbacks.end())
        return false;
    callbacks.erase(found);
    return true;
}

void Node::NodeImpl::FireCallbacks(ECallbackType type)
{
    if (callbacks.empty())
        return;
    // A callback may deregister callbacks (itself included) while running, and
    // register new ones: the handle, never the address, tells them apart.
    std::vector<CallbackHandleType> snapshot;
    snapshot.reserve(callbacks.size());
    bool outsideDue = false;
    for (const auto& owned : callbacks)
    {
        snapshot.push_back(owned.get_deleter().handle);
        outsideDue = outsideDue || owned->GetCallbackType() == cbPostOutsideLock;
    }
    // Callbacks due outside the lock cannot run yet, so the node is queued for the outermost
    // MapScope. It is queued once however often it changes before then, which merges several
    // changes into one later notification.
    if (type == cbPostInsideLock && outsideDue &&
        std::find(map->pendingOutside.begin(), map->pendingOutside.end(), this) == map->pendingOutside.end())
        map->pendingOutside.push_back(this);
    for (const CallbackHandleType handle : snapshot)
    {
        // Looked up again for every call: a handle that has gone since the snapshot is skipped,
        // and a callback added meanwhile waits for the next firing.
        const auto found = std::find_if(callbacks.begin(), callbacks.end(), [&](const engine::CallbackOwner& owned) {
            return owned.get_deleter().handle == handle;
        });
        // The type being fired is passed to every callback, whatever type it was registered for;
        // no filtering happens here.
        if (found != callbacks.end())
            (**found)(type);
    }
}

// ---- generic value view ----

Number Node::NodeImpl::ReadNumber(bool, bool)
{
    Fail(GENICAM_ERR_LOGICAL, Describe() + " has no numeric value");
}

void Node::NodeImpl::WriteNumber(const Number&, bool)
{
    Fail(GENICAM_ERR_LOGICAL, Describe() + " takes no numeric value");
}

namespace
{

std::string FormatInteger(int64_t value, ERepresentation representation)
{
    char buffer[64];
    const auto u = static_cast<uint64_t>(value);
    switch (representation)
    {
    case HexNumber: std::snprintf(buffer, sizeof buffer, "0x%" PRIX64, u); break;
    case IPV4Address:
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", unsigned((u >> 24) & 255), unsigned((u >> 16) & 255),
                      unsigned((u >> 8) & 255), unsigned(u & 255));
        break;
    case MACAddress:
        std::snprintf(buffer, sizeof buffer, "%02x:%02x:%02x:%02x:%02x:%02x", unsigned((u >> 40) & 255),
                      unsigned((u >> 32) & 255), unsigned((u >> 24) & 255), unsigned((u >> 16) & 255),
                      unsigned((u >> 8) & 255), unsigned(u & 255));
        break;
    default: std::snprintf(buffer, sizeof buffer, "%" PRId64, value); break;
    }
    return buffer;
}

// Dotted (a.b.c.d) or colon-separated (aa:bb:...) forms of an address.
std::optional<int64_t> ParseAddressForm(const std::string& text)
{
    const bool dotted = text.find('.') != std::string::npos;
    const bool colons = text.find(':') != std::string::npos;
    if (!dotted && !colons)
        return std::nullopt;
    // A dot decides for the dotted form; if colons are present as well, the part that holds one
    // fails the number check below.
    const char separator = dotted ? '.' : ':';
    const int base = dotted ? 10 : 16;
    const size_t parts = dotted ? 4 : 6;
    uint64_t value = 0;
    size_t count = 0;
    size_t start = 0;
    // Running up to and including size() makes a trailing separator yield an empty part, so
    // "1.2.3." is refused rather than read as three parts.
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part.empty() || part.size() > 3)
            return std::nullopt;
        char* stop = nullptr;
        const unsigned long byte = std::strtoul(part.c_str(), &stop, base);
        if (*stop != '\0' || byte > 255)
            return std::nullopt;
        value = (value << 8) | byte;
        ++count;
        start = end + 1;
    }
    // Also catches texts with too many parts, whose first bytes may have been shifted out of value
    // by now.
    if (count != parts)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

std::string HexBytes(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes)
    {
        // High digit first, two per byte: the bytes 10 and 255 give "0aff", the form FromString
        // takes for registers.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

}  // namespace

std::string Node::NodeImpl::ToString(bool verify, bool ignoreCache)
{
    switch (Interface())
    {
    case intfIInteger: return FormatInteger(GetInt(verify, ignoreCache), Representation());
    case intfIFloat: return engine::FormatFloat(GetFloat(verify, ignoreCache), DisplayNotation(), DisplayPrecision());
    case intfIString: return GetString(verify, ignoreCache);
    case intfIBoolean: return GetBool(verify, ignoreCache) ? "true" : "false";
    case intfIEnumeration: {
        NodeImpl* entry = CurrentEntry(verify, ignoreCache);
        // A value that no entry stands for has no text, so this fails instead of printing the bare
        // number.
        if (entry == nullptr)
            Fail(GENICAM_ERR_RUN_TIME,
                 "Value " + std::to_string(GetInt(false, false)) + " matches no entry of " + Describe());
        return entry->Symbolic();
    }
    case intfIEnumEntry: return Symbolic();
    case intfICommand: return IsDone(verify) ? "1" : "0";
    case intfICategory: {
        std::vector<NodeImpl*> features;
        Features(features);
        std::string text;
        for (NodeImpl* feature : features)
            text += (text.empty() ? "" : ", ") + feature->name;
        return text;
    }
    case intfIRegister: {
        // Sized by the node's current length, which is then also the number of bytes requested.
        std::vector<uint8_t> bytes(static_cast<size_t>(RegLength()));
        RegGet(bytes.data(), static_cast<int64_t>(bytes.size()), verify, ignoreCache);
        return HexBytes(bytes);
    }
    default: NotSupported("ToString");
    }
}

void Node::NodeImpl::FromString(const std::string& rawText, bool verify)
{
    const std::string text = engine::Trim(rawText);
    // Does not return, since Fail throws; the cases below rely on that when they use *value right
    // after the check.
    auto bad = [&]() -> void {
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + rawText + "' is not a valid value for " + Describe());
    };
    switch (Interface())
    {
    case intfIInteger: {
        std::optional<int64_t> value = engine::ParseInteger(text);
        // Tried second, so plain and hexadecimal numbers keep their usual meaning and only texts
        // that are neither are read as an address.
        if (!value)
            value = ParseAddressForm(text);
        if (!value)
            bad();
        SetInt(*value, verify);
        return;
    }
    case intfIFloat: {
        const std::optional<double> value = engine::ParseFloat(text);
        if (!value)
            bad();
        SetFloat(*value, verify);
        return;
    }
    // The untrimmed text is written, because blanks at the ends are part of a string's value.
    case intfIString: SetString(rawText, verify); return;
    case intfIBoolean: {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "true" || lower == "1")
            SetBool(true, verify);
        else if (lower == "false" || lower == "0")
            SetBool(false, verify);
        else
            bad();
        return;
    }
    case intfIEnumeration: {
        NodeImpl* entry = EntryByName(text);
        // Known names are refused too while their entry is not available, before anything is
        // written.
        if (entry == nullptr || !IsAvailable(entry->AccessMode()))
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "'" + text + "' is not an available entry of " + Describe());
        SetInt(entry->EntryValue(), verify);
        return;
    }
    case intfICommand: {
        if (text == "1" || text == "Execute" || text == "true")
            Execute(verify);
        else if (text != "0" && text != "false")
            bad();
        return;
    }
    case intfIRegister: {
        // Two digits make a byte; an empty text passes and becomes a write of zero bytes.
        if (text.size() % 2 != 0)
            bad();
        std::vector<uint8_t> bytes(text.size() / 2);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            unsigned value = 0;
            const auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
            // The end check refuses pairs such as "1g", where parsing stops after one digit
            // without an error. All pairs are parsed before RegSet, so bad text leaves the
            // register untouched.
            if (error != std::errc() || end != text.data() + 2 * i + 2)
                bad();
            bytes[i] = static_cast<uint8_t>(value);
        }
        RegSet(bytes.data(), static_cast<int64_t>(bytes.size()), verify);
        return;
    }
    default: NotSupported("FromString");
    }
}

// ---- defaults of the kind-specific operations ----

int64_t Node::NodeImpl::GetInt(bool, bool)
{
    // This default and those like it below throw, so they need no return value; the text names the
    // interface operation the caller asked for.
    NotSupported("IInteger::GetValue");
}
void Node::NodeImpl::SetInt(int64_t, bool)
{
    NotSupported("IInteger::SetValue");
}
int64_t Node::NodeImpl::IntMin()
{
    NotSupported("IInteger::GetMin");
}
int64_t Node::NodeImpl::IntMax()
{
    NotSupported("IInteger::GetMax");
}
int64_t Node::NodeImpl::IntInc()
{
    NotSupported("IInteger::GetInc");
}
EIncMode Node::NodeImpl::IncMode()
{
    NotSupported("GetIncMode");
}
std::vector<int64_t> Node::NodeImpl::IntValidValues(bool)
{
    NotSupported("IInteger::GetListOfValidValues");
}
void Node::NodeImpl::ImposeIntMin(int64_t)
{
    NotSupported("IInteger::ImposeMin");
}
void Node::NodeImpl::ImposeIntMax(int64_t)
{
    NotSupported("IInteger::ImposeMax");
}
double Node::NodeImpl::GetFloat(bool, bool)
{
    NotSupported("IFloat::GetValue");
}
void Node::NodeImpl::SetFloat(double, bool)
{
    NotSupported("IFloat::SetValue");
}
double Node::NodeImpl::FloatMin()
{
    NotSupported("IFloat::GetMin");
}
double Node::NodeImpl::FloatMax()
{
    NotSupported("IFloat::GetMax");
}
bool Node::NodeImpl::FloatHasInc()
{
    NotSupported("IFloat::HasInc");
}
double Node::NodeImpl::FloatInc()
{
    NotSupported("IFloat::GetInc");
}
std::vector<double> Node::NodeImpl::FloatValidValues(bool)
{
    NotSupported("IFloat::GetListOfValidValues");
}
EDisplayNotation Node::NodeImpl::DisplayNotation() const
{
    // Display hints have a neutral answer instead of a failure, so ToString works for kinds that
    // do not set them. With the precision of 6 below, 3.14159265 prints as 3.14159.
    return fnAutomatic;
}
int64_t Node::NodeImpl::DisplayPrecision() const
{
    return 6;
}
void Node::NodeImpl::ImposeFloatMin(double)
{
    NotSupported("IFloat::ImposeMin");
}
void Node::NodeImpl::ImposeFloatMax(double)
{
    NotSupported("IFloat::ImposeMax");
}
ERepresentation Node::NodeImpl::Representation()
{
    // FormatInteger prints this as plain decimal.
    return PureNumber;
}
std::string Node::NodeImpl::Unit() const
{
    return {};
}
std::string Node::NodeImpl::GetString(bool, bool)
{
    NotSupported("IString::GetValue");
}
void Node::NodeImpl::SetString(const std::string&, bool)
{
    NotSupported("IString::SetValue");
}
int64_t Node::NodeImpl::MaxLength()
{
    NotSupported("IString::GetMaxLength");
}
bool Node::NodeImpl::GetBool(bool, bool)
{
    NotSupported("IBoolean::GetValue");
}
void Node::NodeImpl::SetBool(bool, bool)
{
    NotSupported("IBoolean::SetValue");
}
void Node::NodeImpl::Execute(bool)
{
    NotSupported("ICommand::Execute");
}
bool Node::NodeImpl::IsDone(bool)
{
    NotSupported("ICommand::IsDone");
}
void Node::NodeImpl::Entries(std::vector<NodeImpl*>&)
{
    NotSupported("IEnumeration::GetEntries");
}
void Node::NodeImpl::Symbolics(std::vector<std::string>&)
{
    NotSupported("IEnumeration::GetSymbolics");
}
Node::NodeImpl* Node::NodeImpl::EntryByName(std::string_view)
{
    NotSupported("IEnumeration::GetEntryByName");
}
Node::NodeImpl* Node::NodeImpl::EntryByValue(int64_t)
{
    NotSupported("IEnumeration::GetEntry");
}
Node::NodeImpl* Node::NodeImpl::CurrentEntry(bool, bool)
{
    NotSupported("IEnumeration::GetCurrentEntry");
}
int64_t Node::NodeImpl::EntryValue()
{
    NotSupported("IEnumEntry::GetValue");
}
std::string Node::NodeImpl::Symbolic() const
{
    NotSupported("IEnumEntry::GetSymbolic");
}
double Node::NodeImpl::NumericValue()
{
    NotSupported("IEnumEntry::GetNumericValue");
}
bool Node::NodeImpl::SelfClearing()
{
    NotSupported("IEnumEntry::IsSelfClearing");
}
void Node::NodeImpl::Features(std::vector<NodeImpl*>&) const
{
    NotSupported("ICategory::GetFeatures");
}
void Node::NodeImpl::RegGet(uint8_t*, int64_t, bool, bool)
{
    NotSupported("IRegister::Get");
}
void Node::NodeImpl::RegSet(const uint8_t*, int64_t, bool)
{
    NotSupported("IRegister::Set");
}
int64_t Node::NodeImpl::RegLength()
{
    NotSupported("IRegister::GetLength");
}
int64_t Node::NodeImpl::RegAddress()
{
    NotSupported("IRegister::GetAddress");
}
void Node::NodeImpl::PortRead(void*, int64_t, int64_t)
{
    NotSupported("IPort::Read");
}
void Node::NodeImpl::PortWrite(const void*, int64_t, int64_t)
{
    NotSupported("IPort::Write");
}
void Node::NodeImpl::Connect(IPort*)
{
    NotSupported("Connect");
}
bool Node::NodeImpl::AttachChunk(std::span<const engine::ChunkView>)
{
    // Answers instead of throwing, so chunks can be offered to a node without checking its kind
    // first.
    return false;
}

// ---- text helpers ----

namespace engine
{

std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks has to be caught here: substr throws when its start is npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::optional<int64_t> ParseInteger(std::string_view raw)
{
    const std::string text = Trim(raw);
    if (text.empty())
        return std::nullopt;
    size_t position = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+')
    {
        negative = text[0] == '-';
        position = 1;
    }
    int base = 10;
    // Needs a character after the zero, so "0" stays decimal. "0x" alone is taken as a prefix and
    // then refused below, because no digits are left; a lone sign ends there too.
    if (text.size() > position + 1 && text[position] == '0' && (text[position + 1] == 'x' || text[position + 1] == 'X'))
    {
        base = 16;
        position += 2;
    }
    if (position >= text.size())
        return std::nullopt;
    uint64_t magnitude = 0;
    // Parsed without a sign into 64 unsigned bits, which leaves room for 2^63, the size of the
    // smallest int64_t. A second sign is an error, too large a number is reported as out of range,
    // and the end check refuses trailing text such as "12abc".
    const auto [end, error] = std::from_chars(text.data() + position, text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative)
    {
        if (magnitude > uint64_t(1) << 63)
            return std::nullopt;
        // Subtracting in unsigned arithmetic wraps without overflow: 5 becomes 2^64 - 5, which
        // converts to -5, and 2^63 becomes the smallest int64_t, which could not be reached by
        // negating a signed value.
        return static_cast<int64_t>(0 - magnitude);
    }
    // Hexadecimal may spell the full 64-bit pattern (0xFFFFFFFFFFFFFFFF is -1).
    if (base == 10 && magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

std::optional<double> ParseFloat(std::string_view raw)
{
    const std::string text = Trim(raw);
    if (text.empty())
        return std::nullopt;
    // Hexadecimal goes through ParseInteger so that it means the same as for integer nodes:
    // 0xFFFFFFFFFFFFFFFF gives -1, where strtod would give about 1.8e19. Decimal integers carry on
    // to strtod.
    if (const auto integer = ParseInteger(text); integer && text.find_first_of("xX") != std::string::npos)
        return static_cast<double>(*integer);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Anything left over, such as the unit in "1.5V", makes the whole text invalid.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

std::string FormatFloat(double value, EDisplayNotation notation, int64_t precision)
{
    // Limits the precision to what is passed to snprintf: -1 becomes 0 and 50 becomes 30.
    const int digits = static_cast<int>(std::clamp<int64_t>(precision, 0, 30));
    char buffer[128];
    switch (notation)
    {
    case fnFixed: std::snprintf(buffer, sizeof buffer, "%.*f", digits, value); break;
    case fnScientific: std::snprintf(buffer, sizeof buffer, "%.*e", digits, value); break;
    // Here the digits are significant ones, not decimals: at precision 2, 1234.5678 prints as
    // 1.2e+03, but as 1234.57 in fixed and 1.23e+03 in scientific notation.
    default: std::snprintf(buffer, sizeof buffer, "%.*g", digits == 0 ? 1 : digits, value); break;
    }
    return buffer;
}

std::string FormatFloatExact(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1" and no digit that matters is lost in error messages.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace engine

}  // namespace Corvex::GenApi
