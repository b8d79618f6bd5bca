#pragma once

/*
 * The producers the system asks for interfaces and cameras: the simulated one
 * and, when the library is built with Aravis, the GigE Vision / USB3 Vision
 * one, side by side as one producer.
 *
 * CORVEX_SIMULATION=0 (or "off") leaves the simulated producer out, so that a
 * program on a real network sees only real cameras. CORVEX_CAMERA_SERIAL
 * (comma-separated serial numbers) lists only the cameras with those serial
 * numbers, so that any program that takes "the first camera" can be pointed
 * at one camera among several. The system node map shows the first
 * producer's identity.
 */

#include "transport/Transport.h"

#include <optional>
#include <set>

namespace Corvex::transport
{

class ProducerSet final : public IProducer
{
public:
    // serialNumbers: the only cameras listed; nullopt lists every camera.
    explicit ProducerSet(std::vector<std::shared_ptr<IProducer>> producers,
                         std::optional<std::set<std::string>> serialNumbers = std::nullopt);

    std::string GetId() const override;
    std::string GetVendorName() const override;
    std::string GetModelName() const override;
    std::string GetVersion() const override;
    std::string GetFileName() const override;
    std::string GetPath() const override;
    TLTypeEnum GetType() const override;
    std::vector<std::shared_ptr<ITLInterface>> GetInterfaces() const override;
    bool UpdateInterfaces() override;
    void SetTopologyListener(TopologyListener listener) override;
    std::vector<std::string> AddVendorFeatures(RegisterMap& map) override;

private:
    const std::vector<std::shared_ptr<IProducer>> m_producers;
    const std::optional<std::set<std::string>> m_serialNumbers;
};

// The producers the environment asks for (see above).
std::shared_ptr<IProducer> CreateProducers();

}  // namespace Corvex::transport
