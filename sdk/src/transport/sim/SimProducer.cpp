/*
 * Builds the simulated side of the transport layer: a producer holds virtual interfaces, and each
 * interface holds virtual cameras. Camera models come from an environment variable or from a spec
 * written to a feature, and both texts go through ParseCameraSpec. Producer and interface each
 * keep two lists, what is present now and what the last update found; hot-plugging changes the
 * first, and the update calls carry it over to the second, which callers are given. Each class
 * guards its lists with its own non-recursive mutex and releases it before a change goes to the
 * topology listener, so the listener can query the lists.
 */
#include "transport/sim/SimProducer.h"

#include "Internal.h"
#include "transport/RegisterMap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace Corvex::transport::sim
{

std::optional<CameraModel> ParseCameraSpec(const std::string& rawSpec)
{
    // Dropping whitespace and lowering case first lets " Mono : 640 X 480 " read like
    // "mono:640x480".
    std::string spec;
    for (char c : rawSpec)
        if (!std::isspace(static_cast<unsigned char>(c)))
            spec += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto colon = spec.find(':');
    // The search for 'x' starts at the colon, so a letter in the kind cannot be taken for the
    // separator.
    const auto x = spec.find('x', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || x == std::string::npos)
        return std::nullopt;
    const std::string kind = spec.substr(0, colon);
    CameraModel model;
    if (kind == "mono")
        model.color = false;
    else if (kind == "color" || kind == "colour")
        model.color = true;
    else
        return std::nullopt;
    char* end = nullptr;
    const std::string w = spec.substr(colon + 1, x - colon - 1);
    const std::string h = spec.substr(x + 1);
    const long width = std::strtol(w.c_str(), &end, 10);
    // strtol leaves end at the terminator for an empty string too, so emptiness needs its own
    // test; a non-zero *end means trailing text such as "640px".
    if (w.empty() || *end != '\0')
        return std::nullopt;
    const long height = std::strtol(h.c_str(), &end, 10);
    if (h.empty() || *end != '\0')
        return std::nullopt;
    // This also rejects negative numbers and those too big for long, which strtol clamps to its
    // limits.
    if (width < 64 || height < 16 || width > 16384 || height > 16384)
        return std::nullopt;
    // Rounds down after the range check: 1283x1025 becomes 1280x1024. The minimums 64 and 16 are
    // themselves multiples of 8 and 2, so rounding cannot go below them.
    model.sensorWidth = static_cast<size_t>(width - width % 8);
    model.sensorHeight = static_cast<size_t>(height - height % 2);
    return model;
}

std::vector<CameraModel> CamerasFromEnvironment()
{
    const char* value = std::getenv("CORVEX_SIM_CAMERAS");
    // Unset and empty differ: unset gives the two default cameras, while an empty value yields no
    // entries in the loop below and so no camera.
    if (value == nullptr)
    {
        CameraModel color{.color = true, .sensorWidth = 1920, .sensorHeight = 1200};
        CameraModel mono{.color = false, .sensorWidth = 1920, .sensorHeight = 1200};
        return {color, mono};
    }
    std::vector<CameraModel> cameras;
    std::stringstream list(value);
    std::string entry;
    while (std::getline(list, entry, ','))
    {
        // all_of is true for an empty entry, so the gap in "mono:640x480,,color:640x480" is
        // skipped and not reported as an error.
        const bool blank =
            std::ranges::all_of(entry, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
        if (blank || entry == "none" || entry == "0")
            continue;
        auto model = ParseCameraSpec(entry);
        // A typing error must not look like a machine without cameras.
        if (!model)
            internal::Fail(
                CORVEX_ERR_INVALID_PARAMETER,
                "CORVEX_SIM_CAMERAS entry '" + entry +
                    "' cannot be read: each entry is KIND:WIDTHxHEIGHT with KIND mono or color, WIDTH 64 to 16384 "
                    "and HEIGHT 16 to 16384 (for example \"mono:1280x1024,color:640x480\"); an empty value or "
                    "\"none\" gives no camera.");
        cameras.push_back(*model);
    }
    return cameras;
}

// ---- Interface ----

SimInterface::SimInterface(SimProducer& producer, std::string id, std::string displayName,
                           std::vector<CameraModel> cameras)
    : m_producer(producer), m_id(std::move(id)), m_displayName(std::move(displayName))
{
    for (auto& model : cameras)
    {
        // Serials are drawn in list order. The producer's lock must be free here, since
        // NextSerialNumber takes it.
        model.serialNumber = producer.NextSerialNumber();
        model.deviceId = "VCAM-" + model.serialNumber;
        m_present.push_back(std::make_shared<SimCamera>(model));
        Announce(*m_present.back());
    }
    // Starting cameras are listed straight away and raise no arrival event, unlike those added by
    // Plug.
    m_listed.assign(m_present.begin(), m_present.end());
}

std::vector<std::shared_ptr<IDevice>> SimInterface::GetDevices() const
{
    std::lock_guard lock(m_mutex);
    return m_listed;
}

bool SimInterface::UpdateDevices()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<IDevice>> now;
    // A camera resetting after a firmware update is away until it is back.
    std::ranges::copy_if(m_present, std::back_inserter(now), [](const auto& c) { return c->IsConnected(); });
    // Compares pointers and order, not camera properties: replacing one camera by another of the
    // same size counts as a change.
    const bool changed = now != m_listed;
    m_listed = std::move(now);
    return changed;
}

// Adds the camera to m_present alone, so GetDevices does not return it until UpdateDevices has
// run, although the arrival is reported at once.
std::shared_ptr<SimCamera> SimInterface::Plug(CameraModel model)
{
    model.serialNumber = m_producer.NextSerialNumber();
    model.deviceId = "VCAM-" + model.serialNumber;
    auto camera = std::make_shared<SimCamera>(model);
    Announce(*camera);
    {
        std::lock_guard lock(m_mutex);
        m_present.push_back(camera);
    }
    // Sent after the lock is released, because a listener that calls GetDevices or UpdateDevices
    // would otherwise block on m_mutex.
    m_producer.Notify({TopologyChange::DeviceArrived, m_id, model.deviceId, model.serialNumber});
    return camera;
}

void SimInterface::Announce(SimCamera& camera)
{
    // The camera outlives neither this interface nor the producer, which own it.
    const auto info = camera.GetInfo();
    // The listener holds copies of the ID and serial number, so reporting a change needs no access
    // to the camera.
    camera.SetPresenceListener([this, id = info.id, serial = info.serialNumber](bool present) {
        m_producer.Notify({present ? TopologyChange::DeviceArrived : TopologyChange::DeviceRemoved, m_id, id, serial});
    });
}

// Takes the camera out of m_present under the lock, then disconnects and reports it without the
// lock. The local pointer keeps the camera alive throughout, and m_listed may go on holding it
// until the next update.
bool SimInterface::Unplug(const std::string& serialNumber)
{
    std::shared_ptr<SimCamera> camera;
    {
        std::lock_guard lock(m_mutex);
        const auto it =
            std::ranges::find_if(m_present, [&](const auto& c) { return c->GetInfo().serialNumber == serialNumber; });
        if (it == m_present.end())
            return false;
        camera = *it;
        m_present.erase(it);
    }
    camera->Disconnect();
    const auto info = camera->GetInfo();
    m_producer.Notify({TopologyChange::DeviceRemoved, m_id, info.id, info.serialNumber});
    return true;
}

std::vector<std::string> SimInterface::AddVendorFeatures(RegisterMap& map)
{
    FeatureOptions vendor{.visibility = "Guru", .vendor = true};
    map.String(
        "SimulatedDeviceSpec", vendor, 64,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_pendingSpec;
        },
        [this](const std::string& spec) {
            // Checked before storing, so a bad spec leaves the previous one in place.
            if (!ParseCameraSpec(spec))
                internal::Fail(GENICAM_ERR_INVALID_ARGUMENT, "Expected KIND:WIDTHxHEIGHT, e.g. mono:640x480.");
            std::lock_guard lock(m_mutex);
            m_pendingSpec = spec;
        });
    map.Command("SimulatedDeviceAdd", vendor, [this] {
        std::string spec;
        {
            std::lock_guard lock(m_mutex);
            spec = m_pendingSpec;
        }
        // Dereferencing is valid because m_pendingSpec starts as "mono:640x480" and its setter
        // stores nothing that fails to parse.
        Plug(*ParseCameraSpec(spec));
    });
    map.Integer(
        "SimulatedDeviceSelector", vendor,
        [this] {
            std::lock_guard lock(m_mutex);
            return m_deviceSelector;
        },
        [this](int64_t v) {
            std::lock_guard lock(m_mutex);
            // The index refers to m_present, so it also counts cameras plugged in since the last
            // update. With no camera even 0 is refused.
            if (v < 0 || v >= static_cast<int64_t>(m_present.size()))
                internal::Fail(GENICAM_ERR_OUT_OF_RANGE, "No simulated device at that index.");
            m_deviceSelector = v;
        },
        IntLimits{.min = [] { return int64_t{0}; },
                  .max =
                      [this] {
                          // Published as 0, not -1, when no camera is present, which keeps the
                          // maximum from falling below the minimum.
                          std::lock_guard lock(m_mutex);
                          return std::max<int64_t>(0, static_cast<int64_t>(m_present.size()) - 1);
                      }});
    map.Command("SimulatedDeviceRemove", vendor, [this] {
        std::string serial;
        {
            std::lock_guard lock(m_mutex);
            // Checked again because cameras may have been unplugged since the selector was
            // written.
            if (m_deviceSelector >= static_cast<int64_t>(m_present.size()))
                internal::Fail(GENICAM_ERR_OUT_OF_RANGE, "No simulated device at that index.");
            // The serial is carried out of the lock instead of the index, which could point to
            // another camera by then. Unplug takes the same mutex, so it must be called after this
            // block.
            serial = m_present[m_deviceSelector]->GetInfo().serialNumber;
            m_deviceSelector = 0;
        }
        Unplug(serial);
    });
    return {"SimulatedDeviceSpec", "SimulatedDeviceAdd", "SimulatedDeviceSelector", "SimulatedDeviceRemove"};
}

// ---- Producer ----

SimProducer::SimProducer(std::vector<CameraModel> cameras)
{
    // The interface's constructor calls back into NextSerialNumber on this unfinished producer.
    // That works because the members are already initialised and m_mutex is not held.
    m_present.push_back(
        std::make_shared<SimInterface>(*this, "VIF-1", "Corvex Virtual Interface 1", std::move(cameras)));
    m_listed.assign(m_present.begin(), m_present.end());
}

std::vector<std::shared_ptr<ITLInterface>> SimProducer::GetInterfaces() const
{
    std::lock_guard lock(m_mutex);
    return m_listed;
}

bool SimProducer::UpdateInterfaces()
{
    std::lock_guard lock(m_mutex);
    // Converts to base-class pointers so the result can be compared with m_listed, by identity and
    // order as for devices.
    std::vector<std::shared_ptr<ITLInterface>> now(m_present.begin(), m_present.end());
    const bool changed = now != m_listed;
    m_listed = std::move(now);
    return changed;
}

void SimProducer::SetTopologyListener(TopologyListener listener)
{
    std::lock_guard lock(m_mutex);
    // An empty listener turns reporting off, as Notify tests for it.
    m_listener = std::move(listener);
}

std::string SimProducer::NextSerialNumber()
{
    std::lock_guard lock(m_mutex);
    // Counts up without going back, so the number of an unplugged camera is not given out again by
    // this producer.
    return std::to_string(m_nextSerial++);
}

void SimProducer::Notify(const TopologyChange& change)
{
    TopologyListener listener;
    {
        std::lock_guard lock(m_mutex);
        // Calls a copy made under the lock, so the listener may use the producer or even replace
        // itself. A call already under way can still reach the old listener after
        // SetTopologyListener has returned.
        listener = m_listener;
    }
    if (listener)
        listener(change);
}

std::shared_ptr<SimInterface> SimProducer::PrimaryInterface() const
{
    std::lock_guard lock(m_mutex);
    return m_present.empty() ? nullptr : m_present.front();
}

std::vector<std::string> SimProducer::AddVendorFeatures(RegisterMap& map)
{
    FeatureOptions vendor{.visibility = "Guru", .vendor = true};
    map.Command("SimulatedInterfaceAdd", vendor, [this] {
        int n;
        {
            std::lock_guard lock(m_mutex);
            // Incremented before use: the counter starts at 1 for the built-in VIF-1, so the first
            // added interface is VIF-2. Removal does not lower it, so adding, removing and adding
            // again gives VIF-2, then VIF-3.
            n = ++m_nextInterface;
        }
        auto added =
            std::make_shared<SimInterface>(*this, "VIF-" + std::to_string(n),
                                           "Corvex Virtual Interface " + std::to_string(n), std::vector<CameraModel>{});
        {
            std::lock_guard lock(m_mutex);
            m_present.push_back(added);
        }
        Notify({TopologyChange::InterfaceArrived, added->GetId(), {}, {}});
    });
    map.Command("SimulatedInterfaceRemove", vendor, [this] {
        std::shared_ptr<SimInterface> removed;
        {
            std::lock_guard lock(m_mutex);
            // The first interface always stays; the newest other one goes.
            if (m_present.size() < 2)
                internal::Fail(GENICAM_ERR_ACCESS, "Only added interfaces can be removed.");
            // Held locally so that GetId still works for the notification after the entry is gone
            // from m_present.
            removed = m_present.back();
            m_present.pop_back();
        }
        Notify({TopologyChange::InterfaceRemoved, removed->GetId(), {}, {}});
    });
    return {"SimulatedInterfaceAdd", "SimulatedInterfaceRemove"};
}

}  // namespace Corvex::transport::sim
