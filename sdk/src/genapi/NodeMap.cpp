// The node map: loading descriptions, connecting ports, finding nodes.

#include "Engine.h"
#include "Loader.h"
#include "Withdrawal.h"

#include <cxxabi.h>
#include <algorithm>
#include <exception>

namespace Corvex::GenApi
{

using engine::Fail;
using engine::MapScope;

namespace
{

// The version of this engine, as GetGenApiVersion reports it.
constexpr GenICam::Version_t kEngineVersion{1, 0, 0};
constexpr uint16_t kEngineBuild = 0;

GenICam::gcstring Text(const std::string& text)
{
    return GenICam::gcstring(text);
}

// A port counts as a chunk port as soon as it has a ChunkID property, whatever its value. Connect
// without a port name uses this to pass over such ports.
bool IsChunkPort(const Node::NodeImpl& node)
{
    return std::any_of(node.properties.begin(), node.properties.end(),
                       [](const engine::Property& property) { return property.name == "ChunkID"; });
}

}  // namespace

NodeMap::NodeMap() : NodeMap(GenICam::gcstring("Device")) {}

// Impl receives a reference to this map while the map is still being constructed, so its
// constructor can keep the reference but must not use the map yet.
NodeMap::NodeMap(GenICam::gcstring DeviceName)
    : _Ptr(this), m_impl(std::make_unique<Impl>(*this, std::move(DeviceName)))
{
}

NodeMap::~NodeMap() = default;

void NodeMap::Destroy()
{
    ClearAllNodes();
}

// The opaque handle is the Impl pointer itself. Withdraw, Restore, AttachChunks and Preprocess
// cast it straight back, so another type returned here would break them without a compiler error.
void* NodeMap::GetNodeMapHandle() const
{
    return m_impl.get();
}

bool NodeMap::ClearXMLCache()
{
    return true;
}

// ---- INodeMap ----

void NodeMap::GetNodes(NodeList_t& Nodes) const
{
    // Nodes are appended, so what the list already holds stays. The pointers still belong to the
    // map and must not be used after ClearAllNodes.
    const MapScope scope(*m_impl);
    for (const auto& facade : m_impl->content.facades)
        Nodes.push_back(facade.get());
}

INode* NodeMap::GetNode(const GenICam::gcstring& key) const
{
    const MapScope scope(*m_impl);
    const Node::NodeImpl* node = m_impl->Find(key.str());
    return node != nullptr ? node->facade : nullptr;
}

void NodeMap::InvalidateNodes() const
{
    const MapScope scope(*m_impl);
    // All caches are dropped before the first notification. In a single loop, a callback could
    // read a node further down the list and still get its old value.
    for (const auto& node : m_impl->content.nodes)
        node->DropCache();
    // The serial is drawn once, so all nodes of this pass are notified with the same number.
    const uint64_t start = ++m_impl->notifySerial;
    for (const auto& node : m_impl->content.nodes)
        node->Notify(start);
}

bool NodeMap::Connect(IPort* pPort) const
{
    const MapScope scope(*m_impl);
    // A port named "Device" is preferred. If that name is absent or belongs to another kind of
    // node, the first port in list order that is not a chunk port takes its place.
    Node::NodeImpl* device = m_impl->Find("Device");
    if (device == nullptr || device->Interface() != intfIPort)
    {
        device = nullptr;
        for (const auto& node : m_impl->content.nodes)
            if (node->Interface() == intfIPort && !IsChunkPort(*node))
            {
                device = node.get();
                break;
            }
    }
    if (device == nullptr)
        return false;
    device->Connect(pPort);
    return true;
}

bool NodeMap::Connect(IPort* pPort, const GenICam::gcstring& PortName) const
{
    const MapScope scope(*m_impl);
    Node::NodeImpl* port = m_impl->Find(PortName.str());
    // There is no fallback here: an unknown name or a node that is not a port gives false. A chunk
    // port can be connected this way, as IsChunkPort is not asked.
    if (port == nullptr || port->Interface() != intfIPort)
        return false;
    port->Connect(pPort);
    return true;
}

void engine::Withdraw(NodeMap& map, Error code, const std::string& message)
{
    auto& impl = *static_cast<NodeMap::Impl*>(map.GetNodeMapHandle());
    impl.lock.Lock();
    // The refusal stays until Restore resets it. The nodes remain in the map; what was waiting in
    // pendingOutside is dropped and does not come back with Restore.
    impl.withdrawn = NodeMap::Impl::Refusal{code, message};
    impl.pendingOutside.clear();
    impl.lock.Unlock();
}

// Undoes Withdraw. The refusal is lifted and the caches are dropped under one hold of the lock, so
// another thread cannot get in between and read a value cached earlier.
void engine::Restore(NodeMap& map)
{
    auto& impl = *static_cast<NodeMap::Impl*>(map.GetNodeMapHandle());
    impl.lock.Lock();
    impl.withdrawn.reset();
    // Values are read afresh; no callback fires, the caller may hold locks of its own.
    for (const auto& node : impl.content.nodes)
        node->DropCache();
    impl.lock.Unlock();
}

void engine::AttachChunks(NodeMap& map, std::span<const ChunkView> chunks)
{
    auto& impl = *static_cast<NodeMap::Impl*>(map.GetNodeMapHandle());
    const MapScope scope(impl);
    // Every port takes the new image's bytes before any callback runs, so a
    // callback reading other chunk nodes sees the same image.
    std::vector<Node::NodeImpl*> changed;
    for (const auto& node : impl.content.nodes)
        if (node->AttachChunk(chunks))
            changed.push_back(node.get());
    // The first failure is kept and thrown after the loop, so one failing callback does not keep
    // the other ports from being announced. If the second and third of three ports throw, all
    // three are still announced and the second one's exception reaches the caller.
    std::exception_ptr failure;
    for (Node::NodeImpl* port : changed)
    {
        try
        {
            port->Changed();
        }
        catch (abi::__forced_unwind&)
        {
            // The GNU C library ends a cancelled thread with this exception and aborts the process
            // if a handler swallows it. This clause must therefore stand before the catch-all.
            throw;  // the thread is being ended: let it go
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

GenICam::gcstring NodeMap::GetDeviceName()
{
    return m_impl->deviceName;
}

void NodeMap::Poll(int64_t ElapsedTime)
{
    const MapScope scope(*m_impl);
    for (const auto& node : m_impl->content.nodes)
    {
        // A polling time of zero or less means the node is not polled.
        if (node->pollingTime <= 0)
            continue;
        node->pollElapsed += ElapsedTime;
        // Elapsed time adds up over calls, in the unit of the polling time. With a polling time of
        // 1000, three calls of 400 give 400, 800 and 1200: the third invalidates the node and
        // restarts at 0, dropping the extra 200. One long call invalidates a node once, however
        // many periods it spans.
        if (node->pollElapsed >= node->pollingTime)
        {
            node->pollElapsed = 0;
            node->Invalidate();
        }
    }
}

CLock& NodeMap::GetLock() const
{
    return m_impl->lock;
}

uint64_t NodeMap::GetNumNodes() const
{
    const MapScope scope(*m_impl);
    return m_impl->content.nodes.size();
}

// ---- INodeMapDyn ----

namespace
{

// Checks for emptiness again, under the same lock as the move. Load's first check gave up its lock
// before building, so another thread may have installed a description since; the later one fails
// here instead of replacing it.
void Install(NodeMap::Impl& map, engine::NodeSet&& nodes)
{
    const MapScope scope(map);
    if (!map.content.nodes.empty())
        Fail(GENICAM_ERR_LOGICAL, "The node map already holds a description; clear it first");
    map.content = std::move(nodes);
}

// An early check that spares the cost of building for a map already in use. Its answer may be
// outdated once the lock is released, so Install has the last word.
void RequireEmpty(NodeMap::Impl& map)
{
    const MapScope scope(map);
    if (!map.content.nodes.empty())
        Fail(GENICAM_ERR_LOGICAL, "The node map already holds a description; clear it first");
}

// The nodes are built completely before the map is touched, so a failing description leaves it
// empty and ready for another try. A null inject means there is nothing to merge in.
void Load(NodeMap::Impl& map, const engine::DescriptionText& target, const engine::DescriptionText* inject)
{
    RequireEmpty(map);
    Install(map, engine::BuildNodes(map, target, inject, false));
}

}  // namespace

void NodeMap::ClearAllNodes()
{
    // Declared outside the locked block so that the old nodes are destroyed after the lock is
    // released.
    engine::NodeSet old;
    {
        const MapScope scope(*m_impl);
        old = std::move(m_impl->content);
        // A moved-from set need not be empty, so a fresh one is assigned; the loading checks rely
        // on an empty node list.
        m_impl->content = engine::NodeSet{};
        m_impl->pendingOutside.clear();
    }
}

void NodeMap::LoadXMLFromFile(const GenICam::gcstring& FileName)
{
    Load(*m_impl, engine::ReadDescriptionFile(FileName.str()), nullptr);
}

void NodeMap::LoadXMLFromFileInject(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectFileName)
{
    // The inject text is a named local because Load takes its address. It is also read first, so
    // if both files are unreadable, its failure is the one reported.
    const engine::DescriptionText inject = engine::ReadDescriptionFile(InjectFileName.str());
    Load(*m_impl, engine::ReadDescriptionFile(TargetFileName.str()), &inject);
}

void NodeMap::LoadXMLFromString(const GenICam::gcstring& XMLData)
{
    Load(*m_impl, engine::DescriptionText{XMLData.str(), "<string>"}, nullptr);
}

void NodeMap::LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData, const GenICam::gcstring& InjectXMLData)
{
    const engine::DescriptionText inject{InjectXMLData.str(), "<inject string>"};
    Load(*m_impl, engine::DescriptionText{TargetXMLData.str(), "<string>"}, &inject);
}

namespace
{

// Transforms, validates on request and writes last, so a text that fails validation does not reach
// the output file.
void Preprocess(const engine::DescriptionText& description, const std::string& styleSheet, const std::string& output,
                uint32_t validation)
{
    engine::DescriptionText result{engine::TransformDescription(description, styleSheet), output};
    // Both checks need built nodes. With xvCycles alone the build is lenient and the cycle check
    // follows; with xvLoad alone the build is strict and no cycles are sought; with neither,
    // nothing is built.
    if ((validation & (xvLoad | xvCycles)) != 0)
    {
        // BuildNodes needs a map to build for, so an empty one is made. It is declared before the
        // nodes and thus outlives them.
        NodeMap scratch;
        const auto* impl = static_cast<NodeMap::Impl*>(scratch.GetNodeMapHandle());
        const engine::NodeSet nodes =
            engine::BuildNodes(*const_cast<NodeMap::Impl*>(impl), result, nullptr, (validation & xvLoad) != 0);
        if ((validation & xvCycles) != 0)
            engine::CheckForCycles(nodes);
    }
    engine::WriteTextFile(output, result.data);
}

}  // namespace

void NodeMap::PreprocessXMLFromFile(const GenICam::gcstring& XMLFileName, const GenICam::gcstring& StyleSheetFileName,
                                    const GenICam::gcstring& OutputFileName, const uint32_t XMLValidation)
{
    Preprocess(engine::ReadDescriptionFile(XMLFileName.str()), StyleSheetFileName.str(), OutputFileName.str(),
               XMLValidation);
}

void NodeMap::PreprocessXMLFromZIPFile(const GenICam::gcstring& ZipFileName,
                                       const GenICam::gcstring& StyleSheetFileName,
                                       const GenICam::gcstring& OutputFileName, const uint32_t XMLValidation)
{
    Preprocess(engine::ReadZipFile(ZipFileName.str()), StyleSheetFileName.str(), OutputFileName.str(), XMLValidation);
}

void NodeMap::MergeXMLFiles(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectedFileName,
                            const GenICam::gcstring& OutputFileName)
{
    // The language leaves open which of the two files is read first, so either may be reported
    // when both are unreadable. The output is not touched until the merge has succeeded.
    const std::string merged = engine::MergeDescriptions(engine::ReadDescriptionFile(TargetFileName.str()),
                                                         engine::ReadDescriptionFile(InjectedFileName.str()));
    engine::WriteTextFile(OutputFileName.str(), merged);
}

void NodeMap::ExtractIndependentSubtree(const GenICam::gcstring& XMLData, const GenICam::gcstring& InjectXMLData,
                                        const GenICam::gcstring& SubTreeRootNodeName,
                                        GenICam::gcstring& ExtractedSubtree)
{
    const engine::DescriptionText target{XMLData.str(), "<string>"};
    const engine::DescriptionText inject{InjectXMLData.str(), "<inject string>"};
    // An empty inject text means no injection, so null is passed rather than an empty description
    // that would have to be parsed.
    ExtractedSubtree =
        Text(engine::ExtractSubtree(target, InjectXMLData.empty() ? nullptr : &inject, SubTreeRootNodeName.str()));
}

void NodeMap::GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const
{
    SchemaVersions.push_back("1.0");
    SchemaVersions.push_back("1.1");
}

void NodeMap::LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName)
{
    // Checked before the archive is opened, so a map in use is refused without reading it.
    // LoadXMLFromFile reads first, and there a bad file is reported before a map in use.
    RequireEmpty(*m_impl);
    Load(*m_impl, engine::ReadZipFile(ZipFileName.str()), nullptr);
}

void NodeMap::LoadXMLFromZIPData(const void* zipData, size_t zipSize)
{
    RequireEmpty(*m_impl);
    Load(*m_impl, engine::ReadZipData(zipData, zipSize), nullptr);
}

// ---- IDeviceInfo ----

GenICam::gcstring NodeMap::GetModelName()
{
    // The text is copied while the lock is held, because ClearAllNodes or a load on another thread
    // may replace the content it comes from. The other description getters follow the same
    // pattern.
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.modelName);
}

GenICam::gcstring NodeMap::GetVendorName()
{
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.vendorName);
}

GenICam::gcstring NodeMap::GetToolTip()
{
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.toolTip);
}

GenICam::gcstring NodeMap::GetStandardNameSpace()
{
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.standardNameSpace);
}

void NodeMap::GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build)
{
    // This is the version of the engine, a constant, so it needs neither a lock nor a loaded
    // description.
    Version = kEngineVersion;
    Build = kEngineBuild;
}

void NodeMap::GetSchemaVersion(GenICam::Version_t& Version)
{
    const MapScope scope(*m_impl);
    Version = m_impl->content.info.schemaVersion;
}

void NodeMap::GetDeviceVersion(GenICam::Version_t& Version)
{
    const MapScope scope(*m_impl);
    Version = m_impl->content.info.deviceVersion;
}

GenICam::gcstring NodeMap::GetProductGuid()
{
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.productGuid);
}

GenICam::gcstring NodeMap::GetVersionGuid()
{
    const MapScope scope(*m_impl);
    return Text(m_impl->content.info.versionGuid);
}

}  // namespace Corvex::GenApi
