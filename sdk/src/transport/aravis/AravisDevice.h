#pragma once

// A GigE Vision or USB3 Vision device and its stream, through libaravis.

#include "transport/Transport.h"

#include <arv.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Corvex::transport::aravis
{

// One strong reference to a GObject.
template <class T>
class GRef
{
public:
    GRef() = default;
    explicit GRef(T* adopted) : m_object(adopted) {}
    static GRef Share(T* object)
    {
        if (object != nullptr)
            g_object_ref(object);
        return GRef(object);
    }
    GRef(const GRef& other) : m_object(other.m_object)
    {
        if (m_object != nullptr)
            g_object_ref(m_object);
    }
    GRef(GRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GRef& operator=(GRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef()
    {
        if (m_object != nullptr)
            g_object_unref(m_object);
    }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Owns the GError an Aravis call may set.
class GErrorHolder
{
public:
    GErrorHolder() = default;
    GErrorHolder(const GErrorHolder&) = delete;
    GErrorHolder& operator=(const GErrorHolder&) = delete;
    ~GErrorHolder()
    {
        if (m_error != nullptr)
            g_error_free(m_error);
    }
    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    std::string Message() const { return m_error != nullptr ? m_error->message : "unknown error"; }
    // The SDK's error code for what Aravis reported.
    Error Code() const;

private:
    GError* m_error = nullptr;
};

// Reports device arrival and removal to whoever listens to the producer.
class TopologyNotifier
{
public:
    void Set(TopologyListener listener);
    void Notify(const TopologyChange& change);

private:
    std::mutex m_mutex;
    TopologyListener m_listener;
};

class AravisDevice;

class AravisStream final : public IDataStream
{
public:
    explicit AravisStream(AravisDevice& device) : m_device(device) {}
    ~AravisStream() override;

    std::string GetId() const override;
    StreamTypeEnum GetType() const override;
    size_t GetPayloadSize() const override;
    void Start(IStreamSink& sink) override;
    void Stop() override;
    std::optional<PacketStatistics> GetPacketStatistics() const override;

    // The device has gone: waiters for frames are told why.
    void DeviceLost(const std::string& reason);

private:
    struct Run;
    static void Loop(std::shared_ptr<Run> run);

    AravisDevice& m_device;
    mutable std::mutex m_mutex;
    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    std::optional<PacketStatistics> m_lastStatistics;  // of the last run, once stopped
};

class AravisDevice final : public IDevice, public std::enable_shared_from_this<AravisDevice>
{
public:
    // aravisLock serialises discovery and opening on Aravis's interface objects.
    AravisDevice(ArvInterface* arvInterface, std::shared_ptr<std::mutex> aravisLock, std::string interfaceId,
                 DeviceInfo info, std::shared_ptr<TopologyNotifier> notifier);
    ~AravisDevice() override;

    DeviceInfo GetInfo() const override;
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    bool IsConnected() const override;
    void ReadPort(uint64_t address, void* buffer, size_t length) override;
    void WritePort(uint64_t address, const void* buffer, size_t length) override;
    std::string GetXml() const override;
    uint32_t GetNumStreams() const override { return 1; }
    IDataStream& GetStream(uint32_t index) override;
    void SetEventSink(IDeviceEventSink* sink) override;
    bool Action(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime) override;
    uint32_t DiscoverMaxPacketSize() override;
    void ForceIP(uint32_t ipAddress, uint32_t subnetMask, uint32_t gateway) override;

    // The open Aravis device; fails naming the device when it is not open.
    GRef<ArvDevice> Handle(const char* action) const;
    // "camera <id> (serial <serial>)", for messages.
    std::string Name() const;
    bool IsUsb() const { return m_usb; }
    // Newer discovery data (addresses may have changed).
    void Refresh(const DeviceInfo& info);
    // Marks the device gone; reports the removal once.
    void Disconnect(const std::string& reason);

private:
    static void OnControlLost(ArvDevice* device, gpointer self);
    [[noreturn]] void FailPortAccess(const char* action, uint64_t address, size_t length,
                                     const GErrorHolder& error) const;
    std::string ReadXmlThroughPort() const;

    ArvInterface* const m_interface;  // Aravis's own, lives as long as the library
    const std::shared_ptr<std::mutex> m_aravisLock;
    const std::string m_interfaceId;
    const bool m_usb;
    const std::string m_name;
    std::shared_ptr<TopologyNotifier> m_notifier;
    AravisStream m_stream{*this};

    mutable std::mutex m_mutex;
    DeviceInfo m_info;
    GRef<ArvDevice> m_device;
    gulong m_controlLostHandler = 0;
    mutable std::string m_xml;  // read once per opening
    std::atomic<bool> m_connected{true};
    bool m_removalReported = false;
};

}  // namespace Corvex::transport::aravis
