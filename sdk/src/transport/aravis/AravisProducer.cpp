// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "transport/aravis/AravisProducer.h"

#include "transport/aravis/AravisDevice.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace Corvex::transport::aravis
{

namespace
{

// Updates of several interfaces within this time share one discovery.
constexpr auto kDiscoveryReuse = std::chrono::milliseconds(500);

// One IPv4 adapter as ListHostInterfaces found it. Addresses are in host byte order, like those
// from ParseIPv4, so the two can be masked and compared directly. A mask, MAC, MTU or speed that
// could not be read stays 0.
struct HostInterface
{
    std::string name;
    uint32_t ip = 0, mask = 0;
    uint64_t mac = 0;
    int64_t mtu = 0, speedMbps = 0;
};

// Turns a null C string into an empty one, because building a std::string from null is undefined
// behaviour.
std::string Text(const char* value)
{
    return value != nullptr ? value : "";
}

uint32_t ParseIPv4(const std::string& text)
{
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1 ? ntohl(address.s_addr) : 0;
}

// Collects the hex digits and skips every other character, so the separator does not matter:
// "00:11:22:aa:bb:cc" gives 0x001122AABBCC. Any digit count other than 12 gives 0 instead of a
// partial address.
uint64_t ParseMac(const std::string& text)
{
    uint64_t mac = 0;
    int digits = 0;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
        {
            mac = mac << 4 | static_cast<uint64_t>(std::stoi(std::string(1, c), nullptr, 16));
            ++digits;
        }
    return digits == 12 ? mac : 0;
}

// The host interfaces named by CORVEX_GEV_INTERFACES; nullopt: all of them.
std::optional<std::set<std::string>> GevInterfaceFilter()
{
    const char* value = std::getenv("CORVEX_GEV_INTERFACES");
    if (value == nullptr)
        return std::nullopt;
    // Once the variable is set the filter applies, even if no name is left in it. "eth0, eth1"
    // allows those two adapters, while "none" is dropped and leaves an empty set, which shuts out
    // every GigE adapter.
    std::set<std::string> names;
    std::stringstream list(value);
    std::string name;
    while (std::getline(list, name, ','))
    {
        name.erase(std::remove_if(name.begin(), name.end(), [](unsigned char c) { return std::isspace(c); }),
                   name.end());
        if (!name.empty() && name != "none")
            names.insert(name);
    }
    return names;
}

bool UsbEnabled()
{
#if ARAVIS_HAS_USB
    // Only the exact value "0" turns USB off; an unset variable or any other text leaves it on.
    const char* value = std::getenv("CORVEX_U3V");
    return value == nullptr || std::string(value) != "0";
#else
    return false;  // Aravis was built without USB
#endif
}

ArvInterface* AravisInterfaceFor(bool usb)
{
#if ARAVIS_HAS_USB
    if (usb)
        return arv_uv_interface_get_instance();
#endif
    (void)usb;
    // In a build without USB this is returned for either argument, but UsbEnabled is false there,
    // so UpdateInterfaces creates no USB interface that could ask.
    return arv_gv_interface_get_instance();
}

// IPv4 host interfaces that are up, with their adapter data.
std::vector<HostInterface> ListHostInterfaces()
{
    std::vector<HostInterface> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    // Frees the list on every way out, including an exception while the entries are copied.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    // The socket carries no traffic; the ioctl calls below just need a descriptor. If it cannot be
    // opened, adapters are still listed, with MAC and MTU left at 0.
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        // An entry may have no address at all, so the null test must come before the family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        if (std::ranges::any_of(result, [&](const HostInterface& h) { return h.name == entry->ifa_name; }))
            continue;  // the first address of an interface stands for it
        HostInterface host;
        host.name = entry->ifa_name;
        host.ip = ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if (entry->ifa_netmask != nullptr)
            host.mask = ntohl(reinterpret_cast<sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        // A name that does not fit with its terminating zero would be cut short and could then ask
        // about a different adapter.
        if (probe >= 0 && host.name.size() < IFNAMSIZ)
        {
            ifreq request{};
            std::strncpy(request.ifr_name, host.name.c_str(), IFNAMSIZ - 1);
            // The MTU has to be copied out before the next ioctl, because ifr_mtu and ifr_hwaddr
            // share a union inside ifreq.
            if (ioctl(probe, SIOCGIFMTU, &request) == 0)
                host.mtu = request.ifr_mtu;
            if (ioctl(probe, SIOCGIFHWADDR, &request) == 0)
                for (int i = 0; i < 6; ++i)
                    host.mac = host.mac << 8 | static_cast<unsigned char>(request.ifr_hwaddr.sa_data[i]);
        }
        // The file can be missing, unreadable or hold a negative number, for example when there is
        // no link. The speed then stays 0.
        std::ifstream speed("/sys/class/net/" + host.name + "/speed");
        if (int64_t mbps = 0; speed >> mbps && mbps > 0)
            host.speedMbps = mbps;
        result.push_back(host);
    }
    if (probe >= 0)
        close(probe);
    return result;
}

class AravisProducer;

// Either one GigE host adapter or the whole USB3 Vision side. UpdateDevices asks the producer for
// the devices of its transport and keeps those that Matches accepts. The producer is held by plain
// reference, so it must still exist whenever UpdateDevices runs.
class AravisInterface final : public ITLInterface
{
public:
    AravisInterface(AravisProducer& producer, bool usb, HostInterface host)
        : m_producer(producer), m_usb(usb), m_host(std::move(host))
    {
    }

    // UpdateInterfaces finds existing interfaces by comparing against these same strings, so the
    // format must change in both places together.
    std::string GetId() const override { return m_usb ? "U3V" : "GEV-" + m_host.name; }
    std::string GetDisplayName() const override
    {
        if (m_usb)
            return "USB3 Vision Interface";
        in_addr address{htonl(m_host.ip)};
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        return "GigE Vision Interface " + m_host.name + " (" + text + ")";
    }
    InterfaceTypeEnum GetType() const override { return m_usb ? InterfaceType_USB3Vision : InterfaceType_GigEVision; }
    std::vector<std::shared_ptr<IDevice>> GetDevices() const override
    {
        // The caller gets a copy taken under the lock and can walk it while UpdateDevices replaces
        // the list.
        std::lock_guard lock(m_mutex);
        return m_listed;
    }
    bool UpdateDevices() override;
    std::vector<std::string> AddVendorFeatures(RegisterMap&) override { return {}; }
    HostAdapterInfo GetHostAdapter() const override
    {
        if (m_usb)
            return HostAdapterInfo{
                .name = "usb", .vendor = "", .ipAddress = 0, .subnetMask = 0, .linkSpeedMbps = 5000, .mtu = 0};
        return HostAdapterInfo{.name = m_host.name,
                               .vendor = "",
                               .macAddress = m_host.mac,
                               .ipAddress = m_host.ip,
                               .subnetMask = m_host.mask,
                               .gateway = 0,
                               .linkSpeedMbps = m_host.speedMbps,
                               .mtu = m_host.mtu};
    }
    const HostInterface& Host() const { return m_host; }
    bool Matches(const DeviceInfo& info) const
    {
        if (m_usb)
            return info.type == DeviceType_USB3Vision;
        return info.type == DeviceType_GigEVision && info.ipAddress != 0 &&
               (info.ipAddress & m_host.mask) == (m_host.ip & m_host.mask);
    }

private:
    AravisProducer& m_producer;
    const bool m_usb;
    const HostInterface m_host;
    // Guards m_devices and m_listed, which are replaced together so that they hold the same
    // devices.
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<AravisDevice>> m_devices;  // by device ID, while listed
    // The devices of m_devices in ID order, kept as a vector for GetDevices and for detecting a
    // change.
    std::vector<std::shared_ptr<IDevice>> m_listed;
};

class AravisProducer final : public IProducer
{
public:
    // Fills the interface list at once, so GetInterfaces has content before anyone calls for an
    // update. Devices are not searched for here.
    AravisProducer() { (void)UpdateInterfaces(); }

    std::string GetId() const override { return "CorvexGenICamTL"; }
    std::string GetVendorName() const override { return "Corvex"; }
    std::string GetModelName() const override { return "Corvex GigE Vision and USB3 Vision Transport"; }
    std::string GetVersion() const override
    {
        return "aravis " + std::to_string(arv_get_major_version()) + "." + std::to_string(arv_get_minor_version()) +
               "." + std::to_string(arv_get_micro_version());
    }
    std::string GetFileName() const override { return "libCorvex.so"; }
    std::string GetPath() const override { return "(built in)"; }
    TLTypeEnum GetType() const override { return TLType_Mixed; }
    std::vector<std::shared_ptr<ITLInterface>> GetInterfaces() const override
    {
        std::lock_guard lock(m_mutex);
        return {m_interfaces.begin(), m_interfaces.end()};
    }
    bool UpdateInterfaces() override;
    // The listener goes into the shared notifier and not into the producer, because every device
    // made by MakeDevice reports through that same object.
    void SetTopologyListener(TopologyListener listener) override { m_notifier->Set(std::move(listener)); }
    std::vector<std::string> AddVendorFeatures(RegisterMap&) override { return {}; }

    // The devices that answer now on one transport (a shared recent answer when there is one).
    std::vector<DeviceInfo> Discover(bool usb);
    // The device shares ownership of the lock and the notifier, so both remain valid for a device
    // that is still held after the producer is gone.
    std::shared_ptr<AravisDevice> MakeDevice(const DeviceInfo& info, const std::string& interfaceId, bool usb)
    {
        ArvInterface* arvInterface = AravisInterfaceFor(usb);
        return std::make_shared<AravisDevice>(arvInterface, m_aravisLock, interfaceId, info, m_notifier);
    }
    TopologyNotifier& Notifier() { return *m_notifier; }

private:
    struct Discovery
    {
        std::chrono::steady_clock::time_point when;
        std::vector<DeviceInfo> devices;
        // False until the first discovery, so that an unset time is never taken for a recent
        // answer.
        bool valid = false;
    };

    std::shared_ptr<TopologyNotifier> m_notifier = std::make_shared<TopologyNotifier>();
    std::shared_ptr<std::mutex> m_aravisLock = std::make_shared<std::mutex>();
    Discovery m_gev, m_usb;  // guarded by m_aravisLock
    // Guards m_interfaces; the discovery answers have their own lock.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<AravisInterface>> m_interfaces;
};

bool AravisProducer::UpdateInterfaces()
{
    const auto filter = GevInterfaceFilter();
    std::vector<HostInterface> hosts;
    // The system is queried before m_mutex is taken, so GetInterfaces does not wait for it.
    for (auto& host : ListHostInterfaces())
        if (!filter || filter->contains(host.name))
            hosts.push_back(host);
    const bool usb = UsbEnabled();
    std::vector<TopologyChange> changes;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<AravisInterface>> now;
        for (auto& host : hosts)
        {
            // An adapter with unchanged name, address and mask keeps its object and thereby its
            // devices. A new address or mask gives a new object under the same ID. A change of MTU
            // or speed alone does not, and the old object keeps the values it was built with.
            auto same = std::ranges::find_if(m_interfaces, [&](const auto& i) {
                return i->GetId() == "GEV-" + host.name && i->Host().ip == host.ip && i->Host().mask == host.mask;
            });
            now.push_back(same != m_interfaces.end() ? *same : std::make_shared<AravisInterface>(*this, false, host));
        }
        if (usb)
        {
            auto same = std::ranges::find_if(m_interfaces, [](const auto& i) { return i->GetId() == "U3V"; });
            now.push_back(same != m_interfaces.end() ? *same
                                                     : std::make_shared<AravisInterface>(*this, true, HostInterface{}));
        }
        // Objects are compared by pointer, so an interface rebuilt for a new address counts both
        // as an arrival and as a removal.
        for (auto& i : now)
            if (std::ranges::find(m_interfaces, i) == m_interfaces.end())
                changes.push_back({TopologyChange::InterfaceArrived, i->GetId(), {}, {}});
        for (auto& i : m_interfaces)
            if (std::ranges::find(now, i) == now.end())
                changes.push_back({TopologyChange::InterfaceRemoved, i->GetId(), {}, {}});
        changed = !changes.empty();
        m_interfaces = std::move(now);
    }
    // Listeners are called after the lock is released, so one that calls GetInterfaces does not
    // deadlock.
    for (const auto& change : changes)
        m_notifier->Notify(change);
    return changed;
}

std::vector<DeviceInfo> AravisProducer::Discover(bool usb)
{
    // Held from the update until the last entry is read, because the indices below refer to
    // Aravis's current device list, which another update would change.
    std::lock_guard lock(*m_aravisLock);
    Discovery& cache = usb ? m_usb : m_gev;
    const auto now = std::chrono::steady_clock::now();
    if (cache.valid && now - cache.when < kDiscoveryReuse)
        return cache.devices;
    ArvInterface* arvInterface = AravisInterfaceFor(usb);
    arv_interface_update_device_list(arvInterface);
    std::vector<DeviceInfo> devices;
    for (unsigned i = 0; i < arv_interface_get_n_devices(arvInterface); ++i)
    {
        DeviceInfo info;
        info.id = Text(arv_interface_get_device_id(arvInterface, i));
        // The ID is the key in AravisInterface's map, so an entry without one cannot be tracked.
        if (info.id.empty())
            continue;
        info.serialNumber = Text(arv_interface_get_device_serial_nbr(arvInterface, i));
        info.vendorName = Text(arv_interface_get_device_vendor(arvInterface, i));
        info.modelName = Text(arv_interface_get_device_model(arvInterface, i));
        info.version = Text(arv_interface_get_device_manufacturer_info(arvInterface, i));
        info.displayName = info.vendorName + " " + info.modelName + " (" + info.serialNumber + ")";
        info.driverVersion = "aravis";
        if (usb)
        {
            info.type = DeviceType_USB3Vision;
            info.speed = DeviceCurrentSpeed_SuperSpeed;
            // Nominal rate in bytes per second, here 625,000,000 and for GigE below 125,000,000.
            // HostAdapterInfo counts in Mbit/s instead.
            info.linkSpeed = 5'000'000'000 / 8;
        }
        else
        {
            info.type = DeviceType_GigEVision;
            info.ipAddress = ParseIPv4(Text(arv_interface_get_device_address(arvInterface, i)));
            info.macAddress = ParseMac(Text(arv_interface_get_device_physical_id(arvInterface, i)));
            info.linkSpeed = 1'000'000'000 / 8;
        }
        devices.push_back(std::move(info));
    }
    // An empty answer is stored as well, so finding no devices also counts as a valid result.
    cache = Discovery{now, devices, true};
    return devices;
}

bool AravisInterface::UpdateDevices()
{
    // Runs before m_mutex is taken, so GetDevices can still return the previous list while
    // discovery waits for answers.
    const auto found = m_producer.Discover(m_usb);
    std::vector<TopologyChange> changes;
    std::vector<std::shared_ptr<AravisDevice>> gone;
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        std::map<std::string, std::shared_ptr<AravisDevice>> now;
        for (const auto& info : found)
        {
            if (!Matches(info))
                continue;
            // A known device that is still connected keeps its object, so references held by
            // callers stay current. One that was disconnected is not revived: it gets a new
            // object, and the old one ends up in gone.
            auto it = m_devices.find(info.id);
            if (it != m_devices.end() && it->second->IsConnected())
            {
                it->second->Refresh(info);
                now.emplace(info.id, it->second);
            }
            else
            {
                DeviceInfo own = info;
                // Discover does not fill in a subnet mask, so the device takes that of the adapter
                // it was found on.
                own.subnetMask = m_host.mask;
                now.emplace(info.id, m_producer.MakeDevice(own, GetId(), m_usb));
                changes.push_back({TopologyChange::DeviceArrived, GetId(), info.id, info.serialNumber});
            }
        }
        // A device in use that misses one discovery stays; its heartbeat tells when it is gone.
        for (auto& [id, device] : m_devices)
            if (!now.contains(id) && device->IsOpen() && device->IsConnected())
                now.emplace(id, device);
        // Collects devices that vanished and those replaced by a new object under the same ID. It
        // must run before m_devices is overwritten below.
        for (auto& [id, device] : m_devices)
            if (!now.contains(id) || now.at(id) != device)
                gone.push_back(device);
        std::vector<std::shared_ptr<IDevice>> listed;
        for (auto& [id, device] : now)
            listed.push_back(device);
        // Compares pointers in ID order, so a replaced device counts as a change even with the
        // same ID, while refreshed data alone does not.
        changed = listed != m_listed;
        m_devices = std::move(now);
        m_listed = std::move(listed);
    }
    // Done without m_mutex, since a removal report may reach a listener that calls GetDevices.
    // Removals go before arrivals, so a replaced device is not reported as arriving and then as
    // removed under the same ID.
    for (auto& device : gone)
        device->Disconnect("The " + device->Name() + " no longer answers discovery.");
    for (const auto& change : changes)
        m_producer.Notifier().Notify(change);
    return changed;
}

}  // namespace

// The returned producer already lists its interfaces; each one's device list stays empty until its
// UpdateDevices is called.
std::shared_ptr<IProducer> CreateProducer()
{
    return std::make_shared<AravisProducer>();
}

}  // namespace Corvex::transport::aravis
