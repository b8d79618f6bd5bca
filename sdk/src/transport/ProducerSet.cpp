/*
 * Joins several producers into one and, if serial numbers are given, hides the other cameras.
 * Identity questions go to the first producer, with built-in answers when there is none, while
 * interfaces, updates, listeners and vendor features go through all producers in order. The serial
 * filter works in two places: GetInterfaces wraps the interfaces so that their device lists are
 * cut down, and SetTopologyListener wraps the listener so that device events are cut down to
 * match. CreateProducers builds the set from environment variables.
 */
#include "transport/ProducerSet.h"

#include "transport/sim/SimProducer.h"
#ifdef CORVEX_WITH_ARAVIS
#include "transport/aravis/AravisProducer.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace Corvex::transport
{

namespace
{

// An interface that lists only the devices with the chosen serial numbers.
class SerialFilteredInterface final : public ITLInterface
{
public:
    SerialFilteredInterface(std::shared_ptr<ITLInterface> inner, const std::set<std::string>& serialNumbers)
        : m_inner(std::move(inner)), m_serialNumbers(serialNumbers)
    {
    }

    std::string GetId() const override { return m_inner->GetId(); }
    std::string GetDisplayName() const override { return m_inner->GetDisplayName(); }
    InterfaceTypeEnum GetType() const override { return m_inner->GetType(); }
    std::vector<std::shared_ptr<IDevice>> GetDevices() const override
    {
        auto devices = m_inner->GetDevices();
        // The inner interface returned its list by value, so erasing here leaves its own devices
        // alone.
        std::erase_if(devices,
                      [&](const auto& device) { return !m_serialNumbers.contains(device->GetInfo().serialNumber); });
        return devices;
    }
    bool UpdateDevices() override
    {
        // The inner result is dropped on purpose: it may report a change that concerns only hidden
        // cameras. The filtered lists before and after are compared instead. They hold pointers,
        // so a new object for the same camera counts as a change too.
        const auto before = GetDevices();
        m_inner->UpdateDevices();
        return GetDevices() != before;
    }
    std::vector<std::string> AddVendorFeatures(RegisterMap& map) override { return m_inner->AddVendorFeatures(map); }
    HostAdapterInfo GetHostAdapter() const override { return m_inner->GetHostAdapter(); }

private:
    const std::shared_ptr<ITLInterface> m_inner;
    const std::set<std::string> m_serialNumbers;
};

// The serial numbers named by CORVEX_CAMERA_SERIAL; nullopt: every camera.
std::optional<std::set<std::string>> SerialNumbersFromEnvironment()
{
    const char* value = std::getenv("CORVEX_CAMERA_SERIAL");
    if (value == nullptr)
        return std::nullopt;
    std::set<std::string> serials;
    std::stringstream list(value);
    std::string serial;
    // Spaces go and empty items are skipped, so "A1, B2,,A1" gives the set {A1, B2}. Spaces inside
    // an item go as well: "A 1" becomes A1.
    while (std::getline(list, serial, ','))
    {
        std::erase_if(serial, [](unsigned char c) { return std::isspace(c); });
        if (!serial.empty())
            serials.insert(serial);
    }
    if (serials.empty())
        return std::nullopt;  // set but blank: as if unset
    return serials;
}

}  // namespace

ProducerSet::ProducerSet(std::vector<std::shared_ptr<IProducer>> producers,
                         std::optional<std::set<std::string>> serialNumbers)
    : m_producers(std::move(producers)), m_serialNumbers(std::move(serialNumbers))
{
}

std::string ProducerSet::GetId() const
{
    // The constructor keeps the producers' order, so the first one passed in supplies the whole
    // identity.
    return m_producers.empty() ? "CorvexTL" : m_producers.front()->GetId();
}

std::string ProducerSet::GetVendorName() const
{
    return m_producers.empty() ? "Corvex" : m_producers.front()->GetVendorName();
}

std::string ProducerSet::GetModelName() const
{
    return m_producers.empty() ? "Corvex Transport" : m_producers.front()->GetModelName();
}

std::string ProducerSet::GetVersion() const
{
    return m_producers.empty() ? "" : m_producers.front()->GetVersion();
}

std::string ProducerSet::GetFileName() const
{
    return m_producers.empty() ? "libCorvex.so" : m_producers.front()->GetFileName();
}

std::string ProducerSet::GetPath() const
{
    return m_producers.empty() ? "(built in)" : m_producers.front()->GetPath();
}

TLTypeEnum ProducerSet::GetType() const
{
    return m_producers.empty() ? TLType_Custom : m_producers.front()->GetType();
}

// With a filter, each call makes new wrapper objects, so pointers from two calls differ even for
// the same interface. An interface stays listed even when the filter hides all its devices.
std::vector<std::shared_ptr<ITLInterface>> ProducerSet::GetInterfaces() const
{
    std::vector<std::shared_ptr<ITLInterface>> all;
    for (const auto& producer : m_producers)
        for (auto& iface : producer->GetInterfaces())
            if (m_serialNumbers)
                all.push_back(std::make_shared<SerialFilteredInterface>(std::move(iface), *m_serialNumbers));
            else
                all.push_back(std::move(iface));
    return all;
}

bool ProducerSet::UpdateInterfaces()
{
    bool changed = false;
    // The call stands to the left of || so that it runs for each producer; the other way round,
    // the first change would stop the later ones from updating.
    for (const auto& producer : m_producers)
        changed = producer->UpdateInterfaces() || changed;
    return changed;
}

void ProducerSet::SetTopologyListener(TopologyListener listener)
{
    // An empty listener is passed on unwrapped, so producers still see it as empty; a wrapper
    // around it would look callable and throw when called. The wrapper holds its own copy of the
    // serial numbers and so does not depend on this object's lifetime.
    if (m_serialNumbers && listener)
        listener = [serials = *m_serialNumbers, all = std::move(listener)](const TopologyChange& change) {
            const bool device =
                change.kind == TopologyChange::DeviceArrived || change.kind == TopologyChange::DeviceRemoved;
            // Only device events are filtered; changes of another kind reach the listener whatever
            // their serial number.
            if (!device || serials.contains(change.serialNumber))
                all(change);
        };
    for (const auto& producer : m_producers)
        producer->SetTopologyListener(listener);
}

std::vector<std::string> ProducerSet::AddVendorFeatures(RegisterMap& map)
{
    std::vector<std::string> names;
    for (const auto& producer : m_producers)
        for (auto& name : producer->AddVendorFeatures(map))
            names.push_back(std::move(name));
    return names;
}

std::shared_ptr<IProducer> CreateProducers()
{
    std::vector<std::shared_ptr<IProducer>> producers;
    const char* simulation = std::getenv("CORVEX_SIMULATION");
    const std::string off = simulation != nullptr ? simulation : "";
    // Only these four exact spellings leave the simulation out; an unset or blank variable keeps
    // it. It is added first, so its identity is the one shown when it is present.
    if (off != "0" && off != "off" && off != "false" && off != "no")
        producers.push_back(std::make_shared<sim::SimProducer>(sim::CamerasFromEnvironment()));
#ifdef CORVEX_WITH_ARAVIS
    producers.push_back(aravis::CreateProducer());
#endif
    return std::make_shared<ProducerSet>(std::move(producers), SerialNumbersFromEnvironment());
}

}  // namespace Corvex::transport
