#include "transport/aravis/AravisDevice.h"

#include "Internal.h"

#include <libxml/parser.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Corvex::transport::aravis
{

using internal::Fail;

namespace
{

// Aravis's stream holds every free host buffer, and at least this many while
// the application leaves frames waiting in an overwriting buffer-handling mode:
// enough to ride out a busy host, few enough to keep most of the pool for the
// application. (With a fixed four, scheduling delays on a loaded host cost frames.)
constexpr size_t kMinimumQueuedBuffers = 4;
// How often the stream thread looks for freed buffers and a lost device.
constexpr guint64 kPollMicroseconds = 5000;
// Aravis waits this long for the answer to a GigE Vision register access and
// tries this often, fixed in the library: a camera that does not answer makes
// ReadPort and WritePort fail after about 2.5 s (longer while the heartbeat
// waits for its own answer on the same channel), with CORVEX_ERR_TIMEOUT.
constexpr int kGvcpAnswerMs = 500;
constexpr int kGvcpAttempts = 5;
// GigE Vision bootstrap register of the first description URL.
constexpr uint64_t kGevFirstUrl = 0x200;
constexpr size_t kGevUrlLength = 512;

std::string Lower(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

ImageStatus StatusOf(ArvBufferStatus status)
{
    switch (status)
    {
    case ARV_BUFFER_STATUS_SUCCESS: return IMAGE_NO_ERROR;
    case ARV_BUFFER_STATUS_MISSING_PACKETS: return IMAGE_MISSING_PACKETS;
    case ARV_BUFFER_STATUS_WRONG_PACKET_ID: return IMAGE_PACKETID_INCONSISTENT;
    case ARV_BUFFER_STATUS_SIZE_MISMATCH: return IMAGE_DATA_OVERFLOW;
    case ARV_BUFFER_STATUS_TIMEOUT:
    case ARV_BUFFER_STATUS_FILLING: return IMAGE_DATA_INCOMPLETE;
    default: return IMAGE_UNKNOWN_ERROR;
    }
}

// Aravis's counters of a GigE Vision stream; USB3 Vision streams have no packets.
std::optional<PacketStatistics> ReadPacketStatistics(ArvStream* stream)
{
    if (!ARV_IS_GV_STREAM(stream))
        return std::nullopt;
    auto count = [stream](const char* name) { return arv_stream_get_info_uint64_by_name(stream, name); };
    return PacketStatistics{.receivedPackets = count("n_received_packets"),
                            .missingPackets = count("n_missing_packets"),
                            .errorPackets = count("n_error_packets"),
                            .resendRequests = count("n_resend_requests"),
                            .resentPackets = count("n_resent_packets")};
}

// The payload type the SDK's images carry for what the device sent.
PayloadTypeInfoIDs PayloadTypeOf(ArvBuffer* buffer)
{
    const bool chunks = arv_buffer_has_chunks(buffer);
    switch (arv_buffer_get_payload_type(buffer))
    {
    case ARV_BUFFER_PAYLOAD_TYPE_IMAGE: return chunks ? PAYLOAD_TYPE_EXTENDED_CHUNK : PAYLOAD_TYPE_IMAGE;
    case ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA: return PAYLOAD_TYPE_EXTENDED_CHUNK;
    case ARV_BUFFER_PAYLOAD_TYPE_CHUNK_DATA: return PAYLOAD_TYPE_CHUNK_DATA;
    case ARV_BUFFER_PAYLOAD_TYPE_RAWDATA: return PAYLOAD_TYPE_RAW_DATA;
    case ARV_BUFFER_PAYLOAD_TYPE_FILE: return PAYLOAD_TYPE_FILE;
    case ARV_BUFFER_PAYLOAD_TYPE_JPEG: return PAYLOAD_TYPE_JPEG;
    case ARV_BUFFER_PAYLOAD_TYPE_JPEG2000: return PAYLOAD_TYPE_JPEG2000;
    case ARV_BUFFER_PAYLOAD_TYPE_H264: return PAYLOAD_TYPE_H264;
    case ARV_BUFFER_PAYLOAD_TYPE_MULTIPART: return PAYLOAD_TYPE_MULTI_PART;
    default: return PAYLOAD_TYPE_UNKNOWN;
    }
}

// Frames the device numbered between two that arrived. GigE Vision block IDs
// are 16 bits wide unless the device uses 64-bit ones, and wrap from 0xFFFF
// to 1 (0 is never used); an older frame arriving late is no gap.
uint64_t FramesSkipped(uint64_t previous, uint64_t current)
{
    if (current > previous)
        return current - previous - 1;
    if (previous > 0xFFFF || current > 0xFFFF)
        return 0;
    uint64_t steps = (current + 0x10000 - previous) & 0xFFFF;
    if (steps == 0 || steps >= 0x8000)
        return 0;
    if (current != 0)
        --steps;  // the wrap passed over the unused ID 0
    return steps - 1;
}

// The one XML document of a zipped description.
std::string Unzip(const std::string& archive, const std::string& deviceName)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (zip == nullptr)
    {
        if (source != nullptr)
            zip_source_free(source);
        zip_error_fini(&error);
        Fail(CORVEX_ERR_INVALID_VALUE, "The zipped GenICam description of " + deviceName + " cannot be opened.");
    }
    std::unique_ptr<zip_t, decltype(&zip_discard)> owner(zip, &zip_discard);
    zip_error_fini(&error);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        const std::string name = Lower(stat.name != nullptr ? stat.name : "");
        if (name.size() < 4 || name.substr(name.size() - 4) != ".xml")
            continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0),
                                                                &zip_fclose);
        std::string text(stat.size, '\0');
        if (!file || zip_fread(file.get(), text.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            break;
        return text;
    }
    Fail(CORVEX_ERR_INVALID_VALUE, "The zipped GenICam description of " + deviceName + " holds no readable XML file.");
}

// Rejects a description that is not well-formed XML, naming the device.
void CheckWellFormed(const std::string& xml, const std::string& deviceName)
{
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "device.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc != nullptr)
    {
        xmlFreeDoc(doc);
        return;
    }
    std::string detail;
    if (const xmlError* error = xmlGetLastError(); error != nullptr && error->message != nullptr)
        detail = std::string(": ") + error->message + " (line " + std::to_string(error->line) + ")";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' '))
        detail.pop_back();
    Fail(CORVEX_ERR_INVALID_VALUE, "The GenICam description of " + deviceName + " is not well-formed XML" + detail);
}

}  // namespace

Error GErrorHolder::Code() const
{
    if (m_error == nullptr || m_error->domain != arv_device_error_quark())
        return CORVEX_ERR_IO;
    switch (m_error->code)
    {
    case ARV_DEVICE_ERROR_TIMEOUT: return CORVEX_ERR_TIMEOUT;
    case ARV_DEVICE_ERROR_NOT_CONNECTED:
    case ARV_DEVICE_ERROR_NOT_FOUND: return CORVEX_ERR_NOT_AVAILABLE;
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_ADDRESS: return CORVEX_ERR_INVALID_ADDRESS;
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_WRITE_PROTECT:
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_ACCESS_DENIED:
    case ARV_DEVICE_ERROR_NOT_CONTROLLER: return CORVEX_ERR_ACCESS_DENIED;
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_BUSY: return CORVEX_ERR_BUSY;
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_NOT_IMPLEMENTED: return CORVEX_ERR_NOT_IMPLEMENTED;
    case ARV_DEVICE_ERROR_INVALID_PARAMETER:
    case ARV_DEVICE_ERROR_PROTOCOL_ERROR_INVALID_PARAMETER: return CORVEX_ERR_INVALID_PARAMETER;
    case ARV_DEVICE_ERROR_GENICAM_NOT_FOUND: return CORVEX_ERR_NO_DATA;
    default: return CORVEX_ERR_IO;
    }
}

// ---- TopologyNotifier ----

void TopologyNotifier::Set(TopologyListener listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void TopologyNotifier::Notify(const TopologyChange& change)
{
    TopologyListener listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener(change);
}

// ---- AravisStream ----

struct AravisStream::Run
{
    GRef<ArvStream> stream;
    IStreamSink* sink = nullptr;
    size_t payloadSize = 0;
    // The image layout the device reported at start, for frames whose leader was lost.
    size_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    uint64_t pixelFormat = 0;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::string failure;  // set once the device is gone
    bool failureReported = false;
};

AravisStream::~AravisStream()
{
    Stop();
}

std::string AravisStream::GetId() const
{
    return m_device.GetInfo().id + "-Stream0";
}

StreamTypeEnum AravisStream::GetType() const
{
    return m_device.IsUsb() ? StreamType_USB3Vision : StreamType_GigEVision;
}

size_t AravisStream::GetPayloadSize() const
{
    if (!m_device.IsOpen())
        return 0;
    try
    {
        auto device = m_device.Handle("read the payload size of");
        GErrorHolder error;
        const gint64 size = arv_device_get_integer_feature_value(device.get(), "PayloadSize", error.out());
        return error || size < 0 ? 0 : static_cast<size_t>(size);
    }
    catch (const Exception&)
    {
        return 0;
    }
}

void AravisStream::Start(IStreamSink& sink)
{
    std::lock_guard lock(m_mutex);
    if (m_run)
        Fail(CORVEX_ERR_RESOURCE_IN_USE, "The stream of " + m_device.Name() + " is already running.");
    auto device = m_device.Handle("start streaming from");
    const size_t payload = GetPayloadSize();
    if (payload == 0)
        Fail(CORVEX_ERR_IO, "Cannot read the payload size of " + m_device.Name() + ".");
    auto run = std::make_shared<Run>();
    run->sink = &sink;
    run->payloadSize = payload;
    auto feature = [&](const char* name) {
        GErrorHolder error;
        const gint64 value = arv_device_get_integer_feature_value(device.get(), name, error.out());
        return error || value < 0 ? uint64_t{0} : static_cast<uint64_t>(value);
    };
    run->width = feature("Width");
    run->height = feature("Height");
    run->offsetX = feature("OffsetX");
    run->offsetY = feature("OffsetY");
    run->pixelFormat = feature("PixelFormat");
    GErrorHolder error;
    ArvStream* stream = arv_device_create_stream(device.get(), nullptr, nullptr, error.out());
    if (stream == nullptr)
        Fail(error.Code(), "Cannot open the stream of " + m_device.Name() + ": " + error.Message());
    run->stream = GRef<ArvStream>(stream);
    m_run = run;
    m_thread = std::thread(&AravisStream::Loop, std::move(run));
}

void AravisStream::Stop()
{
    std::shared_ptr<Run> run;
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_run)
            return;
        m_lastStatistics = ReadPacketStatistics(m_run->stream.get());
        run = std::move(m_run);
        thread = std::move(m_thread);
    }
    run->stopping = true;
    // Aravis stops writing into the host's buffers before the pool can go.
    if (thread.get_id() == std::this_thread::get_id())
    {
        arv_stream_stop_thread(run->stream.get(), TRUE);
        thread.detach();  // called from a frame's delivery: the loop ends when that returns
        return;
    }
    if (thread.joinable())
        thread.join();
    {
        std::lock_guard lock(m_mutex);
        m_lastStatistics = ReadPacketStatistics(run->stream.get());  // with the packets of the last frames
    }
    run.reset();  // the last reference: closing the stream ends Aravis's receiving thread
}

std::optional<PacketStatistics> AravisStream::GetPacketStatistics() const
{
    std::lock_guard lock(m_mutex);
    return m_run ? ReadPacketStatistics(m_run->stream.get()) : m_lastStatistics;
}

void AravisStream::DeviceLost(const std::string& reason)
{
    std::lock_guard lock(m_mutex);
    if (!m_run)
        return;
    std::lock_guard runLock(m_run->mutex);
    if (m_run->failure.empty())
        m_run->failure = reason;
}

void AravisStream::Loop(std::shared_ptr<Run> run)
{
    ArvStream* stream = run->stream.get();
    IStreamSink& sink = *run->sink;
    size_t queued = 0;
    // Frames the device sent while Aravis held none of our buffers (or lost
    // whole) show as gaps between the IDs of complete frames, less the damaged
    // frames delivered in between (whose IDs may be unknown). Aravis's own
    // underrun count counts packets.
    std::optional<uint64_t> lastCompleteId;
    uint64_t damagedSince = 0;
    // A fresh Aravis buffer each time: one that went round before would keep
    // the previous frame's layout when the next frame's leader is lost.
    auto queue = [&](StreamBuffer& host) {
        arv_stream_push_buffer(stream, arv_buffer_new_full(host.size, host.data, &host, nullptr));
        ++queued;
    };
    // Aravis gets every free buffer, so that a busy host does not starve it;
    // a frame the application has not taken is reused only to keep the minimum.
    auto refill = [&] {
        while (StreamBuffer* host = sink.AcquireFreeBuffer(run->payloadSize))
            queue(*host);
        while (queued < kMinimumQueuedBuffers)
        {
            StreamBuffer* host = sink.AcquireBuffer(run->payloadSize);
            if (host == nullptr)
                break;
            queue(*host);
        }
    };
    while (!run->stopping)
    {
        {
            std::lock_guard lock(run->mutex);
            if (!run->failure.empty() && !run->failureReported)
            {
                run->failureReported = true;
                sink.Failed(run->failure);
            }
        }
        refill();
        ArvBuffer* done = arv_stream_timeout_pop_buffer(stream, kPollMicroseconds);
        if (done == nullptr)
            continue;
        GRef<ArvBuffer> buffer(done);
        --queued;
        auto& host = *static_cast<StreamBuffer*>(const_cast<void*>(arv_buffer_get_user_data(done)));
        const ArvBufferStatus status = arv_buffer_get_status(done);
        if (run->stopping)
            break;
        if (status == ARV_BUFFER_STATUS_ABORTED || status == ARV_BUFFER_STATUS_CLEARED)
        {
            queue(host);  // not a frame: the buffer goes round again
            continue;
        }
        FrameInfo info;
        info.frameId = arv_buffer_get_frame_id(done);
        if (status != ARV_BUFFER_STATUS_SUCCESS)
            ++damagedSince;
        else
        {
            const uint64_t skipped = lastCompleteId ? FramesSkipped(*lastCompleteId, info.frameId) : 0;
            for (uint64_t lost = skipped > damagedSince ? skipped - damagedSince : 0; lost > 0; --lost)
                sink.FrameLost();
            lastCompleteId = info.frameId;
            damagedSince = 0;
        }
        info.timestamp = arv_buffer_get_timestamp(done);
        size_t received = 0;
        arv_buffer_get_data(done, &received);
        info.validPayloadSize = std::min(received, host.size);
        info.status = StatusOf(status);
        info.payloadType = PayloadTypeOf(done);
        // Aravis knows the layout from an image leader; chunk data payloads carry none.
        const auto type = arv_buffer_get_payload_type(done);
        const bool layout =
            (type == ARV_BUFFER_PAYLOAD_TYPE_IMAGE || type == ARV_BUFFER_PAYLOAD_TYPE_EXTENDED_CHUNK_DATA) &&
            arv_buffer_get_n_parts(done) > 0;  // none when the leader was lost
        const bool image = layout || type == ARV_BUFFER_PAYLOAD_TYPE_CHUNK_DATA;
        if (layout && arv_buffer_get_image_width(done) > 0)
        {
            gint x = 0, y = 0, width = 0, height = 0, paddingX = 0, paddingY = 0;
            arv_buffer_get_image_region(done, &x, &y, &width, &height);
            arv_buffer_get_image_padding(done, &paddingX, &paddingY);
            info.width = static_cast<size_t>(width), info.height = static_cast<size_t>(height);
            info.offsetX = static_cast<size_t>(x), info.offsetY = static_cast<size_t>(y);
            info.paddingX = static_cast<size_t>(std::max(paddingX, 0));
            info.pixelFormat = arv_buffer_get_image_pixel_format(done);
        }
        else
        {
            info.width = run->width, info.height = run->height;
            info.offsetX = run->offsetX, info.offsetY = run->offsetY;
            info.pixelFormat = run->pixelFormat;
            if (info.status == IMAGE_NO_ERROR && !image)
                info.status = IMAGE_INFO_INCONSISTENT;
        }
        const size_t bitsPerPixel = (info.pixelFormat >> 16) & 0xFF;
        const size_t lineBytes = (info.width * bitsPerPixel + 7) / 8 + info.paddingX;
        info.imageSize = std::min(lineBytes * info.height, host.size);
        if (info.status == IMAGE_NO_ERROR && info.validPayloadSize < info.imageSize)
            info.status = IMAGE_DATA_INCOMPLETE;
        // Aravis gets its next buffers before the application's handlers run.
        buffer = GRef<ArvBuffer>();
        refill();
        sink.Deliver(host, info);
    }
}

// ---- AravisDevice ----

AravisDevice::AravisDevice(ArvInterface* arvInterface, std::shared_ptr<std::mutex> aravisLock, std::string interfaceId,
                           DeviceInfo info, std::shared_ptr<TopologyNotifier> notifier)
    : m_interface(arvInterface), m_aravisLock(std::move(aravisLock)), m_interfaceId(std::move(interfaceId)),
      m_usb(info.type == DeviceType_USB3Vision), m_name("camera " + info.id + " (serial " + info.serialNumber + ")"),
      m_notifier(std::move(notifier)), m_info(std::move(info))
{
}

AravisDevice::~AravisDevice()
{
    Close();
}

DeviceInfo AravisDevice::GetInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void AravisDevice::Refresh(const DeviceInfo& info)
{
    std::lock_guard lock(m_mutex);
    if (m_device)
        return;  // an open device keeps the addresses it was opened at
    const std::string id = m_info.id;
    m_info = info;
    m_info.id = id;
}

void AravisDevice::Open()
{
    std::lock_guard lock(m_mutex);
    if (m_device)
        return;
    if (!m_connected)
        Fail(CORVEX_ERR_NOT_AVAILABLE, "The " + m_name + " has been removed.");
    GErrorHolder error;
    ArvDevice* device;
    {
        std::lock_guard aravis(*m_aravisLock);
        device = arv_interface_open_device(m_interface, m_info.id.c_str(), error.out());
    }
    if (device == nullptr)
    {
        const Error code = error ? error.Code() : CORVEX_ERR_NOT_AVAILABLE;
        const bool unreachable = code == CORVEX_ERR_TIMEOUT || code == CORVEX_ERR_ACCESS_DENIED;
        Fail(code,
             "Cannot open the " + m_name + ": " + error.Message() +
                 (unreachable && !m_usb ? ". Another program may control it, or it does not answer on the network."
                                        : ""));
    }
    m_device = GRef<ArvDevice>(device);
    m_controlLostHandler = g_signal_connect(device, "control-lost", G_CALLBACK(&AravisDevice::OnControlLost), this);
    if (ARV_IS_GV_DEVICE(device))
    {
        GInetAddress* ip = nullptr;
        GInetAddressMask* mask = nullptr;
        GInetAddress* gateway = nullptr;
        if (arv_gv_device_get_current_ip(ARV_GV_DEVICE(device), &ip, &mask, &gateway, nullptr))
        {
            auto v4 = [](GInetAddress* address) -> uint32_t {
                if (address == nullptr || g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV4)
                    return 0;
                const auto* bytes = g_inet_address_to_bytes(address);
                return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
            };
            m_info.ipAddress = v4(ip);
            m_info.subnetMask = mask != nullptr ? v4(g_inet_address_mask_get_address(mask)) : 0;
            m_info.gateway = v4(gateway);
        }
        for (gpointer object : {static_cast<gpointer>(ip), static_cast<gpointer>(mask), static_cast<gpointer>(gateway)})
            if (object != nullptr)
                g_object_unref(object);
    }
    m_xml.clear();
}

void AravisDevice::Close()
{
    m_stream.Stop();
    GRef<ArvDevice> device;
    gulong handler;
    {
        std::lock_guard lock(m_mutex);
        device = std::move(m_device);
        m_device = GRef<ArvDevice>();
        handler = std::exchange(m_controlLostHandler, 0);
    }
    if (device && handler != 0)
        g_signal_handler_disconnect(device.get(), handler);
    // Dropping the last reference leaves control of the device and ends its heartbeat.
}

bool AravisDevice::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_device);
}

bool AravisDevice::IsConnected() const
{
    return m_connected;
}

GRef<ArvDevice> AravisDevice::Handle(const char* action) const
{
    std::lock_guard lock(m_mutex);
    if (!m_connected)
        Fail(CORVEX_ERR_NOT_AVAILABLE, std::string("Cannot ") + action + " the " + m_name + ": it has been removed.");
    if (!m_device)
        Fail(CORVEX_ERR_NOT_INITIALIZED,
             std::string("Cannot ") + action + " the " + m_name + ": it is not open (run Init() first).");
    return m_device;
}

void AravisDevice::ReadPort(uint64_t address, void* buffer, size_t length)
{
    auto device = Handle("read from");
    GErrorHolder error;
    if (!arv_device_read_memory(device.get(), address, static_cast<guint32>(length), buffer, error.out()))
        FailPortAccess("Reading", address, length, error);
}

void AravisDevice::WritePort(uint64_t address, const void* buffer, size_t length)
{
    auto device = Handle("write to");
    GErrorHolder error;
    if (!arv_device_write_memory(device.get(), address, static_cast<guint32>(length), const_cast<void*>(buffer),
                                 error.out()))
        FailPortAccess("Writing", address, length, error);
}

void AravisDevice::FailPortAccess(const char* action, uint64_t address, size_t length, const GErrorHolder& error) const
{
    char where[32];
    std::snprintf(where, sizeof where, "0x%llx", static_cast<unsigned long long>(address));
    std::string message =
        std::string(action) + " " + std::to_string(length) + " bytes at " + where + " of the " + m_name + " failed: ";
    const Error code = error.Code();
    if (code == CORVEX_ERR_TIMEOUT && !m_usb)
        message += "the camera did not answer (" + std::to_string(kGvcpAttempts) + " attempts of " +
                   std::to_string(kGvcpAnswerMs) +
                   " ms). It may be unplugged or without power, or not answer at that address (" + error.Message() +
                   ").";
    else
        message += error.Message();
    Fail(code, message);
}

std::string AravisDevice::ReadXmlThroughPort() const
{
    auto device = Handle("read the description of");
    std::string location;
    if (!m_usb)
    {
        char url[kGevUrlLength + 1] = {};
        GErrorHolder error;
        if (!arv_device_read_memory(device.get(), kGevFirstUrl, kGevUrlLength, url, error.out()))
            Fail(error.Code(), "Cannot read the description URL of the " + m_name + ": " + error.Message());
        location = url;
    }
    // "Local:<file name>;<address>;<length>[?SchemaVersion=...]", addresses in hexadecimal.
    if (Lower(location.substr(0, 6)) == "local:")
    {
        std::string fields = location.substr(6);
        fields = fields.substr(0, fields.find('?'));
        const auto first = fields.find(';');
        const auto second = first == std::string::npos ? first : fields.find(';', first + 1);
        if (second == std::string::npos)
            Fail(CORVEX_ERR_INVALID_VALUE,
                 "The " + m_name + " gives a description URL that cannot be read: \"" + location + "\".");
        const std::string fileName = fields.substr(0, first);
        char* end = nullptr;
        const unsigned long long address =
            std::strtoull(fields.substr(first + 1, second - first - 1).c_str(), &end, 16);
        const unsigned long long length = std::strtoull(fields.substr(second + 1).c_str(), &end, 16);
        // A description is at most a few megabytes; a larger length is a broken register.
        if (length == 0 || length > (64u << 20))
            Fail(CORVEX_ERR_INVALID_VALUE,
                 "The " + m_name + " gives an implausible description length in \"" + location + "\".");
        std::string data(length, '\0');
        GErrorHolder error;
        if (!arv_device_read_memory(device.get(), address, static_cast<guint32>(length), data.data(), error.out()))
            Fail(error.Code(), "Cannot read the GenICam description of the " + m_name + ": " + error.Message());
        const bool zipped = Lower(fileName).ends_with(".zip") || data.starts_with("PK\x03\x04");
        if (zipped)
            return Unzip(data, m_name);
        // Descriptions stored in a fixed-size memory area end at the first zero.
        if (auto zero = data.find('\0'); zero != std::string::npos)
            data.resize(zero);
        return data;
    }
    // Other locations (USB3 Vision manifests, files, web addresses): Aravis resolves them.
    size_t size = 0;
    const char* xml = arv_device_get_genicam_xml(device.get(), &size);
    if (xml == nullptr || size == 0)
        Fail(CORVEX_ERR_NO_DATA, "The " + m_name + " gives no GenICam description" +
                                     (location.empty() ? std::string(".") : " (URL \"" + location + "\")."));
    return std::string(xml, size);
}

std::string AravisDevice::GetXml() const
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_xml.empty())
            return m_xml;
    }
    std::string xml = ReadXmlThroughPort();
    CheckWellFormed(xml, m_name);
    std::lock_guard lock(m_mutex);
    m_xml = xml;
    return xml;
}

IDataStream& AravisDevice::GetStream(uint32_t index)
{
    if (index != 0)
        Fail(CORVEX_ERR_INVALID_INDEX, "The " + m_name + " has one stream (index 0).");
    return m_stream;
}

void AravisDevice::SetEventSink(IDeviceEventSink* /*sink*/)
{
    // The message channel's GenICam events are not delivered by this transport;
    // removal of the device is reported through the topology (see Disconnect).
}

bool AravisDevice::Action(uint32_t, uint32_t, uint32_t, uint64_t)
{
    return false;  // action commands are not sent by this transport
}

uint32_t AravisDevice::DiscoverMaxPacketSize()
{
    auto device = Handle("test the packet size of");
    if (!ARV_IS_GV_DEVICE(device.get()))
        return 0;
    GErrorHolder error;
    const guint size = arv_gv_device_auto_packet_size(ARV_GV_DEVICE(device.get()), error.out());
    if (error)
        Fail(error.Code(), "Testing the packet size of the " + m_name + " failed: " + error.Message());
    return size;
}

void AravisDevice::ForceIP(uint32_t, uint32_t, uint32_t)
{
    Fail(CORVEX_ERR_NOT_IMPLEMENTED,
         "Forcing an IP address is not available for the " + m_name + "; set it with the camera maker's tool.");
}

std::string AravisDevice::Name() const
{
    return m_name;
}

void AravisDevice::Disconnect(const std::string& reason)
{
    m_connected = false;
    m_stream.DeviceLost(reason);
    std::string id, serial;
    {
        std::lock_guard lock(m_mutex);
        if (std::exchange(m_removalReported, true))
            return;
        id = m_info.id, serial = m_info.serialNumber;
    }
    m_notifier->Notify({TopologyChange::DeviceRemoved, m_interfaceId, id, serial});
}

void AravisDevice::OnControlLost(ArvDevice* /*device*/, gpointer self)
{
    // Aravis's heartbeat thread: the device stopped answering.
    auto* device = static_cast<AravisDevice*>(self);
    device->Disconnect("Lost contact with the " + device->m_name + " (no answer to the heartbeat).");
}

}  // namespace Corvex::transport::aravis
