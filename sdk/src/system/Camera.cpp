// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "Corvex/Camera.h"
#include "Corvex/CameraList.h"

#include "Internal.h"
#include "PointerList.h"
#include "genapi/Withdrawal.h"
#include "system/Cores.h"

#include <algorithm>

namespace Corvex
{

using internal::Fail;
using transport::Access;
using transport::FeatureOptions;

namespace internal
{

// An entry's value is its position in the name list: the third name gets 2. Getters must report
// the same numbering; most callers below simply widen an SDK enumerator to int64_t, so the order
// of the names has to agree with those enumerators.
void AddTLEnumeration(transport::RegisterMap& map, const std::string& name, const std::string& enumTypeName,
                      const transport::FeatureOptions& options, transport::RegisterMap::IntGet get,
                      transport::RegisterMap::IntSet set)
{
    std::vector<transport::EnumEntry> entries;
    const auto& names = EnumEntryNames(enumTypeName);
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({names[i], static_cast<int64_t>(i)});
    map.Enumeration(name, options, entries, std::move(get), std::move(set));
}

// ---- CameraCore ----

CameraCore::CameraCore(std::shared_ptr<transport::IDevice> device)
    : m_device(std::move(device)), m_deviceHandlers(HandlerRegistry::Create())
{
    // The position in m_streams is the stream index used by Stream(). The engines are created here
    // once and none of the methods below adds or removes one, which is why Stream() reads the
    // vector without taking m_mutex.
    for (uint32_t i = 0; i < m_device->GetNumStreams(); ++i)
        m_streams.push_back(acquisition::StreamEngine::Create(m_device->GetStream(i), i));
    // Captures nothing, so each handler registry can keep its own copy without depending on the
    // lifetime of this core.
    auto report = [](const std::string& text) { Log(LOG_LEVEL_ERROR, text); };
    m_deviceHandlers->SetErrorReporter(report);
    for (auto& stream : m_streams)
        stream->ImageHandlers().SetErrorReporter(report);
    BuildTLDeviceMap();
}

// The handlers have to go first: DeInit refuses to run while one is registered, and the catch
// below would swallow that refusal and leave the device open. Nothing may escape, since an
// exception leaving a destructor ends the program.
CameraCore::~CameraCore()
{
    try
    {
        if (IsInitialized())
        {
            m_deviceHandlers->RemoveAll();
            for (auto& stream : m_streams)
                stream->ImageHandlers().RemoveAll();
            DeInit();
        }
    }
    catch (...)
    {
        // A device that is gone cannot be closed cleanly; nothing else to do.
    }
}

// Describes the device as the host sees it, in a map that can be used before Init. Fixed facts
// come from one GetInfo() snapshot taken now, while values that can change are fetched by their
// getters on each read. Many callbacks capture this, so the map must not outlive the core, which
// owns it through m_tlDevice.
void CameraCore::BuildTLDeviceMap()
{
    auto r = std::make_unique<transport::RegisterMap>("TLDevice", 0x1000);
    const transport::DeviceInfo info = m_device->GetInfo();
    auto device = m_device;
    const FeatureOptions ro{.access = Access::RO};
    // This helper and the next wrap a constant in a getter that holds its own copy, so the getter
    // does not depend on info after this function returns.
    auto text = [](std::string value) { return [value] { return value; }; };
    auto number = [](int64_t value) { return [value] { return value; }; };
    // Wraps a getter so that it runs under m_mutex. The wrapped function reads the members
    // directly instead of calling IsInitialized() or another method that takes the mutex itself.
    auto locked = [this](auto fn) {
        return [this, fn] {
            std::lock_guard lock(m_mutex);
            return fn();
        };
    };
    r->Category("Root", {"DeviceInformation", "DeviceControl", "GigEVision"});
    r->Category("DeviceInformation", {"DeviceID",
                                      "DeviceSerialNumber",
                                      "DeviceVendorName",
                                      "DeviceModelName",
                                      "DeviceVersion",
                                      "DeviceDisplayName",
                                      "DeviceDriverVersion",
                                      "DeviceUserID",
                                      "DeviceType",
                                      "DeviceAccessStatus",
                                      "DeviceBootloaderVersion",
                                      "DeviceIsUpdater",
                                      "DeviceInstanceId",
                                      "DeviceLocation",
                                      "DevicePortId",
                                      "GenICamXMLLocation",
                                      "GenICamXMLPath",
                                      "GUIXMLLocation",
                                      "GUIXMLPath",
                                      "DeviceLinkSpeed",
                                      "DeviceCurrentSpeed",
                                      "DeviceEndianessMechanism",
                                      "DeviceU3VProtocol"});
    r->String("DeviceID", ro, 64, text(info.id));
    r->String("DeviceSerialNumber", ro, 32, text(info.serialNumber));
    r->String("DeviceVendorName", ro, 64, text(info.vendorName));
    r->String("DeviceModelName", ro, 64, text(info.modelName));
    r->String("DeviceVersion", ro, 64, text(info.version));
    r->String("DeviceDisplayName", ro, 128, text(info.displayName));
    r->String("DeviceDriverVersion", ro, 32, text(info.driverVersion));
    // Asked from the device on each read, unlike the texts around it, so that a changed user ID
    // shows without rebuilding the map.
    r->String("DeviceUserID", ro, 64, [device] { return device->GetInfo().userId; });
    AddTLEnumeration(*r, "DeviceType", "DeviceTypeEnum", ro, number(info.type));
    // Removal outranks the open state: a camera marked as removed reads as NoAccess even while
    // m_initialized is still true. Otherwise the answer is OpenReadWrite after Init and ReadWrite
    // before it.
    AddTLEnumeration(*r, "DeviceAccessStatus", "DeviceAccessStatusEnum", ro, locked([this] {
        if (m_removed)
            return int64_t{DeviceAccessStatus_NoAccess};
        return int64_t{m_initialized ? DeviceAccessStatus_OpenReadWrite : DeviceAccessStatus_ReadWrite};
    }));
    r->Integer("DeviceBootloaderVersion", ro, number(0));
    r->Boolean("DeviceIsUpdater", ro, [] { return false; });
    r->String("DeviceInstanceId", ro, 64, text(info.id));
    r->String("DeviceLocation", ro, 64, text("virtual"));
    r->String("DevicePortId", ro, 64, text(info.id + "-Port"));
    AddTLEnumeration(*r, "GenICamXMLLocation", "GenICamXMLLocationEnum", ro, number(GenICamXMLLocation_Device));
    r->String("GenICamXMLPath", ro, 128, text(""));
    AddTLEnumeration(*r, "GUIXMLLocation", "GUIXMLLocationEnum", ro, number(GUIXMLLocation_Device));
    r->String("GUIXMLPath", ro, 128, text(""));
    r->Integer("DeviceLinkSpeed", FeatureOptions{.access = Access::RO, .unit = "Bps"},
               number(static_cast<int64_t>(info.linkSpeed)));
    AddTLEnumeration(*r, "DeviceCurrentSpeed", "DeviceCurrentSpeedEnum", ro, number(info.speed));
    AddTLEnumeration(*r, "DeviceEndianessMechanism", "DeviceEndianessMechanismEnum", ro,
                     number(DeviceEndianessMechanism_Standard));
    r->Boolean("DeviceU3VProtocol", ro, [] { return false; });
    r->Category("DeviceControl", {"DeviceMulticastMonitorMode"});
    r->Boolean("DeviceMulticastMonitorMode", FeatureOptions{.visibility = "Expert"},
               locked([this] { return m_multicastMonitor; }), [this](bool v) {
                   std::lock_guard lock(m_mutex);
                   m_multicastMonitor = v;
               });
    r->Category("GigEVision",
                {"GevDeviceIPAddress", "GevDeviceSubnetMask", "GevDeviceGateway", "GevDeviceMACAddress",
                 "GevVersionMajor", "GevVersionMinor", "GevDeviceModeIsBigEndian", "GevDeviceIsWrongSubnet", "GevCCP",
                 "GevDeviceReadAndWriteTimeout", "GevDeviceMaximumRetryCount", "GevDevicePort",
                 "GevDeviceMaximumPacketSize", "GevDeviceDiscoverMaximumPacketSize", "GevDeviceForceIPAddress",
                 "GevDeviceForceSubnetMask", "GevDeviceForceGateway", "GevDeviceForceIP", "GevDeviceAutoForceIP"});
    const FeatureOptions ip{.access = Access::RO, .representation = "IPV4Address"};
    // The three addresses are read live because the force-IP commands below can change them; the
    // MAC address comes from the snapshot.
    r->Integer("GevDeviceIPAddress", ip, [device] { return int64_t{device->GetInfo().ipAddress}; });
    r->Integer("GevDeviceSubnetMask", ip, [device] { return int64_t{device->GetInfo().subnetMask}; });
    r->Integer("GevDeviceGateway", ip, [device] { return int64_t{device->GetInfo().gateway}; });
    r->Integer("GevDeviceMACAddress", FeatureOptions{.access = Access::RO, .representation = "MACAddress"},
               number(static_cast<int64_t>(info.macAddress)));
    r->Integer("GevVersionMajor", ro, number(2));
    r->Integer("GevVersionMinor", ro, number(0));
    r->Boolean("GevDeviceModeIsBigEndian", ro, [] { return false; });
    r->Boolean("GevDeviceIsWrongSubnet", ro, [] { return false; });
    // Reports entry 1 while the camera is initialized and entry 0 otherwise, both being positions
    // in the GevCCPEnum name list.
    AddTLEnumeration(*r, "GevCCP", "GevCCPEnum", ro, locked([this] { return int64_t{m_initialized ? 1 : 0}; }));
    // Builds a setter for the int64_t member that the member pointer selects. Both limits are
    // inclusive: with 1 to 60000, 60000 is stored and 0 is refused. The check comes before the
    // assignment, so a refused value leaves the old one in place.
    auto setting = [this](int64_t CameraCore::*field, int64_t min, int64_t max) {
        return [this, field, min, max](int64_t v) {
            if (v < min || v > max)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "Value out of range.");
            std::lock_guard lock(m_mutex);
            this->*field = v;
        };
    };
    r->Integer("GevDeviceReadAndWriteTimeout", FeatureOptions{.visibility = "Expert", .unit = "ms"},
               locked([this] { return m_rwTimeout; }), setting(&CameraCore::m_rwTimeout, 1, 60000));
    r->Integer("GevDeviceMaximumRetryCount", FeatureOptions{.visibility = "Expert"},
               locked([this] { return m_retries; }), setting(&CameraCore::m_retries, 0, 100));
    r->Integer("GevDevicePort", ro, number(3956));
    r->Integer("GevDeviceMaximumPacketSize", ro, number(9000));
    r->Command("GevDeviceDiscoverMaximumPacketSize", FeatureOptions{.visibility = "Expert"},
               [device] { (void)device->DiscoverMaxPacketSize(); });
    // Returns the getter and setter for one address member. Values travel as int64_t, so the whole
    // unsigned 32-bit range stays positive: 0xFFFFFFFF is accepted, while -1 is refused instead of
    // wrapping round to that same address.
    auto ipSetting = [this, locked](uint32_t CameraCore::*field) {
        return std::pair{locked([this, field] { return int64_t{this->*field}; }), [this, field](int64_t v) {
                             if (v < 0 || v > 0xFFFFFFFF)
                                 Fail(GENICAM_ERR_OUT_OF_RANGE, "Not an IPv4 value.");
                             std::lock_guard lock(m_mutex);
                             this->*field = static_cast<uint32_t>(v);
                         }};
    };
    const FeatureOptions ipRw{.visibility = "Expert", .representation = "IPV4Address"};
    auto [ipGet, ipSet] = ipSetting(&CameraCore::m_forceIp);
    r->Integer("GevDeviceForceIPAddress", ipRw, ipGet, ipSet);
    auto [maskGet, maskSet] = ipSetting(&CameraCore::m_forceMask);
    r->Integer("GevDeviceForceSubnetMask", ipRw, maskGet, maskSet);
    auto [gwGet, gwSet] = ipSetting(&CameraCore::m_forceGateway);
    r->Integer("GevDeviceForceGateway", ipRw, gwGet, gwSet);
    // Copies the three addresses under one lock so that they belong together, then releases it, so
    // the call into the device runs without m_mutex held.
    r->Command("GevDeviceForceIP", FeatureOptions{.visibility = "Expert"}, [this] {
        uint32_t ipValue, mask, gateway;
        {
            std::lock_guard lock(m_mutex);
            ipValue = m_forceIp, mask = m_forceMask, gateway = m_forceGateway;
        }
        m_device->ForceIP(ipValue, mask, gateway);
    });
    // Applies the addresses the device already has; the values stored through the GevDeviceForce
    // settings above play no part.
    r->Command("GevDeviceAutoForceIP", FeatureOptions{.visibility = "Expert"}, [this] {
        const auto current = m_device->GetInfo();
        m_device->ForceIP(current.ipAddress, current.subnetMask, current.gateway);
    });
    m_tlDevice = std::make_unique<transport::HostNodeMap>(std::move(r), "Device " + info.id,
                                                          "Transport-layer device " + info.id);
}

// Takes no lock of its own, so that a caller already holding m_mutex, such as DeviceMap, can use
// it.
void CameraCore::CheckInitialized() const
{
    if (!m_initialized)
        Fail(CORVEX_ERR_NOT_INITIALIZED, "Camera is not initialized. Please run Init() first.");
}

// Opens the device, prepares its node map, hands the map to the streams and starts event delivery.
// m_initialized is set last, so an exception on the way leaves the camera uninitialized. A second
// call on an initialized camera does nothing, and m_mutex is held throughout, so two threads
// cannot both run the setup.
void CameraCore::Init()
{
    std::lock_guard lock(m_mutex);
    if (m_initialized)
        return;
    // Nothing here clears m_removed, so once MarkRemoved has been called this core cannot be
    // initialized again, even if the device reports a connection.
    if (m_removed || !m_device->IsConnected())
        Fail(CORVEX_ERR_NOT_AVAILABLE, "The camera has been removed.");
    m_device->Open();
    try
    {
        if (m_deviceMap)
        {
            // The map of an earlier Init, kept (withdrawn) since DeInit because its
            // nodes may still be held: it serves again, its values read afresh.
            GenApi::engine::Restore(*m_deviceMap);
        }
        else
        {
            // Map and port stay in locals until Connect has succeeded. A failure therefore leaves
            // m_deviceMap null, and the next Init builds a new map instead of restoring a
            // half-made one.
            auto map = std::make_shared<GenApi::NodeMap>(GenICam::gcstring("Device"));
            map->LoadXMLFromString(GenICam::gcstring(m_device->GetXml().c_str()));
            auto port = std::make_unique<transport::DevicePort>(m_device);
            if (!map->Connect(port.get()))
                Fail(CORVEX_ERR_ERROR, "The camera's description has no device port.");
            // Moving the unique_ptr does not move the port itself, so the raw pointer given to
            // Connect stays valid. Port and map are kept together from here on.
            m_port = std::move(port);
            m_deviceMap = std::move(map);
        }
    }
    catch (...)
    {
        // Balances the Open above: m_initialized is still false, so a later DeInit would return
        // early and never close the device.
        m_device->Close();
        throw;
    }
    // The streams hold the map weakly: after DeInit the chunk data of images still in flight goes nowhere.
    for (auto& stream : m_streams)
        stream->SetChunkMap(m_deviceMap);
    // The device now holds a plain pointer to this core, which DeInit takes back before the core
    // can go away.
    m_device->SetEventSink(this);
    m_initialized = true;
}

// Takes down what Init set up and returns quietly if the camera is not initialized. The order
// matters: the steps that still use the device map come before it is withdrawn, and the device is
// closed last. A call refused because of registered handlers changes nothing, so the camera keeps
// working and DeInit can be tried again.
void CameraCore::DeInit()
{
    {
        // Held for the test alone, because IsStreaming and EndAcquisition below take m_mutex
        // themselves.
        std::lock_guard lock(m_mutex);
        if (!m_initialized)
            return;
    }
    if (HasHandlers())
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "Unregister the camera's event handlers before DeInit().");
    // Has to happen while the map still answers, since EndAcquisition looks up and executes
    // AcquisitionStop through it.
    if (IsStreaming())
        EndAcquisition();
    // Called before the map is withdrawn, so that Camera can unbind its feature members from nodes
    // that still work, and without m_mutex held.
    if (onDeInit)
        onDeInit();
    // Detached before the lock is taken, because an event handler may call back into the camera
    // and need m_mutex.
    m_device->SetEventSink(nullptr);
    std::lock_guard lock(m_mutex);
    m_initialized = false;
    for (auto& stream : m_streams)
        stream->SetChunkMap({});
    // The map and its port stay with the camera: its user may still hold the
    // map or its nodes, which now refuse every operation instead of vanishing.
    GenApi::engine::Withdraw(*m_deviceMap, CORVEX_ERR_NOT_INITIALIZED,
                             "Camera is not initialized. Please run Init() first.");
    // The camera already counts as uninitialized here, so a failing Close does not undo the rest,
    // and a later Init opens the device afresh. An exception of another type than Exception still
    // reaches the caller.
    try
    {
        m_device->Close();
    }
    catch (const Exception&)
    {
        // Already gone.
    }
}

bool CameraCore::IsInitialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

// Either source is enough: the flag, which stays set once MarkRemoved has run, or the live
// connection state of the device.
bool CameraCore::IsRemoved() const
{
    std::lock_guard lock(m_mutex);
    return m_removed || !m_device->IsConnected();
}

// Sets the flag and nothing more. Streams keep running and the device stays open until
// EndAcquisition or DeInit is called.
void CameraCore::MarkRemoved()
{
    std::lock_guard lock(m_mutex);
    m_removed = true;
}

// The lock covers the check and the lookup, not later use of the map. The reference stays valid
// after DeInit, because the map is kept, but its nodes refuse operations until the next Init.
GenApi::INodeMap& CameraCore::DeviceMap() const
{
    std::lock_guard lock(m_mutex);
    CheckInitialized();
    return *m_deviceMap;
}

GenApi::INodeMap& CameraCore::TLStreamMap(uint64_t index) const
{
    return Stream(index).NodeMap();
}

// Does not ask for Init, so stream settings, user buffers and image handlers can be reached
// beforehand. On a device without streams even index 0 is refused here.
acquisition::StreamEngine& CameraCore::Stream(uint64_t index) const
{
    if (index >= m_streams.size())
        Fail(CORVEX_ERR_INVALID_INDEX, "Stream index " + std::to_string(index) + " is out of range.");
    return *m_streams[index];
}

namespace
{
// Gives null both when the node does not exist and when it has another interface type, since a
// dynamic_cast of a null pointer is null. One test in the caller covers both cases.
template <class I>
I* Feature(GenApi::INodeMap& map, const char* name)
{
    return dynamic_cast<I*>(map.GetNode(GenICam::gcstring(name)));
}
}  // namespace

// Starts the host side before the device, so that the stream engine is ready when the first frame
// arrives. If a later step throws, the stream is stopped and the parameters are unlocked before
// the exception goes on.
void CameraCore::BeginAcquisition()
{
    GenApi::INodeMap* map;
    {
        // Released before any node is touched, so device commands do not run under m_mutex. The
        // raw map pointer stays valid afterwards because DeInit keeps the map object.
        std::lock_guard lock(m_mutex);
        CheckInitialized();
        if (m_streaming)
            Fail(CORVEX_ERR_RESOURCE_IN_USE, "The camera is already streaming.");
        map = m_deviceMap.get();
    }
    // Looked up before anything has started, so that a camera without the command can be refused
    // with nothing to undo.
    auto* start = Feature<GenApi::ICommand>(*map, "AcquisitionStart");
    if (start == nullptr)
        Fail(CORVEX_ERR_NOT_AVAILABLE, "The camera has no AcquisitionStart command.");
    auto& stream = *m_streams.at(0);
    stream.Start(m_device->GetStream(0).GetPayloadSize());
    try
    {
        // TLParamsLocked is the standard GenICam feature that freezes settings affecting the image
        // layout, so the payload size just given to the stream stays right during the run. It is
        // optional: a camera without it, or one where it is not writable, starts all the same.
        if (auto* locked = Feature<GenApi::IInteger>(*map, "TLParamsLocked"); locked && GenApi::IsWritable(locked))
            locked->SetValue(1);
        start->Execute();
    }
    catch (...)
    {
        // Cleaned up on the spot, because m_streaming is still false and EndAcquisition would
        // refuse to do it.
        stream.Stop();
        if (auto* locked = Feature<GenApi::IInteger>(*map, "TLParamsLocked"); locked && GenApi::IsWritable(locked))
            locked->SetValue(0);
        throw;
    }
    {
        // Set only once the start command has gone through, so IsStreaming never reports a run
        // that failed to start.
        std::lock_guard lock(m_mutex);
        m_streaming = true;
    }
    Log(LOG_LEVEL_INFO, "Acquisition started on " + m_device->GetInfo().id);
}

void CameraCore::EndAcquisition()
{
    GenApi::INodeMap* map;
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming)
            Fail(CORVEX_ERR_NOT_AVAILABLE, "The camera is not streaming.");
        // Cleared under the same lock as the test, so of two threads stopping at once just one
        // goes on and the other gets the error. It also means that the camera no longer counts as
        // streaming if a later step fails.
        m_streaming = false;
        map = m_deviceMap.get();
    }
    // The host side first: a device may finish its stop only once frames in
    // delivery are through, and their handlers and chunk data need the device
    // map, which the stop command below holds.
    for (auto& stream : m_streams)
        stream->Stop();
    // A device that has gone away cannot be told to stop; the host side has stopped regardless.
    try
    {
        // A missing AcquisitionStop is tolerated, unlike a missing AcquisitionStart. The
        // parameters are unlocked after the stop command, mirroring BeginAcquisition, which locks
        // them before the start.
        if (auto* stop = Feature<GenApi::ICommand>(*map, "AcquisitionStop"))
            stop->Execute();
        if (auto* locked = Feature<GenApi::IInteger>(*map, "TLParamsLocked"); locked && GenApi::IsWritable(locked))
            locked->SetValue(0);
    }
    catch (const Exception& e)
    {
        // Logged and not thrown again, so that DeInit can carry on and close a camera that no
        // longer answers.
        Log(LOG_LEVEL_WARN, std::string("Stopping the device failed: ") + e.GetErrorMessage());
    }
    Log(LOG_LEVEL_INFO, "Acquisition stopped on " + m_device->GetInfo().id);
}

bool CameraCore::IsStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

BufferOwnership CameraCore::GetBufferOwnership() const
{
    std::lock_guard lock(m_mutex);
    return m_ownership;
}

void CameraCore::SetBufferOwnership(BufferOwnership mode)
{
    if (mode != BUFFER_OWNERSHIP_SYSTEM && mode != BUFFER_OWNERSHIP_USER)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "Unknown buffer ownership.");
    // Held until the end, so that the streams and m_ownership change together as seen by
    // GetBufferOwnership, which takes the same lock.
    std::lock_guard lock(m_mutex);
    if (m_streaming)
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "Buffer ownership cannot change while the camera streams.");
    for (auto& stream : m_streams)
        stream->SetUseUserBuffers(mode == BUFFER_OWNERSHIP_USER);
    m_ownership = mode;
}

// An empty eventName subscribes to every device event; OnDeviceEvent does the filtering.
// Registration needs an initialized camera, whereas image handlers can be added to a stream before
// Init.
void CameraCore::RegisterDeviceEventHandler(DeviceEventHandler& handler, const std::string& eventName)
{
    CheckInitialized();
    m_deviceHandlers->Add(handler, 0, eventName);
}

void CameraCore::RegisterImageListHandler(ImageListEventHandler& handler)
{
    // Image lists are the frames of the first stream, delivered beside its image events.
    Stream(0).ImageHandlers().Add(handler, 0);
}

void CameraCore::Unregister(EventHandler& handler)
{
    // One handler object may be registered in several places, so each registry is asked. The |=
    // below always evaluates its right side; a short-circuiting || would stop at the first hit and
    // leave the other registrations behind.
    bool removed = m_deviceHandlers->Remove(handler);
    for (auto& stream : m_streams)
        removed |= stream->ImageHandlers().Remove(handler);
    if (!removed)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "The event handler is not registered on this camera.");
}

// Decides whether DeInit may proceed. Image-list handlers are covered as well, since they sit in
// the first stream's registry.
bool CameraCore::HasHandlers() const
{
    if (m_deviceHandlers->Size() > 0)
        return true;
    return std::ranges::any_of(m_streams, [](const auto& s) { return s->ImageHandlers().Size() > 0; });
}

// Reached through the event sink that Init installs. A registration with a name receives just the
// events of exactly that name, one with an empty name receives all of them.
void CameraCore::OnDeviceEvent(const transport::DeviceEvent& event)
{
    m_deviceHandlers->ForEach([&](const HandlerRegistry::Registration& r) {
        if (!r.name.empty() && r.name != event.name)
            return;
        auto* handler = dynamic_cast<DeviceEventHandler*>(r.handler);
        if (handler == nullptr)
            return;
        // The event's data is stored in the handler before its callback runs, so that the handler
        // can query the event it is being called for.
        handler->SetEventType(CORVEX_EVENT_DEVICE);
        handler->SetEventPayload(event.payload);
        handler->SetDeviceEvent(GenICam::gcstring(event.name.c_str()), event.id);
        handler->OnDeviceEvent(GenICam::gcstring(event.name.c_str()));
    });
}

}  // namespace internal

// ---- CameraPtr ----

CameraPtr::CameraPtr(int value)
{
    // Exists so that a camera pointer can be initialised or compared with a literal 0; any other
    // number is a mistake and throws.
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A camera pointer can only be made from 0 (null).");
}

// Depending on the platform NULL is an int or a long constant; having both overloads keeps the
// conversion from being ambiguous.
CameraPtr::CameraPtr(long value)
{
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A camera pointer can only be made from 0 (null).");
}

// ---- CameraBase ----

CameraBase::CameraBase(std::shared_ptr<internal::CameraCore> core)
    : ICameraBase(&core->TLDeviceMap(), &core->TLStreamMap(0)), m_core(std::move(core))
{
}

CameraBase::~CameraBase() = default;

// The message is logged after each call that succeeds, including one on a camera that was already
// initialized.
void CameraBase::Init()
{
    m_core->Init();
    internal::Log(LOG_LEVEL_INFO, "Camera " + m_core->Device().GetInfo().id + " initialized");
}

void CameraBase::DeInit()
{
    m_core->DeInit();
}

bool CameraBase::IsInitialized()
{
    return m_core->IsInitialized();
}

// Answers whether the device is still there, not whether it is initialized: a present camera is
// valid before Init too.
bool CameraBase::IsValid()
{
    return !m_core->IsRemoved();
}

// Throws until Init has run, whereas the transport-layer device and stream maps below are
// available at any time.
GenApi::INodeMap& CameraBase::GetNodeMap() const
{
    return m_core->DeviceMap();
}

GenApi::INodeMap& CameraBase::GetTLDeviceNodeMap() const
{
    return m_core->TLDeviceMap();
}

GenApi::INodeMap& CameraBase::GetTLStreamNodeMap(uint64_t streamIndex) const
{
    return m_core->TLStreamMap(streamIndex);
}

// Removal is tested first, so a camera that is unplugged while initialized reports NA and not RW.
// A present camera is RO before Init and RW after it.
GenApi::EAccessMode CameraBase::GetAccessMode() const
{
    if (m_core->IsRemoved())
        return GenApi::NA;
    return m_core->IsInitialized() ? GenApi::RW : GenApi::RO;
}

// Goes straight to the device, past the node map, which is why the initialized state has to be
// checked here. WritePort works the same way.
void CameraBase::ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize)
{
    if (!m_core->IsInitialized())
        CORVEX_THROW(CORVEX_ERR_NOT_INITIALIZED, "Camera is not initialized. Please run Init() first.");
    m_core->Device().ReadPort(iAddress, pBuffer, iSize);
}

void CameraBase::WritePort(uint64_t iAddress, void* pBuffer, size_t iSize)
{
    if (!m_core->IsInitialized())
        CORVEX_THROW(CORVEX_ERR_NOT_INITIALIZED, "Camera is not initialized. Please run Init() first.");
    m_core->Device().WritePort(iAddress, pBuffer, iSize);
}

void CameraBase::BeginAcquisition()
{
    m_core->BeginAcquisition();
}

void CameraBase::EndAcquisition()
{
    m_core->EndAcquisition();
}

BufferOwnership CameraBase::GetBufferOwnership() const
{
    return m_core->GetBufferOwnership();
}

void CameraBase::SetBufferOwnership(const BufferOwnership mode)
{
    m_core->SetBufferOwnership(mode);
}

// User buffers belong to the first stream: the size getters and both SetUserBuffers overloads
// below also address Stream(0).
uint64_t CameraBase::GetUserBufferCount() const
{
    return m_core->Stream(0).GetUserBufferCount();
}

uint64_t CameraBase::GetUserBufferSize() const
{
    return m_core->Stream(0).GetUserBufferSize();
}

uint64_t CameraBase::GetUserBufferTotalSize() const
{
    return m_core->Stream(0).GetUserBufferTotalSize();
}

void CameraBase::SetUserBuffers(void** ppMemBuffers, uint64_t bufferCount, uint64_t bufferSize)
{
    if (ppMemBuffers == nullptr)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "No user buffer array given.");
    // Copies the pointers, not the memory behind them. The caller's array is no longer needed
    // after the call, but the buffers it names are.
    std::vector<void*> buffers(ppMemBuffers, ppMemBuffers + bufferCount);
    m_core->Stream(0).SetUserBuffers(std::move(buffers), static_cast<size_t>(bufferSize));
}

// Takes one contiguous block; the size passed on is that of the whole block, not that of a single
// image.
void CameraBase::SetUserBuffers(void* const pMemBuffers, uint64_t totalSize)
{
    m_core->Stream(0).SetUserBuffer(pMemBuffers, static_cast<size_t>(totalSize));
}

// IsInitialized releases m_mutex before the wait begins, so another thread can still use the
// camera, for instance to call EndAcquisition, while this one is blocked in the stream engine.
ImagePtr CameraBase::GetNextImage(uint64_t grabTimeout, uint64_t streamIndex)
{
    if (!m_core->IsInitialized())
        CORVEX_THROW(CORVEX_ERR_NOT_INITIALIZED, "Camera is not initialized. Please run Init() first.");
    return m_core->Stream(streamIndex).GetNextImage(grabTimeout);
}

// The check is passed on by address; the caller's object outlives the wait because this call does
// not return before it ends.
ImagePtr CameraBase::GetNextImage(uint64_t grabTimeout, uint64_t streamIndex, const WaitCheck& whileWaiting)
{
    if (!m_core->IsInitialized())
        CORVEX_THROW(CORVEX_ERR_NOT_INITIALIZED, "Camera is not initialized. Please run Init() first.");
    return m_core->Stream(streamIndex).GetNextImage(grabTimeout, &whileWaiting);
}

// Takes one image from each stream in index order, and every wait gets the full grabTimeout: with
// 3 streams and 1000 ms the call can last about 3 seconds. If one wait throws, the images
// collected so far are dropped along with the local list.
ImageList CameraBase::GetNextImageSync(uint64_t grabTimeout)
{
    ImageList list;
    for (size_t i = 0; i < m_core->NumStreams(); ++i)
        list.Add(GetNextImage(grabTimeout, i));
    return list;
}

ImageList CameraBase::GetNextImageSync(uint64_t grabTimeout, const WaitCheck& whileWaiting)
{
    ImageList list;
    for (size_t i = 0; i < m_core->NumStreams(); ++i)
        list.Add(GetNextImage(grabTimeout, i, whileWaiting));
    return list;
}

GenICam::gcstring CameraBase::GetUniqueID()
{
    return GenICam::gcstring(m_core->Device().GetInfo().id.c_str());
}

bool CameraBase::IsStreaming() const
{
    return m_core->IsStreaming();
}

GenICam::gcstring CameraBase::GetGuiXml() const
{
    // The device description doubles as the GUI description (its category tree).
    return GenICam::gcstring(m_core->Device().GetXml().c_str());
}

// The stream index picks the registry and is also stored with the registration.
void CameraBase::RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex)
{
    m_core->Stream(streamIndex).ImageHandlers().Add(evtHandlerToRegister, streamIndex);
}

void CameraBase::RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName)
{
    m_core->RegisterDeviceEventHandler(evtHandlerToRegister, eventName.c_str());
}

// The first matching type wins, so a handler that derives from several of them is registered as an
// image handler alone. Image handlers go to stream 0, and device handlers get an empty name, which
// means all events.
void CameraBase::RegisterEventHandler(EventHandler& evtHandlerToRegister)
{
    if (auto* image = dynamic_cast<ImageEventHandler*>(&evtHandlerToRegister))
        return RegisterEventHandler(*image, 0);
    if (auto* device = dynamic_cast<DeviceEventHandler*>(&evtHandlerToRegister))
        return m_core->RegisterDeviceEventHandler(*device, {});
    if (auto* list = dynamic_cast<ImageListEventHandler*>(&evtHandlerToRegister))
        return m_core->RegisterImageListHandler(*list);
    CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Cameras take image, image-list and device event handlers only.");
}

void CameraBase::UnregisterEventHandler(EventHandler& evtHandlerToUnregister)
{
    m_core->Unregister(evtHandlerToUnregister);
}

unsigned int CameraBase::GetNumImagesInUse()
{
    unsigned int total = 0;
    for (size_t i = 0; i < m_core->NumStreams(); ++i)
        total += m_core->Stream(i).GetNumImagesInUse();
    return total;
}

unsigned int CameraBase::GetNumDataStreams()
{
    return static_cast<unsigned int>(m_core->NumStreams());
}

unsigned int CameraBase::DiscoverMaxPacketSize()
{
    return m_core->Device().DiscoverMaxPacketSize();
}

void CameraBase::ForceIP()
{
    // Re-applies the device's own address (what an automatic force-IP settles on
    // for a device that is already on the right subnet).
    const auto info = m_core->Device().GetInfo();
    m_core->Device().ForceIP(info.ipAddress, info.subnetMask, info.gateway);
}

// ---- Camera ----

Camera::Camera(std::shared_ptr<internal::CameraCore> core) : CameraBase(std::move(core))
{
    // The core calls this from DeInit just before it withdraws the map, so the feature members let
    // go of their nodes first. Binding happens in Camera::Init.
    Core().onDeInit = [this] { m_features->Bind(nullptr); };
}

Camera::~Camera()
{
    // The callback captures this, while the core is shared and may live longer. Even when the core
    // dies with the camera, its destructor can run DeInit after m_features is gone, so the
    // callback must be cleared here.
    Core().onDeInit = nullptr;
}

namespace internal
{

// Returns an owner of unspecified type that keeps the camera referenced for as long as any copy of
// the pointer lives. All copies share one Hold, so memberHolds rises by one per call and not per
// copy. A null camera gives null.
std::shared_ptr<void> HoldForMembers(const BasePtr<Camera, ICameraBase>& camera)
{
    // Counted before the reference is taken and uncounted before it is
    // dropped, so that IsInUse may miss a hold for a moment but never
    // mistakes one for the program's reference.
    class Hold
    {
    public:
        explicit Hold(const BasePtr<Camera, ICameraBase>& camera) : m_core(camera->Core())
        {
            // The camera is assigned in the body and not in the initialiser list, so that the
            // count rises before the reference is taken. Relaxed ordering is enough for the count
            // itself, as no other data is published through it.
            m_core.memberHolds.fetch_add(1, std::memory_order_relaxed);
            m_camera = camera;
        }
        // A destructor's body runs before its members are destroyed, so the count falls before
        // m_camera gives up its reference.
        ~Hold() { m_core.memberHolds.fetch_sub(1, std::memory_order_relaxed); }
        // A copy would take a reference without counting it, and its destructor would then
        // subtract one too many.
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CameraCore& m_core;  // lives as long as the camera held
        BasePtr<Camera, ICameraBase> m_camera;
    };
    if (!camera)
        return nullptr;
    return std::make_shared<Hold>(camera);
}

}  // namespace internal

void Camera::Init()
{
    CameraBase::Init();
    // Comes after the base Init, because GetNodeMap throws until then. Each Init after a DeInit
    // has to bind again, since the onDeInit callback unbinds the features.
    m_features->Bind(&GetNodeMap());
}

// ---- CameraList ----

using Cameras = internal::PointerList<CameraPtr>;

CameraList::CameraList() = default;
CameraList::CameraList(const CameraList& other) = default;
CameraList& CameraList::operator=(const CameraList& other) = default;
CameraList::~CameraList() = default;

CameraPtr CameraList::operator[](unsigned int index)
{
    // The list's own element, even when a subclass overrides GetByIndex.
    return CameraList::GetByIndex(index);
}

unsigned int CameraList::GetSize() const
{
    return static_cast<unsigned int>(m_cameras.size());
}

CameraPtr CameraList::GetByIndex(unsigned int index) const
{
    return Cameras::At(m_cameras, index, "Camera list index out of range.", __func__);
}

namespace
{
std::string SerialOf(const CameraPtr& camera)
{
    // Read from the device's info each time, so a search by serial number calls GetInfo() for
    // every camera it visits; IdOf does the same for the ID.
    return camera->Core().Device().GetInfo().serialNumber;
}
std::string IdOf(const CameraPtr& camera)
{
    return camera->Core().Device().GetInfo().id;
}
}  // namespace

CameraPtr CameraList::GetBySerial(std::string serialNumber) const
{
    return Cameras::Find(m_cameras, [&](const CameraPtr& c) { return SerialOf(c) == serialNumber; });
}

CameraPtr CameraList::GetByDeviceID(std::string deviceID) const
{
    return Cameras::Find(m_cameras, [&](const CameraPtr& c) { return IdOf(c) == deviceID; });
}

void CameraList::Clear()
{
    m_cameras.clear();
}

void CameraList::RemoveBySerial(std::string serialNumber)
{
    // The count tells whether anything matched, so removing an unknown serial number is reported
    // as an error instead of passing silently. RemoveByDeviceID follows the same rule.
    const auto removed = Cameras::RemoveIf(m_cameras, [&](const CameraPtr& c) { return SerialOf(c) == serialNumber; });
    if (removed == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "No camera with serial number " + serialNumber + " in the list.");
}

void CameraList::RemoveByIndex(unsigned int index)
{
    Cameras::RemoveAt(m_cameras, index, "Camera list index out of range.", __func__);
}

void CameraList::RemoveByDeviceID(std::string deviceID)
{
    const auto removed = Cameras::RemoveIf(m_cameras, [&](const CameraPtr& c) { return IdOf(c) == deviceID; });
    if (removed == 0)
        Fail(CORVEX_ERR_INVALID_PARAMETER, "No camera with device ID " + deviceID + " in the list.");
}

void CameraList::Append(const CameraList& list)
{
    Cameras::AppendUnique(m_cameras, list.m_cameras);
}

void CameraList::Add(const CameraPtr& camera)
{
    Cameras::AddUnique(m_cameras, camera);
}

}  // namespace Corvex
