#pragma once

/*
 * Event handlers: the program derives from one of the ten concrete handler
 * classes, overrides the callback and registers the object on the system, an
 * interface or a camera. Callbacks run on SDK threads, never while the SDK
 * holds a lock the handler could need (so a handler may call back into the
 * SDK, even unregister itself). A handler destroyed while registered detaches
 * itself first, waiting for a callback of it that runs on another thread.
 */

#include "Corvex/BasePtr.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/GenICam/GCString.h"
#include "Corvex/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex
{

class ImageList;

namespace internal
{
class HandlerRegistry;
}
namespace acquisition
{
class StreamEngine;
}

class EventHandler
{
public:
    virtual ~EventHandler();

    EventType GetEventType() const;
    void SetEventType(EventType eventType);
    // The payload of the event being delivered (meaningful inside a callback).
    size_t GetEventPayloadDataSize() const;
    const void* GetEventPayloadData() const;

    // For the SDK: sets the payload before a callback.
    void SetEventPayload(std::vector<std::byte> payload);

    // Unregisters the handler everywhere, waiting for calls in progress on
    // other threads. The destructor does it too, but only after a derived
    // class's part is gone: a subclass that may be destroyed while registered
    // calls this first in its own destructor.
    void DetachFromRegistries() noexcept;

protected:
    EventHandler();
    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

private:
    friend class internal::HandlerRegistry;

    EventType m_eventType = CORVEX_EVENT_UNKNOWN;
    std::vector<std::byte> m_payload;
    mutable std::mutex m_linkMutex;
    std::vector<std::weak_ptr<internal::HandlerRegistry>> m_registries;
};

// ---- Interfaces ----

class IDeviceArrivalEventHandler : public virtual EventHandler
{
public:
    virtual void OnDeviceArrival(uint64_t serialNumber) = 0;
};

class IDeviceRemovalEventHandler : public virtual EventHandler
{
public:
    virtual void OnDeviceRemoval(uint64_t serialNumber) = 0;
};

class IInterfaceEventHandler : public IDeviceArrivalEventHandler, public IDeviceRemovalEventHandler
{
};

class IInterfaceArrivalEventHandler : public virtual EventHandler
{
public:
    virtual void OnInterfaceArrival(std::string interfaceID) = 0;
};

class IInterfaceRemovalEventHandler : public virtual EventHandler
{
public:
    virtual void OnInterfaceRemoval(std::string interfaceID) = 0;
};

class ISystemEventHandler : public IInterfaceArrivalEventHandler, public IInterfaceRemovalEventHandler
{
};

class IDeviceEventHandler : public virtual EventHandler
{
public:
    virtual void OnDeviceEvent(GenICam::gcstring eventName) = 0;
    virtual GenICam::gcstring GetDeviceEventName() = 0;
    virtual uint64_t GetDeviceEventId() = 0;
};

class IImageEventHandler : public virtual EventHandler
{
protected:
    // The SDK delivers images to the protected callback.
    friend class acquisition::StreamEngine;
    virtual void OnImageEvent(ImagePtr image) = 0;
};

class IImageListEventHandler : public virtual EventHandler
{
protected:
    friend class acquisition::StreamEngine;
    virtual void OnImageListEvent(ImageList imageList) = 0;
};

/*
 * One log message, as delivered to logging handlers.
 */
class LoggingEventData
{
public:
    LoggingEventData(std::string category, int priority, std::string priorityName, std::string timestamp,
                     std::string ndc, std::string threadName, std::string message);
    virtual ~LoggingEventData() = default;

    const char* GetCategoryName();
    int GetPriority();
    const char* GetPriorityName();
    const char* GetTimestamp();
    const char* GetNDC();
    const char* GetThreadName();
    const char* GetLogMessage();

private:
    std::string m_category;
    int m_priority;
    std::string m_priorityName;
    std::string m_timestamp;
    std::string m_ndc;
    std::string m_threadName;
    std::string m_message;
};

class LoggingEventDataPtr : public BasePtr<LoggingEventData>
{
public:
    LoggingEventDataPtr() noexcept = default;
    LoggingEventDataPtr(int value);
    LoggingEventDataPtr(long value);
    LoggingEventDataPtr(std::nullptr_t) noexcept {}
    LoggingEventDataPtr(const LoggingEventDataPtr&) noexcept = default;
    LoggingEventDataPtr(const BasePtr<LoggingEventData>& other) noexcept : BasePtr<LoggingEventData>(other) {}
    LoggingEventDataPtr& operator=(const LoggingEventDataPtr&) noexcept = default;
    ~LoggingEventDataPtr() override = default;
};

class ILoggingEventHandler : public virtual EventHandler
{
public:
    virtual void OnLogEvent(LoggingEventDataPtr eventPtr) = 0;
};

// ---- The ten concrete handler classes ----

class DeviceArrivalEventHandler : public IDeviceArrivalEventHandler
{
public:
    DeviceArrivalEventHandler();
    void OnDeviceArrival(uint64_t serialNumber) override = 0;
};

class DeviceRemovalEventHandler : public IDeviceRemovalEventHandler
{
public:
    DeviceRemovalEventHandler();
    void OnDeviceRemoval(uint64_t serialNumber) override = 0;
};

class InterfaceEventHandler : public IInterfaceEventHandler
{
public:
    InterfaceEventHandler();
    void OnDeviceArrival(uint64_t serialNumber) override = 0;
    void OnDeviceRemoval(uint64_t serialNumber) override = 0;
};

class InterfaceArrivalEventHandler : public IInterfaceArrivalEventHandler
{
public:
    InterfaceArrivalEventHandler();
    void OnInterfaceArrival(std::string interfaceID) override = 0;
};

class InterfaceRemovalEventHandler : public IInterfaceRemovalEventHandler
{
public:
    InterfaceRemovalEventHandler();
    void OnInterfaceRemoval(std::string interfaceID) override = 0;
};

class SystemEventHandler : public ISystemEventHandler
{
public:
    SystemEventHandler();
    void OnInterfaceArrival(std::string interfaceID) override = 0;
    void OnInterfaceRemoval(std::string interfaceID) override = 0;
};

class DeviceEventHandler : public IDeviceEventHandler
{
public:
    DeviceEventHandler();
    void OnDeviceEvent(GenICam::gcstring eventName) override = 0;
    // Name and ID of the event being delivered.
    GenICam::gcstring GetDeviceEventName() override;
    uint64_t GetDeviceEventId() override;

    // For the SDK: the event about to be delivered.
    void SetDeviceEvent(GenICam::gcstring name, uint64_t id);

private:
    GenICam::gcstring m_eventName;
    uint64_t m_eventId = 0;
};

class ImageEventHandler : public IImageEventHandler
{
public:
    ImageEventHandler();

protected:
    void OnImageEvent(ImagePtr image) override = 0;
};

class ImageListEventHandler : public IImageListEventHandler
{
public:
    ImageListEventHandler();

protected:
    void OnImageListEvent(ImageList imageList) override = 0;
};

class LoggingEventHandler : public ILoggingEventHandler
{
public:
    LoggingEventHandler();
    void OnLogEvent(LoggingEventDataPtr eventPtr) override = 0;
};

// ---- Device-event data records ----

struct DeviceEventExposureEndData
{
    uint64_t frameID = 0;
};

struct DeviceEventInferenceData
{
    uint32_t result = 0;
    float confidence = 0.0f;
    uint64_t frameID = 0;
};

}  // namespace Corvex
