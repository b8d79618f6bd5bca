#pragma once

/*
 * The transport-layer seam: producer -> interfaces -> devices -> streams.
 *
 * Everything above this header (system, cameras, acquisition) talks to
 * devices only through these interfaces, so a real transport (GigE Vision,
 * USB3 Vision) plugs in by implementing them; the simulated producer is the
 * one built in. A device is a GenICam description, a register port, a set
 * of data streams and a source of device events.
 *
 * Streams fill buffers that the host owns: the acquisition engine hands the
 * producer free buffers through IStreamSink and takes filled ones back, and
 * decides what happens when none is free (the frame is then lost).
 */

#include "Corvex/CorvexDefs.h"
#include "Corvex/TransportLayerDefs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvex::transport
{

class RegisterMap;

// A host buffer lent to the producer.
struct StreamBuffer
{
    std::byte* data = nullptr;
    size_t size = 0;
    uint64_t id = 0;  // index in the stream's pool
};

// What the producer reports about a filled buffer.
struct FrameInfo
{
    uint64_t frameId = 0;
    uint64_t timestamp = 0;  // device time, nanoseconds
    size_t width = 0;
    size_t height = 0;
    size_t offsetX = 0;
    size_t offsetY = 0;
    size_t paddingX = 0;
    uint64_t pixelFormat = 0;  // PFNC code
    PixelFormatNamespaceID pixelFormatNamespace = CORVEX_PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    PayloadTypeInfoIDs payloadType = PAYLOAD_TYPE_IMAGE;
    size_t imageSize = 0;         // bytes of pixel data at the start of the buffer
    size_t validPayloadSize = 0;  // bytes written in all, chunk data included
    ImageStatus status = IMAGE_NO_ERROR;
    uint64_t chunkLayoutId = 0;
};

// Implemented by the host side of a stream.
class IStreamSink
{
public:
    virtual ~IStreamSink() = default;
    // A free buffer of at least minimumSize bytes, or null when none is free
    // (the frame is then lost). Never blocks.
    virtual StreamBuffer* AcquireBuffer(size_t minimumSize) = 0;
    // As AcquireBuffer, but never a buffer that holds a frame the application
    // has not taken yet. Producers that keep many buffers ahead of the device
    // take these first, so that the overwriting buffer-handling modes reuse a
    // waiting frame only when the device would otherwise have no buffer.
    // A sink that does not tell the two apart hands out none this way.
    virtual StreamBuffer* AcquireFreeBuffer(size_t minimumSize)
    {
        (void)minimumSize;
        return nullptr;
    }
    // Hands a buffer obtained from AcquireBuffer back, filled.
    virtual void Deliver(StreamBuffer& buffer, const FrameInfo& info) = 0;
    // A frame the device produced but could not place in a buffer.
    virtual void FrameLost() = 0;
    // The stream can deliver no more frames (the device is gone): waiting for
    // an image then fails with reason instead of timing out.
    virtual void Failed(const std::string& reason) { (void)reason; }
};

// Packet counters of a stream whose transport splits frames into packets,
// since the stream was last started.
struct PacketStatistics
{
    uint64_t receivedPackets = 0;
    uint64_t missingPackets = 0;  // never received, resends included
    uint64_t errorPackets = 0;    // received but unusable
    uint64_t resendRequests = 0;  // packets asked for again
    uint64_t resentPackets = 0;   // packets that came again when asked
};

class IDataStream
{
public:
    virtual ~IDataStream() = default;
    virtual std::string GetId() const = 0;
    virtual StreamTypeEnum GetType() const = 0;
    // Bytes a buffer needs for one frame with the device's current settings.
    virtual size_t GetPayloadSize() const = 0;
    // Frames go to sink from now on.
    virtual void Start(IStreamSink& sink) = 0;
    // Once Stop returns, the sink is no longer called (except by a call already
    // running on the calling thread itself, when Stop is called from inside it).
    virtual void Stop() = 0;
    // The packet counters of the current or last run; nullopt where frames
    // arrive whole (no packets).
    virtual std::optional<PacketStatistics> GetPacketStatistics() const { return std::nullopt; }
};

// A named event of the device with its data.
struct DeviceEvent
{
    uint64_t id = 0;
    std::string name;  // feature name, e.g. "EventExposureEnd"
    uint64_t timestamp = 0;
    std::vector<std::byte> payload;
};

class IDeviceEventSink
{
public:
    virtual ~IDeviceEventSink() = default;
    virtual void OnDeviceEvent(const DeviceEvent& event) = 0;
};

struct DeviceInfo
{
    std::string id;            // unique within the producer
    std::string serialNumber;  // decimal digits
    std::string vendorName;
    std::string modelName;
    std::string version;
    std::string firmwareVersion;
    std::string userId;
    std::string displayName;
    std::string driverVersion;
    DeviceTypeEnum type = DeviceType_Custom;
    DeviceCurrentSpeedEnum speed = DeviceCurrentSpeed_UnknownSpeed;
    uint64_t linkSpeed = 0;  // bytes per second
    uint32_t ipAddress = 0;
    uint32_t subnetMask = 0;
    uint32_t gateway = 0;
    uint64_t macAddress = 0;
};

class IDevice
{
public:
    virtual ~IDevice() = default;
    virtual DeviceInfo GetInfo() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // False once the device is gone (unplugged); every other call then fails.
    virtual bool IsConnected() const = 0;
    virtual void ReadPort(uint64_t address, void* buffer, size_t length) = 0;
    virtual void WritePort(uint64_t address, const void* buffer, size_t length) = 0;
    virtual std::string GetXml() const = 0;
    virtual uint32_t GetNumStreams() const = 0;
    virtual IDataStream& GetStream(uint32_t index) = 0;
    // Events go to sink (null: nowhere). Same calling rule as IDataStream::Stop.
    virtual void SetEventSink(IDeviceEventSink* sink) = 0;
    // A broadcast action; true when the device acknowledged it (keys matched).
    virtual bool Action(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask, uint64_t actionTime) = 0;
    // Largest packet the link carries (bytes); 0 for transports without packets.
    virtual uint32_t DiscoverMaxPacketSize() = 0;
    virtual void ForceIP(uint32_t ipAddress, uint32_t subnetMask, uint32_t gateway) = 0;
};

// A change of the device or interface set, as reported by a producer.
struct TopologyChange
{
    enum Kind
    {
        DeviceArrived,
        DeviceRemoved,
        InterfaceArrived,
        InterfaceRemoved
    } kind;
    std::string interfaceId;
    std::string deviceId;
    std::string serialNumber;
};
using TopologyListener = std::function<void(const TopologyChange&)>;

// The host side of an interface, as its transport-layer node map shows it.
// The defaults describe the simulated interface, which has no adapter.
struct HostAdapterInfo
{
    std::string name = "virtual";
    std::string vendor = "Corvex";
    uint64_t macAddress = 0;
    uint32_t ipAddress = 0xA9FE0001;  // 169.254.0.1
    uint32_t subnetMask = 0xFFFF0000;
    uint32_t gateway = 0;
    int64_t linkSpeedMbps = 80000;
    int64_t mtu = 9000;
};

class ITLInterface
{
public:
    virtual ~ITLInterface() = default;
    virtual std::string GetId() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual InterfaceTypeEnum GetType() const = 0;
    // The devices found at the last update.
    virtual std::vector<std::shared_ptr<IDevice>> GetDevices() const = 0;
    // Looks for devices again; true when the set changed.
    virtual bool UpdateDevices() = 0;
    // Adds the interface's vendor features (e.g. simulation controls) to its
    // node map; returns their names for the map's root category.
    virtual std::vector<std::string> AddVendorFeatures(RegisterMap& map) = 0;
    virtual HostAdapterInfo GetHostAdapter() const { return {}; }
};

class IProducer
{
public:
    virtual ~IProducer() = default;
    virtual std::string GetId() const = 0;
    virtual std::string GetVendorName() const = 0;
    virtual std::string GetModelName() const = 0;
    virtual std::string GetVersion() const = 0;
    virtual std::string GetFileName() const = 0;
    virtual std::string GetPath() const = 0;
    virtual TLTypeEnum GetType() const = 0;
    virtual std::vector<std::shared_ptr<ITLInterface>> GetInterfaces() const = 0;
    // Looks for interfaces again; true when the set changed.
    virtual bool UpdateInterfaces() = 0;
    // Device and interface arrival and removal are reported here, on any thread.
    virtual void SetTopologyListener(TopologyListener listener) = 0;
    // As ITLInterface::AddVendorFeatures, for the system's node map.
    virtual std::vector<std::string> AddVendorFeatures(RegisterMap& map) = 0;
};

}  // namespace Corvex::transport
