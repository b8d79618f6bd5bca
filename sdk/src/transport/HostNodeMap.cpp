/*
 * Passes a node map's reads and writes on to a RegisterMap in this process or to a device. Both
 * ports get signed addresses and lengths, check them with CheckRange, and only then cast them to
 * the unsigned types their targets take.
 */
#include "transport/HostNodeMap.h"

#include "Internal.h"

namespace Corvex::transport
{

namespace
{
void CheckRange(int64_t address, int64_t length)
{
    // Without this check the callers' casts would turn -1 into 2^64 - 1.
    if (address < 0 || length < 0)
        internal::Fail(CORVEX_ERR_INVALID_ADDRESS, "Negative register address or length.");
}
}  // namespace

HostNodeMap::HostNodeMap(std::unique_ptr<RegisterMap> registers, const std::string& modelName,
                         const std::string& toolTip)
    : m_registers(std::move(registers)), m_port(*m_registers), m_map(GenICam::gcstring(modelName.c_str()))
{
    // The XML is taken once, here, so the features must be in the RegisterMap before it is handed
    // over.
    m_map.LoadXMLFromString(GenICam::gcstring(m_registers->Xml(modelName, "Corvex", toolTip).c_str()));
    if (!m_map.Connect(&m_port))
        internal::Fail(CORVEX_ERR_ERROR, "The node map of " + modelName + " has no port.");
}

void HostNodeMap::Port::Read(void* buffer, int64_t address, int64_t length)
{
    CheckRange(address, length);
    registers.Read(static_cast<uint64_t>(address), buffer, static_cast<size_t>(length));
}

void HostNodeMap::Port::Write(const void* buffer, int64_t address, int64_t length)
{
    CheckRange(address, length);
    registers.Write(static_cast<uint64_t>(address), buffer, static_cast<size_t>(length));
}

GenApi::EAccessMode DevicePort::GetAccessMode() const
{
    // Asked anew on each call, so the mode follows the connection.
    return m_device->IsConnected() ? GenApi::RW : GenApi::NA;
}

void DevicePort::Read(void* buffer, int64_t address, int64_t length)
{
    CheckRange(address, length);
    m_device->ReadPort(static_cast<uint64_t>(address), buffer, static_cast<size_t>(length));
}

void DevicePort::Write(const void* buffer, int64_t address, int64_t length)
{
    CheckRange(address, length);
    m_device->WritePort(static_cast<uint64_t>(address), buffer, static_cast<size_t>(length));
}

}  // namespace Corvex::transport
