#include "transport/ProducerSet.h"

#include "transport/sim/SimProducer.h"
#ifdef CORVEX_WITH_ARAVIS
#include "transport/aravis/AravisProducer.h"
#endif

#include <cstdlib>

namespace Corvex::transport
{

ProducerSet::ProducerSet(std::vector<std::shared_ptr<IProducer>> producers) : m_producers(std::move(producers)) {}

std::string ProducerSet::GetId() const
{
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

std::vector<std::shared_ptr<ITLInterface>> ProducerSet::GetInterfaces() const
{
    std::vector<std::shared_ptr<ITLInterface>> all;
    for (const auto& producer : m_producers)
        for (auto& iface : producer->GetInterfaces())
            all.push_back(std::move(iface));
    return all;
}

bool ProducerSet::UpdateInterfaces()
{
    bool changed = false;
    for (const auto& producer : m_producers)
        changed = producer->UpdateInterfaces() || changed;
    return changed;
}

void ProducerSet::SetTopologyListener(TopologyListener listener)
{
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
    if (off != "0" && off != "off" && off != "false" && off != "no")
        producers.push_back(std::make_shared<sim::SimProducer>(sim::CamerasFromEnvironment()));
#ifdef CORVEX_WITH_ARAVIS
    producers.push_back(aravis::CreateProducer());
#endif
    return std::make_shared<ProducerSet>(std::move(producers));
}

}  // namespace Corvex::transport
