/*
 * Sets the event type of each handler kind in its constructor and holds the payload, the device
 * event's name and id, and the log record that a callback can ask for. The base also keeps weak
 * links to the registries a handler is in: HandlerRegistry::Add puts them there, and the
 * destructor follows them to take the handler out of those still alive. Log texts are moved into
 * the data object, so its getters return pointers into that object.
 */
#include "Corvex/EventHandler.h"

#include "Corvex/ImageList.h"
#include "events/HandlerRegistry.h"

namespace Corvex
{

EventHandler::EventHandler() = default;

EventHandler::~EventHandler()
{
    DetachFromRegistries();
}

// Works on a copy of the links because HandlerRegistry::Remove locks m_linkMutex itself to delete
// its link; holding the mutex across the loop would deadlock. Remove may also wait here for a
// callback running on another thread.
void EventHandler::DetachFromRegistries() noexcept
{
    std::vector<std::weak_ptr<internal::HandlerRegistry>> registries;
    {
        std::lock_guard lock(m_linkMutex);
        registries = m_registries;
    }
    for (auto& weak : registries)
        if (auto registry = weak.lock())
            registry->Remove(*this);
}

EventType EventHandler::GetEventType() const
{
    return m_eventType;
}

void EventHandler::SetEventType(EventType eventType)
{
    m_eventType = eventType;
}

size_t EventHandler::GetEventPayloadDataSize() const
{
    return m_payload.size();
}

const void* EventHandler::GetEventPayloadData() const
{
    // An empty payload gives null, whatever data() of an empty vector would return. The pointer
    // lasts until the next SetEventPayload or the end of the handler.
    return m_payload.empty() ? nullptr : m_payload.data();
}

void EventHandler::SetEventPayload(std::vector<std::byte> payload)
{
    m_payload = std::move(payload);
}

DeviceArrivalEventHandler::DeviceArrivalEventHandler()
{
    SetEventType(CORVEX_EVENT_ARRIVAL_REMOVAL);
}

DeviceRemovalEventHandler::DeviceRemovalEventHandler()
{
    SetEventType(CORVEX_EVENT_ARRIVAL_REMOVAL);
}

InterfaceEventHandler::InterfaceEventHandler()
{
    // The same type as the device arrival and removal handlers; the interface arrival and removal
    // handlers below use a different one.
    SetEventType(CORVEX_EVENT_ARRIVAL_REMOVAL);
}

InterfaceArrivalEventHandler::InterfaceArrivalEventHandler()
{
    SetEventType(CORVEX_EVENT_INTERFACE_ARRIVAL_REMOVAL);
}

InterfaceRemovalEventHandler::InterfaceRemovalEventHandler()
{
    SetEventType(CORVEX_EVENT_INTERFACE_ARRIVAL_REMOVAL);
}

SystemEventHandler::SystemEventHandler()
{
    SetEventType(CORVEX_EVENT_INTERFACE_ARRIVAL_REMOVAL);
}

DeviceEventHandler::DeviceEventHandler()
{
    SetEventType(CORVEX_EVENT_DEVICE);
}

GenICam::gcstring DeviceEventHandler::GetDeviceEventName()
{
    return m_eventName;
}

uint64_t DeviceEventHandler::GetDeviceEventId()
{
    return m_eventId;
}

void DeviceEventHandler::SetDeviceEvent(GenICam::gcstring name, uint64_t id)
{
    m_eventName = std::move(name);
    m_eventId = id;
}

ImageEventHandler::ImageEventHandler()
{
    SetEventType(CORVEX_EVENT_NEW_BUFFER);
}

ImageListEventHandler::ImageListEventHandler()
{
    SetEventType(CORVEX_EVENT_NEW_BUFFER_LIST);
}

LoggingEventHandler::LoggingEventHandler()
{
    SetEventType(CORVEX_EVENT_LOGGING_EVENT);
}

LoggingEventData::LoggingEventData(std::string category, int priority, std::string priorityName, std::string timestamp,
                                   std::string ndc, std::string threadName, std::string message)
    : m_category(std::move(category)), m_priority(priority), m_priorityName(std::move(priorityName)),
      m_timestamp(std::move(timestamp)), m_ndc(std::move(ndc)), m_threadName(std::move(threadName)),
      m_message(std::move(message))
{
}

const char* LoggingEventData::GetCategoryName()
{
    // Valid only while this object lives, like the other texts below.
    return m_category.c_str();
}
int LoggingEventData::GetPriority()
{
    return m_priority;
}
const char* LoggingEventData::GetPriorityName()
{
    return m_priorityName.c_str();
}
const char* LoggingEventData::GetTimestamp()
{
    return m_timestamp.c_str();
}
const char* LoggingEventData::GetNDC()
{
    return m_ndc.c_str();
}
const char* LoggingEventData::GetThreadName()
{
    return m_threadName.c_str();
}
const char* LoggingEventData::GetLogMessage()
{
    return m_message.c_str();
}

LoggingEventDataPtr::LoggingEventDataPtr(int value)
{
    // Lets a literal 0 stand for null; other integers are refused rather than taken for an
    // address.
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A pointer can only be made from 0 (null).");
}

LoggingEventDataPtr::LoggingEventDataPtr(long value)
{
    if (value != 0)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A pointer can only be made from 0 (null).");
}

}  // namespace Corvex
