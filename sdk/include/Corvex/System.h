#pragma once

/*
 * The system: the process-wide root of the SDK. System::GetInstance hands
 * out counted references to the one instance; ReleaseInstance gives the
 * SDK's own reference up, and is refused while interfaces or cameras are
 * still referenced by the program. Once every SystemPtr is gone, the next
 * GetInstance builds a new system.
 */

#include "Corvex/BasePtr.h"
#include "Corvex/CameraList.h"
#include "Corvex/EventHandler.h"
#include "Corvex/GenICam/GCTypes.h"
#include "Corvex/Interface.h"
#include "Corvex/TransportLayer.h"

#include <memory>

namespace Corvex
{

class ISystem;
class SystemPtr;

namespace internal
{
class SystemCore;
}

class ISystem
{
public:
    virtual ~ISystem() = default;
    virtual void ReleaseInstance() = 0;
    virtual InterfaceList GetInterfaces(bool updateInterface = true) = 0;
    virtual void UpdateInterfaceList() = 0;
    virtual CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) = 0;
    // True when the camera list changed since the previous update.
    virtual bool UpdateCameras(bool updateInterfaces = true) = 0;
    // Interface arrival / removal handlers (SystemEventHandler and the two single ones).
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Device arrival / removal handlers on every interface (now and later).
    virtual void RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface = true) = 0;
    virtual void UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual void RegisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    virtual void UnregisterAllLoggingEventHandlers() = 0;
    virtual void UnregisterLoggingEventHandler(LoggingEventHandler& handler) = 0;
    virtual void SetLoggingEventPriorityLevel(CorvexLogLevel level) = 0;
    virtual CorvexLogLevel GetLoggingEventPriorityLevel() = 0;
    virtual bool IsInUse() = 0;
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = nullptr,
                                   ActionCommandResult results[] = nullptr) = 0;
    virtual LibraryVersion GetLibraryVersion() = 0;
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;

    TransportLayerSystem TLSystem;

protected:
    explicit ISystem(GenApi::INodeMap* tlSystem) : TLSystem(tlSystem) {}
};

class System : public ISystem
{
public:
    static SystemPtr GetInstance();

    ~System() override;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void ReleaseInstance() override;
    InterfaceList GetInterfaces(bool updateInterface = true) override;
    void UpdateInterfaceList() override;
    CameraList GetCameras(bool updateInterfaces = true, bool updateCameras = true) override;
    bool UpdateCameras(bool updateInterfaces = true) override;
    void RegisterEventHandler(EventHandler& evtHandlerToRegister) override;
    void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) override;
    void RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface = true) override;
    void UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister) override;
    void RegisterLoggingEventHandler(LoggingEventHandler& handler) override;
    void UnregisterAllLoggingEventHandlers() override;
    void UnregisterLoggingEventHandler(LoggingEventHandler& handler) override;
    void SetLoggingEventPriorityLevel(CorvexLogLevel level) override;
    CorvexLogLevel GetLoggingEventPriorityLevel() override;
    bool IsInUse() override;
    void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                           unsigned long long actionTime = 0, unsigned int* pResultSize = nullptr,
                           ActionCommandResult results[] = nullptr) override;
    LibraryVersion GetLibraryVersion() override;
    GenApi::INodeMap& GetTLNodeMap() const override;

    internal::SystemCore& Core() const { return *m_core; }

private:
    explicit System(std::shared_ptr<internal::SystemCore> core);
    std::shared_ptr<internal::SystemCore> m_core;
};

class SystemPtr : public BasePtr<ISystem>
{
public:
    SystemPtr() noexcept = default;
    // Only 0 is accepted: it gives an empty pointer.
    SystemPtr(int value);
    SystemPtr(long value);
    SystemPtr(std::nullptr_t) noexcept {}
    SystemPtr(const SystemPtr&) noexcept = default;
    SystemPtr(const BasePtr<ISystem>& other) noexcept : BasePtr<ISystem>(other) {}
    SystemPtr& operator=(const SystemPtr&) noexcept = default;
    ~SystemPtr() override = default;
};

}  // namespace Corvex
