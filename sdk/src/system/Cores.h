#pragma once

// The inside of cameras, interfaces and the system.

#include "Corvex/Camera.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/Interface.h"
#include "acquisition/StreamEngine.h"
#include "events/HandlerRegistry.h"
#include "transport/HostNodeMap.h"
#include "transport/Transport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Corvex::internal
{

// Adds an enumeration feature whose entries are the members of a
// transport-layer enumeration type (values 0, 1, ...).
void AddTLEnumeration(transport::RegisterMap& map, const std::string& name, const std::string& enumTypeName,
                      const transport::FeatureOptions& options, transport::RegisterMap::IntGet get,
                      transport::RegisterMap::IntSet set = {});

// Sends a message to the logging handlers of the current system, if any.
void Log(CorvexLogLevel level, const std::string& message);

// Runs event deliveries on one SDK thread, in order, without any lock held.
class EventDispatcher
{
public:
    EventDispatcher();
    ~EventDispatcher();
    void Post(std::function<void()> task);
    // Waits until everything posted so far has run (not from the dispatcher thread).
    void Drain();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    bool m_busy = false;
    std::thread m_thread;
};

class CameraCore final : public transport::IDeviceEventSink
{
public:
    explicit CameraCore(std::shared_ptr<transport::IDevice> device);
    ~CameraCore() override;

    void Init();
    void DeInit();
    bool IsInitialized() const;
    bool IsRemoved() const;
    void MarkRemoved();
    GenApi::INodeMap& DeviceMap() const;
    GenApi::INodeMap& TLDeviceMap() const { return m_tlDevice->Map(); }
    GenApi::INodeMap& TLStreamMap(uint64_t index) const;
    acquisition::StreamEngine& Stream(uint64_t index) const;
    size_t NumStreams() const { return m_streams.size(); }
    transport::IDevice& Device() const { return *m_device; }

    void BeginAcquisition();
    void EndAcquisition();
    bool IsStreaming() const;
    BufferOwnership GetBufferOwnership() const;
    void SetBufferOwnership(BufferOwnership mode);

    void RegisterDeviceEventHandler(DeviceEventHandler& handler, const std::string& eventName);
    void RegisterImageListHandler(ImageListEventHandler& handler);
    void Unregister(EventHandler& handler);
    bool HasHandlers() const;

    // Called by Camera so DeInit can unbind its members before the map goes.
    std::function<void()> onDeInit;
    // References to the camera taken by HoldForMembers: not the program's own.
    std::atomic<long> memberHolds{0};

    // IDeviceEventSink
    void OnDeviceEvent(const transport::DeviceEvent& event) override;

private:
    void BuildTLDeviceMap();
    void CheckInitialized() const;

    std::shared_ptr<transport::IDevice> m_device;
    std::unique_ptr<transport::HostNodeMap> m_tlDevice;
    std::vector<std::shared_ptr<acquisition::StreamEngine>> m_streams;
    std::shared_ptr<HandlerRegistry> m_deviceHandlers;

    mutable std::mutex m_mutex;
    std::unique_ptr<transport::DevicePort> m_port;
    std::shared_ptr<GenApi::NodeMap> m_deviceMap;  // the streams hold it weakly, to show chunk data
    bool m_initialized = false;
    bool m_streaming = false;
    bool m_removed = false;
    BufferOwnership m_ownership = BUFFER_OWNERSHIP_SYSTEM;
    // Settings of the transport-layer device map.
    uint32_t m_forceIp = 0, m_forceMask = 0, m_forceGateway = 0;
    int64_t m_rwTimeout = 1000, m_retries = 3;
    bool m_multicastMonitor = false;
};

}  // namespace Corvex::internal
