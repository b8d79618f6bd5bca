#pragma once

// Node maps whose registers live in this process: the transport-layer node
// maps of the system, interfaces, devices and streams, and the port adapter
// that connects a device's node map to the device.

#include "Corvex/GenApi/IPort.h"
#include "Corvex/GenApi/NodeMap.h"
#include "transport/RegisterMap.h"
#include "transport/Transport.h"

#include <memory>
#include <string>

namespace Corvex::transport
{

// A node map over a RegisterMap, built and connected in one step.
class HostNodeMap
{
public:
    HostNodeMap(std::unique_ptr<RegisterMap> registers, const std::string& modelName, const std::string& toolTip);
    HostNodeMap(const HostNodeMap&) = delete;
    HostNodeMap& operator=(const HostNodeMap&) = delete;

    GenApi::INodeMap& Map() { return m_map; }
    const RegisterMap& Registers() const { return *m_registers; }

private:
    struct Port final : GenApi::IPort
    {
        explicit Port(const RegisterMap& r) : registers(r) {}
        GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
        void Read(void* buffer, int64_t address, int64_t length) override;
        void Write(const void* buffer, int64_t address, int64_t length) override;
        const RegisterMap& registers;
    };

    std::unique_ptr<RegisterMap> m_registers;
    Port m_port;
    GenApi::NodeMap m_map;
};

// Connects a device node map to a device's register space.
class DevicePort final : public GenApi::IPort
{
public:
    explicit DevicePort(std::shared_ptr<IDevice> device) : m_device(std::move(device)) {}
    GenApi::EAccessMode GetAccessMode() const override;
    void Read(void* buffer, int64_t address, int64_t length) override;
    void Write(const void* buffer, int64_t address, int64_t length) override;

private:
    std::shared_ptr<IDevice> m_device;
};

}  // namespace Corvex::transport
