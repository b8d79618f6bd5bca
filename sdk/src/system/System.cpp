// Designated initialisers of option records leave the other members at their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "Corvex/System.h"

#include "Internal.h"
#include "PointerList.h"
#include "system/Cores.h"
#include "transport/ProducerSet.h"

#include <cxxabi.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <sstream>

namespace Corvex
{

using internal::Fail;
using transport::Access;
using transport::FeatureOptions;

namespace internal
{

// ---- EventDispatcher ----

EventDispatcher::EventDispatcher()
    : m_thread([this] {
          // The thread may run before this constructor returns. That works because m_thread is the
          // last member declared, so the mutex, the queue and the flags already exist when the
          // loop first touches them.
          std::unique_lock lock(m_mutex);
          for (;;)
          {
              // A stop request does not discard work: with tasks still queued the loop carries on,
              // and it returns only when it finds the queue empty. Three tasks queued at the
              // moment of the stop are all run first.
              m_cv.wait(lock, [&] { return m_stop || !m_tasks.empty(); });
              if (m_tasks.empty())
                  return;
              auto task = std::move(m_tasks.front());
              m_tasks.pop_front();
              // Set under the same lock that removed the task. Otherwise Drain could see an empty
              // queue while the task is still about to run, and return too early.
              m_busy = true;
              // The task runs unlocked, so a handler may call Post itself without deadlocking on
              // m_mutex.
              lock.unlock();
              try
              {
                  task();
              }
              catch (abi::__forced_unwind&)
              {
                  // The thread is being ended (a host interpreter exiting
                  // inside a handler): nothing will run here any more, so
                  // nobody may wait for it.
                  lock.lock();
                  // These steps release the waiters: m_stop satisfies Drain's condition even
                  // though the remaining tasks will not run. The rethrow after them is required,
                  // since the C++ runtime aborts the process when a forced unwind is swallowed.
                  // For the same reason this handler stands before the catch-all.
                  m_busy = false;
                  m_stop = true;
                  m_tasks.clear();
                  m_cv.notify_all();
                  throw;
              }
              catch (...)
              {
                  // Handler failures are reported where they happen.
              }
              lock.lock();
              m_busy = false;
              // Wakes Drain, which waits on the same condition variable as the loop. notify_all is
              // needed because one wake-up could reach the wrong waiter.
              m_cv.notify_all();
          }
      })
{
}

EventDispatcher::~EventDispatcher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_cv.notify_all();
    }
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void EventDispatcher::Post(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    // Tasks are added at the back and taken from the front, which gives delivery in posting order.
    m_tasks.push_back(std::move(task));
    m_cv.notify_all();
}

void EventDispatcher::Drain()
{
    // On the dispatcher thread the current task keeps m_busy true, so waiting here would never
    // end.
    if (m_thread.get_id() == std::this_thread::get_id())
        return;
    std::unique_lock lock(m_mutex);
    // Both conditions are needed: an empty queue alone may still have its last task running. Tasks
    // posted during the wait, for example by a running handler, are waited for too.
    m_cv.wait(lock, [&] { return m_stop || (m_tasks.empty() && !m_busy); });
}

// ---- InterfaceImpl ----

class SystemCore;

class InterfaceImpl final : public IInterface
{
public:
    // The base class is initialised before the members, so it reads the map through the parameter
    // while that still owns it. Moving the owner into m_map afterwards does not move the node map,
    // and the pointer given to the base stays valid.
    InterfaceImpl(std::shared_ptr<transport::ITLInterface> tl, std::unique_ptr<transport::HostNodeMap> map)
        : IInterface(&map->Map()), m_tl(std::move(tl)), m_map(std::move(map)), m_handlers(HandlerRegistry::Create())
    {
        // A failing handler is reported as an error message to the logging handlers.
        m_handlers->SetErrorReporter([](const std::string& text) { Log(LOG_LEVEL_ERROR, text); });
    }

    CameraList GetCameras(bool updateCameras = true) const override;
    bool UpdateCameras() override;
    GenApi::INodeMap& GetTLNodeMap() const override { return m_map->Map(); }
    void RegisterEventHandler(EventHandler& handler) override
    {
        // One matching interface is enough. A handler that implements only arrival is accepted,
        // and removals then pass it by, because delivery repeats the cast for each kind of event.
        if (dynamic_cast<IDeviceArrivalEventHandler*>(&handler) == nullptr &&
            dynamic_cast<IDeviceRemovalEventHandler*>(&handler) == nullptr)
            CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Interfaces take device arrival and removal handlers only.");
        m_handlers->Add(handler);
    }
    void UnregisterEventHandler(EventHandler& handler) override
    {
        if (!m_handlers->Remove(handler))
            CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The event handler is not registered on this interface.");
    }
    bool IsInUse() const override;
    void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                           unsigned long long actionTime, unsigned int* pResultSize,
                           ActionCommandResult results[]) const override;
    // Turns false when the interface drops out of the system's list and does not turn true again.
    // An interface that returns later is given a new object.
    bool IsValid() override
    {
        std::lock_guard lock(m_mutex);
        return !m_removed;
    }

    const std::shared_ptr<transport::ITLInterface>& TL() const { return m_tl; }
    HandlerRegistry& Handlers() { return *m_handlers; }
    void MarkRemoved()
    {
        std::lock_guard lock(m_mutex);
        m_removed = true;
    }
    // References to the interface taken by HoldForMembers: not the program's own.
    std::atomic<long> memberHolds{0};
    // The camera object of a device: one per device for the interface's life.
    CameraPtr CameraFor(const std::shared_ptr<transport::IDevice>& device) const;
    void ForgetRemovedCameras(std::vector<CameraPtr>& removed);

private:
    // Declared before m_map because features in the map hold a plain pointer to this object.
    // Members are destroyed in reverse order, so the map goes first.
    std::shared_ptr<transport::ITLInterface> m_tl;
    std::unique_ptr<transport::HostNodeMap> m_map;
    std::shared_ptr<HandlerRegistry> m_handlers;
    // Guards m_cameras and m_removed.
    mutable std::mutex m_mutex;
    // Holds one reference of its own to each camera, which IsInUse allows for. It is mutable
    // because the const GetCameras adds and drops entries.
    mutable std::map<std::string, CameraPtr> m_cameras;  // by device ID
    bool m_removed = false;
};

// ---- SystemCore ----

class SystemCore
{
public:
    explicit SystemCore(std::shared_ptr<transport::IProducer> producer);
    ~SystemCore();

    // Has to run before a System is constructed on this core, since TLMap() dereferences m_map.
    void BuildTLMap();
    GenApi::INodeMap& TLMap() const { return m_map->Map(); }

    // Returns the current interfaces, creating objects for new ones and dropping those no longer
    // listed. Takes the mutex, so the caller must not hold it.
    std::vector<InterfacePtr> Interfaces(bool update);
    std::unique_ptr<transport::HostNodeMap> BuildInterfaceMap(transport::ITLInterface& tl);
    void OnTopology(const transport::TopologyChange& change);
    bool InUse();
    void Log(CorvexLogLevel level, const std::string& message);

    std::shared_ptr<transport::IProducer> producer;
    std::shared_ptr<HandlerRegistry> systemHandlers = HandlerRegistry::Create();
    // One registry serves all interfaces, so interfaces that appear after a handler was registered
    // are covered without further work.
    std::shared_ptr<HandlerRegistry> interfaceHandlers = HandlerRegistry::Create();  // on every interface
    std::shared_ptr<HandlerRegistry> loggingHandlers = HandlerRegistry::Create();
    std::atomic<int> logLevel{LOG_LEVEL_ERROR};
    // Topology and log deliveries share this one queue, so they stay in the order in which they
    // were posted.
    EventDispatcher dispatcher;

    // Guards the interface map, the last camera IDs, the selector and the enumeration flags below.
    // It is not recursive.
    std::mutex mutex;
    std::map<std::string, InterfacePtr> interfaces;  // by interface ID
    std::vector<std::string> lastCameraIds;
    std::unique_ptr<transport::HostNodeMap> m_map;
    // A position in the interfaces map, which is sorted by ID, and not in the producer's own
    // order.
    int64_t interfaceSelector = 0;
    bool enumerateGev = true, enumerateUsb = true, enumerateGen2 = true;
};

namespace
{
// The system the library currently hands out; the library's own reference.
std::mutex g_instanceMutex;
// Held through a plain pointer, so no static destructor releases the system at program exit. Only
// ReleaseInstance gives this reference up.
SystemPtr* g_instance = nullptr;
// Weak, so that logging does not keep a released system alive.
std::weak_ptr<SystemCore> g_core;  // for logging from anywhere in the library
}  // namespace

void Log(CorvexLogLevel level, const std::string& message)
{
    std::shared_ptr<SystemCore> core;
    {
        std::lock_guard lock(g_instanceMutex);
        // The strong reference keeps the core alive for the call below, while the global lock is
        // already released. With no system, or one that is already gone, the message is dropped.
        core = g_core.lock();
    }
    if (core)
        core->Log(level, message);
}

SystemCore::SystemCore(std::shared_ptr<transport::IProducer> p) : producer(std::move(p))
{
    // Refers to the global Log and captures nothing, so the registries hold no reference back to
    // the core that owns them.
    auto report = [](const std::string& text) { internal::Log(LOG_LEVEL_ERROR, text); };
    systemHandlers->SetErrorReporter(report);
    interfaceHandlers->SetErrorReporter(report);
}

SystemCore::~SystemCore()
{
    // The order matters. Topology tasks capture a plain pointer to this core, so first the source
    // of new tasks is cut off and then the queued ones finish, all while the members they use
    // still exist.
    producer->SetTopologyListener({});
    dispatcher.Drain();
}

void SystemCore::Log(CorvexLogLevel level, const std::string& message)
{
    // Read once from the atomic, so the level can be changed at any time without a lock. With the
    // threshold at ERROR, a FATAL or ERROR message passes and a WARN or INFO message is dropped.
    // Without a logging handler the function also leaves early, before any text is formatted.
    const int threshold = logLevel.load();
    // Lower numbers are more severe; OFF (-1) lets nothing through.
    if (threshold < 0 || static_cast<int>(level) > threshold || loggingHandlers->Size() == 0)
        return;
    static const std::map<int, const char*> names = {
        {LOG_LEVEL_FATAL, "FATAL"}, {LOG_LEVEL_ALERT, "ALERT"}, {LOG_LEVEL_CRIT, "CRIT"},
        {LOG_LEVEL_ERROR, "ERROR"}, {LOG_LEVEL_WARN, "WARN"},   {LOG_LEVEL_NOTICE, "NOTICE"},
        {LOG_LEVEL_INFO, "INFO"},   {LOG_LEVEL_DEBUG, "DEBUG"}, {LOG_LEVEL_NOTSET, "NOTSET"}};
    // A level outside the table is still delivered, under the name NOTSET.
    const auto name = names.contains(level) ? names.at(level) : "NOTSET";
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The format gives 19 characters for a four-digit year, 20 with the terminator, so 32 bytes
    // are enough.
    char stamp[32];
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::ostringstream thread;
    // Taken here because the handler runs on the dispatcher thread, where the ID would no longer
    // be that of the code that logged.
    thread << std::this_thread::get_id();
    LoggingEventDataPtr data(
        BasePtr<LoggingEventData>(new LoggingEventData("Corvex", level, name, stamp, "", thread.str(), message)));
    // Captures the registry and the data but not this core, so the task needs nothing else to stay
    // alive. The handlers are looked up at delivery: one removed while the message waits in the
    // queue no longer receives it.
    dispatcher.Post([registry = loggingHandlers, data] {
        registry->ForEach([&](const HandlerRegistry::Registration& r) {
            if (auto* handler = dynamic_cast<ILoggingEventHandler*>(r.handler))
                handler->OnLogEvent(data);
        });
    });
}

void SystemCore::BuildTLMap()
{
    auto r = std::make_unique<transport::RegisterMap>("TLSystem", 0x1000);
    // These two helpers fix a value when the map is built, and the feature then returns that copy
    // on each read. Values that can change need a getter of their own.
    auto text = [](std::string value) { return [value] { return value; }; };
    auto number = [](int64_t value) { return [value] { return value; }; };
    const FeatureOptions ro{.access = Access::RO};
    // Walks the map in ID order up to the selected position. With interfaces A and B and selector
    // 1 this gives B; if B then disappears, the loop runs out and the result is null. The returned
    // pointer keeps the interface alive after the lock is gone.
    auto selected = [this]() -> InterfacePtr {
        std::lock_guard lock(mutex);
        int64_t index = 0;
        for (auto& [id, iface] : interfaces)
            if (index++ == interfaceSelector)
                return iface;
        return InterfacePtr();
    };
    // Comes before the Root category, because the names returned here have to be listed in it.
    auto vendor = producer->AddVendorFeatures(*r);
    std::vector<std::string> root = {"SystemInformation", "InterfaceEnumeration"};
    root.insert(root.end(), vendor.begin(), vendor.end());
    r->Category("Root", root);
    r->Category("SystemInformation",
                {"TLID", "TLVendorName", "TLModelName", "TLVersion", "TLFileName", "TLDisplayName", "TLPath", "TLType",
                 "GenTLVersionMajor", "GenTLVersionMinor", "GenTLSFNCVersionMajor", "GenTLSFNCVersionMinor",
                 "GenTLSFNCVersionSubMinor", "GevVersionMajor", "GevVersionMinor"});
    r->String("TLID", ro, 64, text(producer->GetId()));
    r->String("TLVendorName", ro, 64, text(producer->GetVendorName()));
    r->String("TLModelName", ro, 64, text(producer->GetModelName()));
    r->String("TLVersion", ro, 64, text(producer->GetVersion()));
    r->String("TLFileName", ro, 128, text(producer->GetFileName()));
    r->String("TLDisplayName", ro, 128, text(producer->GetModelName()));
    r->String("TLPath", ro, 256, text(producer->GetPath()));
    AddTLEnumeration(*r, "TLType", "TLTypeEnum", ro, number(producer->GetType()));
    r->Integer("GenTLVersionMajor", ro, number(1));
    r->Integer("GenTLVersionMinor", ro, number(5));
    r->Integer("GenTLSFNCVersionMajor", ro, number(1));
    r->Integer("GenTLSFNCVersionMinor", ro, number(1));
    r->Integer("GenTLSFNCVersionSubMinor", ro, number(0));
    r->Integer("GevVersionMajor", ro, number(2));
    r->Integer("GevVersionMinor", ro, number(0));
    r->Category("InterfaceEnumeration",
                {"InterfaceUpdateList", "InterfaceSelector", "InterfaceID", "InterfaceDisplayName",
                 "GevInterfaceMACAddress", "GevInterfaceDefaultIPAddress", "GevInterfaceDefaultSubnetMask",
                 "GevInterfaceDefaultGateway", "EnumerateGEVInterfaces", "EnumerateUSBInterfaces",
                 "EnumerateGen2Cameras"});
    // Interfaces locks the mutex itself, so this command must not hold it.
    r->Command("InterfaceUpdateList", FeatureOptions{}, [this] { (void)Interfaces(true); });
    r->Integer(
        "InterfaceSelector", FeatureOptions{.selected = {"InterfaceID", "InterfaceDisplayName"}},
        [this] {
            std::lock_guard lock(mutex);
            return interfaceSelector;
        },
        [this](int64_t v) {
            std::lock_guard lock(mutex);
            // The upper bound counts at least one interface, so 0 remains a valid selection when
            // the list is empty. With no interface, 0 is accepted and 1 fails; with three, 0 to 2
            // are accepted.
            if (v < 0 || v >= static_cast<int64_t>(std::max<size_t>(interfaces.size(), 1)))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "InterfaceSelector is out of range.");
            interfaceSelector = v;
        },
        transport::IntLimits{.min = number(0), .max = [this] {
                                 // Gives the same range as the setter: three interfaces yield a
                                 // maximum of 2, and none yields 0 instead of -1.
                                 std::lock_guard lock(mutex);
                                 return std::max<int64_t>(0, static_cast<int64_t>(interfaces.size()) - 1);
                             }});
    r->String("InterfaceID", ro, 64, [selected] {
        // The lock taken inside selected() is already released here, so the transport is asked for
        // its ID without the mutex. An empty text stands for no selected interface.
        auto iface = selected();
        return iface ? dynamic_cast<InterfaceImpl&>(*iface.get()).TL()->GetId() : std::string();
    });
    r->String("InterfaceDisplayName", ro, 128, [selected] {
        auto iface = selected();
        return iface ? dynamic_cast<InterfaceImpl&>(*iface.get()).TL()->GetDisplayName() : std::string();
    });
    // The virtual interface has no network adapter behind it.
    for (const char* zero : {"GevInterfaceMACAddress", "GevInterfaceDefaultIPAddress", "GevInterfaceDefaultSubnetMask",
                             "GevInterfaceDefaultGateway"})
        r->Integer(zero, FeatureOptions{.access = Access::RO, .visibility = "Expert"}, number(0));
    // Builds a locked getter and setter for one boolean member, chosen by pointer to member.
    // Setting a flag does not touch the interface list by itself.
    auto flag = [this](bool SystemCore::*field) {
        return std::pair{[this, field] {
                             std::lock_guard lock(mutex);
                             return this->*field;
                         },
                         [this, field](bool v) {
                             std::lock_guard lock(mutex);
                             this->*field = v;
                         }};
    };
    // Applied by the next call of Interfaces, even one that does not refresh the producer.
    auto [gevGet, gevSet] = flag(&SystemCore::enumerateGev);
    r->Boolean("EnumerateGEVInterfaces", FeatureOptions{.visibility = "Expert"}, gevGet, gevSet);
    auto [usbGet, usbSet] = flag(&SystemCore::enumerateUsb);
    r->Boolean("EnumerateUSBInterfaces", FeatureOptions{.visibility = "Expert"}, usbGet, usbSet);
    auto [gen2Get, gen2Set] = flag(&SystemCore::enumerateGen2);
    r->Boolean("EnumerateGen2Cameras", FeatureOptions{.visibility = "Expert"}, gen2Get, gen2Set);
    // Comes last because the register map is given away here, so each feature has to be in it by
    // now. The feature functions capture this core, which owns the finished map.
    m_map = std::make_unique<transport::HostNodeMap>(std::move(r), "System", "Transport-layer system");
}

std::unique_ptr<transport::HostNodeMap> SystemCore::BuildInterfaceMap(transport::ITLInterface& tl)
{
    // Interfaces calls this function with the core's mutex held, so nothing here may lock that
    // mutex while building the map.
    auto r = std::make_unique<transport::RegisterMap>("TLInterface", 0x1000);
    auto text = [](std::string value) { return [value] { return value; }; };
    auto number = [](int64_t value) { return [value] { return value; }; };
    const FeatureOptions ro{.access = Access::RO};
    // Settings of this one interface map. The feature functions share it through a shared_ptr, so
    // it lives exactly as long as they need it and has a lock separate from the core's.
    struct State
    {
        std::mutex mutex;
        int64_t deviceSelector = 0;
        int64_t deviceKey = 0, groupKey = 0, groupMask = 0, actionTime = 0;
        int64_t forceIp = 0, forceMask = 0, forceGateway = 0;
    };
    auto state = std::make_shared<State>();
    // A plain pointer is enough because the InterfaceImpl that receives this map also holds the
    // transport interface.
    auto* tlp = &tl;
    auto selectedDevice = [tlp, state]() -> std::shared_ptr<transport::IDevice> {
        // The device list is fetched before the lock, so the state mutex is not held during a
        // transport call. A selector left beyond a shortened list gives null: with selector 2 and
        // two devices left, no device is selected.
        const auto devices = tlp->GetDevices();
        std::lock_guard lock(state->mutex);
        if (state->deviceSelector < static_cast<int64_t>(devices.size()))
            return devices[static_cast<size_t>(state->deviceSelector)];
        return nullptr;
    };
    // Makes a getter for one text field of the selected device. The device is looked up again on
    // each read, so changing DeviceSelector changes what the feature shows.
    auto deviceText = [selectedDevice](std::string transport::DeviceInfo::*field) {
        return [selectedDevice, field] {
            auto device = selectedDevice();
            return device ? device->GetInfo().*field : std::string();
        };
    };
    auto deviceNumber = [selectedDevice](uint32_t transport::DeviceInfo::*field) {
        return [selectedDevice, field] {
            auto device = selectedDevice();
            // The unsigned field is widened, so 0xFFFFFFFF reads as 4294967295 and not as -1.
            return device ? int64_t{device->GetInfo().*field} : int64_t{0};
        };
    };
    auto value = [state](int64_t State::*field) {
        return std::pair{[state, field] {
                             std::lock_guard lock(state->mutex);
                             return (*state).*field;
                         },
                         [state, field](int64_t v) {
                             // Limits the setting to 32 bits, because the commands below pass it
                             // on as uint32_t. 0xFFFFFFFF is accepted, while 0x100000000 fails
                             // here instead of being cut to 0 later.
                             if (v < 0 || v > 0xFFFFFFFFll)
                                 Fail(GENICAM_ERR_OUT_OF_RANGE, "Value out of range.");
                             std::lock_guard lock(state->mutex);
                             (*state).*field = v;
                         }};
    };
    auto vendor = tl.AddVendorFeatures(*r);
    std::vector<std::string> root = {"InterfaceInformation", "DeviceEnumeration", "ActionControl", "GigEVision"};
    root.insert(root.end(), vendor.begin(), vendor.end());
    r->Category("Root", root);
    r->Category("InterfaceInformation",
                {"InterfaceID", "InterfaceDisplayName", "InterfaceType", "HostAdapterName", "HostAdapterVendor",
                 "HostAdapterDriverVersion", "POEStatus", "FilterDriverStatus"});
    r->String("InterfaceID", ro, 64, text(tl.GetId()));
    r->String("InterfaceDisplayName", ro, 128, text(tl.GetDisplayName()));
    AddTLEnumeration(*r, "InterfaceType", "InterfaceTypeEnum", ro, number(tl.GetType()));
    // Copied once, so the adapter features below keep the values from the time the map was built.
    const transport::HostAdapterInfo adapter = tl.GetHostAdapter();
    r->String("HostAdapterName", ro, 64, text(adapter.name));
    r->String("HostAdapterVendor", ro, 64, text(adapter.vendor));
    r->String("HostAdapterDriverVersion", ro, 64, text(producer->GetVersion()));
    AddTLEnumeration(*r, "POEStatus", "POEStatusEnum", ro, number(POEStatus_NotSupported));
    AddTLEnumeration(*r, "FilterDriverStatus", "FilterDriverStatusEnum", ro, number(FilterDriverStatus_NotSupported));
    r->Category("DeviceEnumeration", {"DeviceUpdateList",
                                      "DeviceCount",
                                      "DeviceSelector",
                                      "DeviceID",
                                      "DeviceVendorName",
                                      "DeviceModelName",
                                      "DeviceSerialNumber",
                                      "DeviceAccessStatus",
                                      "GevDeviceIPAddress",
                                      "GevDeviceSubnetMask",
                                      "GevDeviceGateway",
                                      "GevDeviceMACAddress",
                                      "IncompatibleDeviceCount",
                                      "IncompatibleDeviceSelector",
                                      "IncompatibleDeviceID",
                                      "IncompatibleDeviceVendorName",
                                      "IncompatibleDeviceModelName",
                                      "IncompatibleGevDeviceIPAddress",
                                      "IncompatibleGevDeviceSubnetMask",
                                      "IncompatibleGevDeviceMACAddress"});
    // Refreshes the transport's device list only. Camera objects are created and dropped by
    // GetCameras.
    r->Command("DeviceUpdateList", FeatureOptions{}, [tlp] { (void)tlp->UpdateDevices(); });
    r->Integer("DeviceCount", ro, [tlp] { return static_cast<int64_t>(tlp->GetDevices().size()); });
    r->Integer(
        "DeviceSelector",
        FeatureOptions{.selected = {"DeviceID", "DeviceVendorName", "DeviceModelName", "DeviceSerialNumber",
                                    "DeviceAccessStatus", "GevDeviceIPAddress", "GevDeviceSubnetMask",
                                    "GevDeviceGateway", "GevDeviceMACAddress"}},
        [state] {
            std::lock_guard lock(state->mutex);
            return state->deviceSelector;
        },
        [state, tlp](int64_t v) {
            const auto count = static_cast<int64_t>(tlp->GetDevices().size());
            // As for InterfaceSelector, 0 is accepted even with no device. The count is fetched
            // before the state lock is taken.
            if (v < 0 || v >= std::max<int64_t>(count, 1))
                Fail(GENICAM_ERR_OUT_OF_RANGE, "DeviceSelector is out of range.");
            std::lock_guard lock(state->mutex);
            state->deviceSelector = v;
        },
        transport::IntLimits{.min = number(0), .max = [tlp] {
                                 return std::max<int64_t>(0, static_cast<int64_t>(tlp->GetDevices().size()) - 1);
                             }});
    r->String("DeviceID", ro, 64, deviceText(&transport::DeviceInfo::id));
    r->String("DeviceVendorName", ro, 64, deviceText(&transport::DeviceInfo::vendorName));
    r->String("DeviceModelName", ro, 64, deviceText(&transport::DeviceInfo::modelName));
    r->String("DeviceSerialNumber", ro, 32, deviceText(&transport::DeviceInfo::serialNumber));
    AddTLEnumeration(*r, "DeviceAccessStatus", "DeviceAccessStatusEnum", ro, [selectedDevice] {
        auto device = selectedDevice();
        // Without a device the status is Unknown. Otherwise it follows the device's open state at
        // the moment of the read.
        if (!device)
            return int64_t{DeviceAccessStatus_Unknown};
        return int64_t{device->IsOpen() ? DeviceAccessStatus_OpenReadWrite : DeviceAccessStatus_ReadWrite};
    });
    const FeatureOptions ip{.access = Access::RO, .representation = "IPV4Address"};
    r->Integer("GevDeviceIPAddress", ip, deviceNumber(&transport::DeviceInfo::ipAddress));
    r->Integer("GevDeviceSubnetMask", ip, deviceNumber(&transport::DeviceInfo::subnetMask));
    r->Integer("GevDeviceGateway", ip, deviceNumber(&transport::DeviceInfo::gateway));
    // Has its own getter because deviceNumber handles 32-bit fields only and a MAC address has 48
    // bits.
    r->Integer("GevDeviceMACAddress", FeatureOptions{.access = Access::RO, .representation = "MACAddress"},
               [selectedDevice] {
                   auto device = selectedDevice();
                   return device ? static_cast<int64_t>(device->GetInfo().macAddress) : int64_t{0};
               });
    // Every simulated device is compatible: the incompatible-device list is empty.
    r->Integer("IncompatibleDeviceCount", ro, number(0));
    // The selector exists although the list is empty, so its one valid value is 0.
    r->Integer("IncompatibleDeviceSelector", FeatureOptions{}, number(0), [](int64_t v) {
        if (v != 0)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "There are no incompatible devices.");
    });
    for (const char* empty : {"IncompatibleDeviceID", "IncompatibleDeviceVendorName", "IncompatibleDeviceModelName"})
        r->String(empty, ro, 64, text(""));
    for (const char* zero :
         {"IncompatibleGevDeviceIPAddress", "IncompatibleGevDeviceSubnetMask", "IncompatibleGevDeviceMACAddress"})
        r->Integer(zero, ro, number(0));
    r->Category("ActionControl",
                {"GevActionDeviceKey", "GevActionGroupKey", "GevActionGroupMask", "GevActionTime", "ActionCommand"});
    auto [dkGet, dkSet] = value(&State::deviceKey);
    r->Integer("GevActionDeviceKey", FeatureOptions{.representation = "HexNumber"}, dkGet, dkSet);
    auto [gkGet, gkSet] = value(&State::groupKey);
    r->Integer("GevActionGroupKey", FeatureOptions{.representation = "HexNumber"}, gkGet, gkSet);
    auto [gmGet, gmSet] = value(&State::groupMask);
    r->Integer("GevActionGroupMask", FeatureOptions{.representation = "HexNumber"}, gmGet, gmSet);
    // Does not use the helper for 32-bit values: 2^32 ns is only about 4.3 seconds, far too small
    // a range for a time in nanoseconds.
    r->Integer(
        "GevActionTime", FeatureOptions{.unit = "ns"},
        [state] {
            std::lock_guard lock(state->mutex);
            return state->actionTime;
        },
        [state](int64_t v) {
            std::lock_guard lock(state->mutex);
            state->actionTime = v;
        });
    r->Command("ActionCommand", FeatureOptions{}, [state, tlp] {
        int64_t dk, gk, gm, at;
        {
            // All four settings are copied under one lock, so the command works with a consistent
            // set. The devices are then called without it, and other threads can still read and
            // write these features meanwhile.
            std::lock_guard lock(state->mutex);
            dk = state->deviceKey, gk = state->groupKey, gm = state->groupMask, at = state->actionTime;
        }
        for (auto& device : tlp->GetDevices())
            (void)device->Action(static_cast<uint32_t>(dk), static_cast<uint32_t>(gk), static_cast<uint32_t>(gm),
                                 static_cast<uint64_t>(at));
    });
    r->Category("GigEVision", {"GevInterfaceGatewaySelector", "GevInterfaceGateway", "GevInterfaceMACAddress",
                               "GevInterfaceSubnetSelector", "GevInterfaceSubnetIPAddress", "GevInterfaceSubnetMask",
                               "GevInterfaceTransmitLinkSpeed", "GevInterfaceReceiveLinkSpeed", "GevInterfaceMTU",
                               "GevDeviceForceIPAddress", "GevDeviceForceSubnetMask", "GevDeviceForceGateway",
                               "GevDeviceForceIP", "GevDeviceAutoForceIP"});
    for (const char* selector : {"GevInterfaceGatewaySelector", "GevInterfaceSubnetSelector"})
        r->Integer(selector, FeatureOptions{.visibility = "Expert"}, number(0), [](int64_t v) {
            if (v != 0)
                Fail(GENICAM_ERR_OUT_OF_RANGE, "The virtual interface has one address (0).");
        });
    r->Integer("GevInterfaceGateway", ip, number(adapter.gateway));
    r->Integer("GevInterfaceMACAddress", FeatureOptions{.access = Access::RO, .representation = "MACAddress"},
               number(static_cast<int64_t>(adapter.macAddress)));
    r->Integer("GevInterfaceSubnetIPAddress", ip, number(adapter.ipAddress));
    r->Integer("GevInterfaceSubnetMask", ip, number(adapter.subnetMask));
    const FeatureOptions speed{.access = Access::RO, .unit = "Mbps"};
    r->Integer("GevInterfaceTransmitLinkSpeed", speed, number(adapter.linkSpeedMbps));
    r->Integer("GevInterfaceReceiveLinkSpeed", speed, number(adapter.linkSpeedMbps));
    r->Integer("GevInterfaceMTU", FeatureOptions{.access = Access::RO, .unit = "B"}, number(adapter.mtu));
    auto [fiGet, fiSet] = value(&State::forceIp);
    r->Integer("GevDeviceForceIPAddress", FeatureOptions{.representation = "IPV4Address"}, fiGet, fiSet);
    auto [fmGet, fmSet] = value(&State::forceMask);
    r->Integer("GevDeviceForceSubnetMask", FeatureOptions{.representation = "IPV4Address"}, fmGet, fmSet);
    auto [fgGet, fgSet] = value(&State::forceGateway);
    r->Integer("GevDeviceForceGateway", FeatureOptions{.representation = "IPV4Address"}, fgGet, fgSet);
    // The device has to be looked up before the lock below, since selectedDevice locks the same
    // mutex and it is not recursive.
    r->Command("GevDeviceForceIP", FeatureOptions{}, [state, selectedDevice] {
        auto device = selectedDevice();
        if (!device)
            Fail(GENICAM_ERR_ACCESS, "No device is selected.");
        std::lock_guard lock(state->mutex);
        device->ForceIP(static_cast<uint32_t>(state->forceIp), static_cast<uint32_t>(state->forceMask),
                        static_cast<uint32_t>(state->forceGateway));
    });
    r->Command("GevDeviceAutoForceIP", FeatureOptions{}, [selectedDevice] {
        auto device = selectedDevice();
        if (!device)
            Fail(GENICAM_ERR_ACCESS, "No device is selected.");
        // Takes the address, mask and gateway the device reports now and forces exactly those,
        // ignoring the GevDeviceForce settings.
        const auto info = device->GetInfo();
        device->ForceIP(info.ipAddress, info.subnetMask, info.gateway);
    });
    return std::make_unique<transport::HostNodeMap>(std::move(r), "Interface " + tl.GetId(),
                                                    "Transport-layer interface " + tl.GetId());
}

std::vector<InterfacePtr> SystemCore::Interfaces(bool update)
{
    // The refresh comes before the lock, so other threads are not kept waiting for the mutex while
    // the producer searches.
    if (update)
        producer->UpdateInterfaces();
    std::vector<InterfacePtr> result;
    std::lock_guard lock(mutex);
    // EnumerateGEVInterfaces / EnumerateUSBInterfaces leave a transport's interfaces out.
    std::vector<std::shared_ptr<transport::ITLInterface>> tls;
    // A flag removes only its own interface type; interfaces that are neither GigE Vision nor USB3
    // Vision always pass.
    for (auto& tl : producer->GetInterfaces())
        if ((tl->GetType() != InterfaceType_GigEVision || enumerateGev) &&
            (tl->GetType() != InterfaceType_USB3Vision || enumerateUsb))
            tls.push_back(std::move(tl));
    for (const auto& tl : tls)
    {
        // An ID already in the map keeps its object, so repeated calls return the same interface,
        // with its handlers and cameras.
        auto it = interfaces.find(tl->GetId());
        if (it == interfaces.end())
        {
            // The node map has to exist first, because the InterfaceImpl constructor passes it on
            // to its base class.
            auto impl = new InterfaceImpl(tl, BuildInterfaceMap(*tl));
            it = interfaces.emplace(tl->GetId(), InterfacePtr(BasePtr<IInterface>(impl))).first;
        }
        // The result follows the producer's order, while the map is sorted by ID.
        result.push_back(it->second);
    }
    // Interfaces the producer no longer lists are gone for good.
    for (auto it = interfaces.begin(); it != interfaces.end();)
    {
        // The comparison uses the filtered list. Switching off a transport therefore also drops
        // its known interfaces, and switching it on again creates new objects for them.
        if (std::ranges::none_of(tls, [&](const auto& tl) { return tl->GetId() == it->first; }))
        {
            // Marked before it is erased: a program that still holds the pointer keeps a living
            // object, and IsValid then tells it that the interface is gone.
            dynamic_cast<InterfaceImpl&>(*it->second.get()).MarkRemoved();
            it = interfaces.erase(it);
        }
        else
            ++it;
    }
    return result;
}

bool SystemCore::InUse()
{
    std::lock_guard lock(mutex);
    // One reference belongs to the map itself, and those taken by HoldForMembers are subtracted. A
    // count of 3 with one member hold leaves 2, so the program still has the interface; a count of
    // 2 with one hold leaves 1, which is the map's. An interface whose camera is still referenced
    // counts as in use too.
    for (auto& [id, iface] : interfaces)
        if (iface.UseCount() - static_cast<InterfaceImpl&>(*iface.get()).memberHolds.load() > 1 || iface->IsInUse())
            return true;
    return false;
}

void SystemCore::OnTopology(const transport::TopologyChange& change)
{
    // Delivered on the SDK's event thread, never inside the caller's register write.
    dispatcher.Post([this, change] {
        // A copy of the pointer keeps the interface alive while its handlers run. The mutex is
        // released before that, so a handler may call back into the system.
        InterfacePtr iface;
        {
            std::lock_guard lock(mutex);
            if (auto it = interfaces.find(change.interfaceId); it != interfaces.end())
                iface = it->second;
        }
        switch (change.kind)
        {
        case transport::TopologyChange::DeviceArrived:
        case transport::TopologyChange::DeviceRemoved: {
            const bool arrived = change.kind == transport::TopologyChange::DeviceArrived;
            // Only queues the message. The log handlers run after this task, and so after the
            // device handlers below.
            Log(LOG_LEVEL_INFO, std::string("Device ") + change.deviceId + (arrived ? " arrived" : " removed"));
            // Handlers receive the serial number as a decimal value: "0012" becomes 12, and a text
            // that does not begin with a number becomes 0.
            const uint64_t serial = std::strtoull(change.serialNumber.c_str(), nullptr, 10);
            // Shared by both registries below. A handler that lacks the interface for this event
            // is skipped.
            auto deliver = [&](const HandlerRegistry::Registration& r) {
                if (arrived)
                {
                    if (auto* h = dynamic_cast<IDeviceArrivalEventHandler*>(r.handler))
                        h->OnDeviceArrival(serial);
                }
                else if (auto* h = dynamic_cast<IDeviceRemovalEventHandler*>(r.handler))
                    h->OnDeviceRemoval(serial);
            };
            // An interface for which no object was made yet has no handlers of its own, but the
            // handlers for all interfaces are still called. A handler registered in both places is
            // called from each.
            if (iface)
                dynamic_cast<InterfaceImpl&>(*iface.get()).Handlers().ForEach(deliver);
            interfaceHandlers->ForEach(deliver);
            break;
        }
        case transport::TopologyChange::InterfaceArrived:
        case transport::TopologyChange::InterfaceRemoved: {
            const bool arrived = change.kind == transport::TopologyChange::InterfaceArrived;
            Log(LOG_LEVEL_INFO, std::string("Interface ") + change.interfaceId + (arrived ? " arrived" : " removed"));
            // Only the handlers are told here. The interface map stays as it is until the next
            // call of Interfaces.
            systemHandlers->ForEach([&](const HandlerRegistry::Registration& r) {
                if (arrived)
                {
                    if (auto* h = dynamic_cast<IInterfaceArrivalEventHandler*>(r.handler))
                        h->OnInterfaceArrival(change.interfaceId);
                }
                else if (auto* h = dynamic_cast<IInterfaceRemovalEventHandler*>(r.handler))
                    h->OnInterfaceRemoval(change.interfaceId);
            });
            break;
        }
        }
    });
}

// ---- InterfaceImpl members ----

CameraPtr InterfaceImpl::CameraFor(const std::shared_ptr<transport::IDevice>& device) const
{
    // Held over both search and insertion, so two threads asking for the same device cannot create
    // two cameras for it.
    std::lock_guard lock(m_mutex);
    const auto id = device->GetInfo().id;
    auto it = m_cameras.find(id);
    if (it == m_cameras.end())
    {
        auto core = std::make_shared<CameraCore>(device);
        // The map keeps this first object, and later calls with the same device ID return it, so
        // the state of the camera is shared by all who ask for it.
        it = m_cameras.emplace(id, CameraPtr(BasePtr<Camera, ICameraBase>(new Camera(core)))).first;
    }
    return it->second;
}

CameraList InterfaceImpl::GetCameras(bool updateCameras) const
{
    if (updateCameras)
        m_tl->UpdateDevices();
    CameraList list;
    // One snapshot serves both the list and the clean-up below, so a camera just added to the list
    // is not dropped again by the same call.
    const auto devices = m_tl->GetDevices();
    // CameraFor takes m_mutex itself, so this loop has to finish before the lock below.
    for (const auto& device : devices)
        list.Add(CameraFor(device));
    // Cameras whose device is no longer listed are marked removed and forgotten.
    std::lock_guard lock(m_mutex);
    for (auto it = m_cameras.begin(); it != m_cameras.end();)
    {
        if (std::ranges::none_of(devices, [&](const auto& d) { return d->GetInfo().id == it->first; }))
        {
            // Marked before it is erased, because a program may still hold the camera and its core
            // has to know that the device is gone.
            it->second->Core().MarkRemoved();
            it = m_cameras.erase(it);
        }
        else
            ++it;
    }
    return list;
}

bool InterfaceImpl::UpdateCameras()
{
    // Only the transport's list is refreshed. Camera objects follow at the next GetCameras.
    return m_tl->UpdateDevices();
}

bool InterfaceImpl::IsInUse() const
{
    std::lock_guard lock(m_mutex);
    // Counts as SystemCore::InUse does: the map's own reference is the 1, and member holds are not
    // the program's.
    return std::ranges::any_of(m_cameras, [](const auto& entry) {
        return entry.second.UseCount() - entry.second->Core().memberHolds.load() > 1;
    });
}

void InterfaceImpl::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                      unsigned long long actionTime, unsigned int* pResultSize,
                                      ActionCommandResult results[]) const
{
    // Without both a size and an array nothing is written, but the command still goes to the
    // devices.
    const unsigned int capacity = pResultSize != nullptr && results != nullptr ? *pResultSize : 0;
    unsigned int count = 0;
    for (const auto& device : m_tl->GetDevices())
    {
        // Devices for which Action returns false take no place in the results.
        if (!device->Action(deviceKey, groupKey, groupMask, actionTime))
            continue;
        if (count < capacity)
            results[count] = ActionCommandResult{device->GetInfo().ipAddress, ACTION_COMMAND_STATUS_OK};
        // Counts beyond the capacity on purpose, so further devices still get the command but are
        // not written. With room for 2 and 3 devices answering, two results are stored and the
        // size returned is 2.
        ++count;
    }
    if (pResultSize != nullptr)
        *pResultSize = std::min(count, capacity);
}

}  // namespace internal

// ---- Pointers ----

#define CORVEX_NULL_ONLY_CONSTRUCTORS(Ptr)                                                                             \
    Ptr::Ptr(int value)                                                                                                \
    {                                                                                                                  \
        if (value != 0)                                                                                                \
            CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A pointer can only be made from 0 (null).");                   \
    }                                                                                                                  \
    Ptr::Ptr(long value)                                                                                               \
    {                                                                                                                  \
        if (value != 0)                                                                                                \
            CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "A pointer can only be made from 0 (null).");                   \
    }
// Both integer types are covered, so a plain 0 and a null constant of type long each give a null
// pointer. Any other number throws.
CORVEX_NULL_ONLY_CONSTRUCTORS(SystemPtr)
CORVEX_NULL_ONLY_CONSTRUCTORS(InterfacePtr)
#undef CORVEX_NULL_ONLY_CONSTRUCTORS

// ---- InterfaceList ----

using Interfaces = internal::PointerList<InterfacePtr>;

InterfaceList::InterfaceList() = default;
InterfaceList::InterfaceList(const InterfaceList& other) = default;
InterfaceList& InterfaceList::operator=(const InterfaceList& other) = default;
InterfaceList::~InterfaceList() = default;

InterfacePtr InterfaceList::operator[](unsigned int index)
{
    // The list's own element, even when a subclass overrides GetByIndex.
    return InterfaceList::GetByIndex(index);
}

unsigned int InterfaceList::GetSize() const
{
    return static_cast<unsigned int>(m_interfaces.size());
}

InterfacePtr InterfaceList::GetByIndex(unsigned int index) const
{
    return Interfaces::At(m_interfaces, index, "Interface list index out of range.", __func__);
}

void InterfaceList::Clear()
{
    m_interfaces.clear();
}

void InterfaceList::Append(const InterfaceList* list)
{
    if (list == nullptr)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Cannot append a null interface list.");
    Interfaces::AppendUnique(m_interfaces, list->m_interfaces);
}

void InterfaceList::Add(const InterfacePtr& iface)
{
    Interfaces::AddUnique(m_interfaces, iface);
}

// ---- System ----

SystemPtr System::GetInstance()
{
    // Held for the whole creation, so threads that call at the same time get the same system.
    std::lock_guard lock(internal::g_instanceMutex);
    if (internal::g_instance == nullptr)
    {
        auto producer = transport::CreateProducers();
        auto core = std::make_shared<internal::SystemCore>(producer);
        // Must come before the System is created, whose base class is given this map.
        core->BuildTLMap();
        auto* system = new System(core);
        // This is the library's own reference. It keeps the system alive between calls until
        // ReleaseInstance drops it.
        internal::g_instance = new SystemPtr(BasePtr<ISystem>(system));
        internal::g_core = core;
        std::weak_ptr<internal::SystemCore> weak = core;
        // The listener holds the core weakly. A strong reference would form a cycle, since the
        // core owns the producer and the producer keeps the listener, and the core would not be
        // destroyed.
        producer->SetTopologyListener([weak](const transport::TopologyChange& change) {
            if (auto c = weak.lock())
                c->OnTopology(change);
        });
    }
    return *internal::g_instance;
}

// The base is initialised first, while the parameter still holds the core; only then is it moved
// into the member.
System::System(std::shared_ptr<internal::SystemCore> core) : ISystem(&core->TLMap()), m_core(std::move(core))
{
    // Logging handlers get no reporter, unlike the other registries. Reporting their failures
    // through Log would send a new message to the same failing handler and could repeat without
    // end.
    m_core->loggingHandlers->SetErrorReporter({});
}

System::~System()
{
    // Done here and not left to the core, which can outlive this object for a moment while a log
    // call holds it.
    m_core->systemHandlers->RemoveAll();
    m_core->interfaceHandlers->RemoveAll();
    m_core->loggingHandlers->RemoveAll();
    std::lock_guard lock(internal::g_instanceMutex);
    // A new system may have been created since this one was released. Logging is switched off only
    // if it still points to this core.
    if (internal::g_core.lock() == m_core)
        internal::g_core.reset();
}

void System::ReleaseInstance()
{
    // References to the system itself do not count here, only those to interfaces and cameras.
    if (IsInUse())
        CORVEX_THROW(CORVEX_ERR_RESOURCE_IN_USE,
                     "Cannot release the system while interfaces or cameras are still referenced.");
    SystemPtr* held = nullptr;
    {
        std::lock_guard lock(internal::g_instanceMutex);
        // If this system is no longer the current one, held stays null and the rest does nothing,
        // so a repeated release is harmless. After a release the next GetInstance builds a new
        // system, even while a program still holds the old one.
        if (internal::g_instance != nullptr && internal::g_instance->get() == this)
        {
            held = internal::g_instance;
            internal::g_instance = nullptr;
        }
    }
    // Dropped outside the lock: it may be the last reference.
    delete held;
}

InterfaceList System::GetInterfaces(bool updateInterface)
{
    InterfaceList list;
    for (const auto& iface : m_core->Interfaces(updateInterface))
        list.Add(iface);
    return list;
}

void System::UpdateInterfaceList()
{
    (void)m_core->Interfaces(true);
}

CameraList System::GetCameras(bool updateInterfaces, bool updateCameras)
{
    CameraList list;
    // Cameras are gathered interface by interface, in the order Interfaces returns them.
    for (const auto& iface : m_core->Interfaces(updateInterfaces))
        list.Append(iface->GetCameras(updateCameras));
    std::vector<std::string> ids;
    for (unsigned i = 0; i < list.GetSize(); ++i)
        ids.push_back(list.GetByIndex(i)->GetUniqueID().c_str());
    std::lock_guard lock(m_core->mutex);
    // Becomes the baseline for UpdateCameras, which therefore reports changes since the last
    // GetCameras call, whoever made it.
    m_core->lastCameraIds = std::move(ids);
    return list;
}

bool System::UpdateCameras(bool updateInterfaces)
{
    std::vector<std::string> before;
    {
        // Copied first, because GetCameras below overwrites the stored IDs. The lock has to be
        // released before that call, which takes it again.
        std::lock_guard lock(m_core->mutex);
        before = m_core->lastCameraIds;
    }
    const CameraList list = GetCameras(updateInterfaces, true);
    std::vector<std::string> after;
    for (unsigned i = 0; i < list.GetSize(); ++i)
        after.push_back(list.GetByIndex(i)->GetUniqueID().c_str());
    // Compares the order as well: A, B followed by B, A counts as a change. Before any earlier
    // GetCameras call the stored list is empty, so finding one camera returns true.
    return before != after;
}

void System::RegisterEventHandler(EventHandler& evtHandlerToRegister)
{
    // A handler for only one of the two events is accepted.
    if (dynamic_cast<IInterfaceArrivalEventHandler*>(&evtHandlerToRegister) == nullptr &&
        dynamic_cast<IInterfaceRemovalEventHandler*>(&evtHandlerToRegister) == nullptr)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The system takes interface arrival and removal handlers only.");
    m_core->systemHandlers->Add(evtHandlerToRegister);
}

void System::UnregisterEventHandler(EventHandler& evtHandlerToUnregister)
{
    if (!m_core->systemHandlers->Remove(evtHandlerToUnregister))
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The event handler is not registered on the system.");
}

void System::RegisterInterfaceEventHandler(EventHandler& evtHandlerToRegister, bool updateInterface)
{
    if (dynamic_cast<IDeviceArrivalEventHandler*>(&evtHandlerToRegister) == nullptr &&
        dynamic_cast<IDeviceRemovalEventHandler*>(&evtHandlerToRegister) == nullptr)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Interface event handlers take device arrival and removal events.");
    if (updateInterface)
        (void)m_core->Interfaces(true);
    // Stored once for all interfaces, and not copied to each, so interfaces found later are
    // included.
    m_core->interfaceHandlers->Add(evtHandlerToRegister);
}

void System::UnregisterInterfaceEventHandler(EventHandler& evtHandlerToUnregister)
{
    if (!m_core->interfaceHandlers->Remove(evtHandlerToUnregister))
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The event handler is not registered for all interfaces.");
}

void System::RegisterLoggingEventHandler(LoggingEventHandler& handler)
{
    m_core->loggingHandlers->Add(handler);
}

void System::UnregisterAllLoggingEventHandlers()
{
    m_core->loggingHandlers->RemoveAll();
}

void System::UnregisterLoggingEventHandler(LoggingEventHandler& handler)
{
    if (!m_core->loggingHandlers->Remove(handler))
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The logging handler is not registered.");
}

void System::SetLoggingEventPriorityLevel(CorvexLogLevel level)
{
    // Each known level is listed without a default, so a number cast to the enumeration that is
    // not a level falls through to the exception and the old threshold stays.
    switch (level)
    {
    case LOG_LEVEL_OFF:
    case LOG_LEVEL_FATAL:
    case LOG_LEVEL_ALERT:
    case LOG_LEVEL_CRIT:
    case LOG_LEVEL_ERROR:
    case LOG_LEVEL_WARN:
    case LOG_LEVEL_NOTICE:
    case LOG_LEVEL_INFO:
    case LOG_LEVEL_DEBUG:
    case LOG_LEVEL_NOTSET: m_core->logLevel.store(level); return;
    }
    CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Unknown logging level.");
}

CorvexLogLevel System::GetLoggingEventPriorityLevel()
{
    return static_cast<CorvexLogLevel>(m_core->logLevel.load());
}

namespace internal
{

std::shared_ptr<void> HoldForMembers(const BasePtr<IInterface>& iface)
{
    // As for cameras: counted before the reference is taken, uncounted before it goes.
    class Hold
    {
    public:
        explicit Hold(const BasePtr<IInterface>& iface) : m_holds(Holds(*iface.get()))
        {
            // Counted first, so that InUse does not mistake this reference for the program's. With
            // only the map's reference, the figures go from 1 - 0 to 1 - 1 and then to 2 - 1, and
            // never exceed 1. The other order would briefly give 2 - 0.
            if (m_holds != nullptr)
                m_holds->fetch_add(1, std::memory_order_relaxed);
            m_iface = iface;
        }
        ~Hold()
        {
            // The destructor body runs before m_iface is released. The counter lies inside the
            // interface, so it may not be touched after that release.
            if (m_holds != nullptr)
                m_holds->fetch_sub(1, std::memory_order_relaxed);
        }
        // A copy would subtract the same hold twice.
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        // Interfaces the system did not make count no holds.
        static std::atomic<long>* Holds(IInterface& iface)
        {
            auto* impl = dynamic_cast<InterfaceImpl*>(&iface);
            return impl != nullptr ? &impl->memberHolds : nullptr;
        }
        std::atomic<long>* m_holds;  // lives as long as the interface held
        BasePtr<IInterface> m_iface;
    };
    if (!iface)
        return nullptr;
    // The shared_ptr<void> remembers how to delete a Hold, so the caller can keep it without
    // knowing the type. The reference ends with its last copy.
    return std::make_shared<Hold>(iface);
}

}  // namespace internal

bool System::IsInUse()
{
    return m_core->InUse();
}

void System::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                               unsigned long long actionTime, unsigned int* pResultSize, ActionCommandResult results[])
{
    const unsigned int capacity = pResultSize != nullptr && results != nullptr ? *pResultSize : 0;
    unsigned int filled = 0;
    // Uses the known interfaces without refreshing the producer. Each one gets the command, even
    // after the result array is full.
    for (const auto& iface : m_core->Interfaces(false))
    {
        // The remaining room goes in and the number of results written comes back. With a capacity
        // of 5 and 2 results from the first interface, the second gets a size of 3 and starts
        // writing at results + 2.
        unsigned int size = capacity - filled;
        iface->SendActionCommand(deviceKey, groupKey, groupMask, actionTime, capacity ? &size : nullptr,
                                 capacity ? results + filled : nullptr);
        if (capacity)
            filled += size;
    }
    // Tells the caller how many entries of the array are valid. With a null array this is 0, even
    // if devices took the command.
    if (pResultSize != nullptr)
        *pResultSize = filled;
}

LibraryVersion System::GetLibraryVersion()
{
    return LibraryVersion{ZELOX_CORVEX_VERSION_MAJOR, ZELOX_CORVEX_VERSION_MINOR, ZELOX_CORVEX_VERSION_TYPE,
                          ZELOX_CORVEX_VERSION_BUILD};
}

GenApi::INodeMap& System::GetTLNodeMap() const
{
    return m_core->TLMap();
}

}  // namespace Corvex
