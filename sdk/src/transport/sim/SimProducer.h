#pragma once

/*
 * The built-in producer of simulated devices: one virtual interface with the
 * cameras listed in the environment variable CORVEX_SIM_CAMERAS.
 *
 * CORVEX_SIM_CAMERAS is a comma-separated list of KIND:WIDTHxHEIGHT, KIND
 * being "mono" or "color" (also "colour"), for example
 *     CORVEX_SIM_CAMERAS="mono:1280x1024,color:640x480"
 * Widths are rounded down to a multiple of 8 (at least 64), heights to a
 * multiple of 2 (at least 16). An empty value, "none" or "0" gives no
 * camera; an entry that cannot be read is an error (CORVEX_ERR_INVALID_PARAMETER
 * naming the entry) when the system is created. When the variable is not set the
 * interface has one colour (Bayer RG) and one mono camera of 1920x1200.
 * Serial numbers count up from 21084001 in list order; device IDs are
 * "VCAM-<serial>".
 *
 * Hot-plug for tests and demos, through vendor features of the interface's
 * node map: SimulatedDeviceSpec (a KIND:WIDTHxHEIGHT string) and
 * SimulatedDeviceAdd plug a new camera in; SimulatedDeviceRemove unplugs the
 * device selected by DeviceSelector. The system's node map has
 * SimulatedInterfaceAdd / SimulatedInterfaceRemove for a second, empty
 * virtual interface. Arrivals and removals are reported to the topology
 * listener at once (device lists change at the next update).
 */

#include "transport/Transport.h"
#include "transport/sim/SimCamera.h"

#include <mutex>
#include <optional>

namespace Corvex::transport::sim
{

// Parses one KIND:WIDTHxHEIGHT entry; nullopt when it cannot be read.
std::optional<CameraModel> ParseCameraSpec(const std::string& spec);
// The camera list the environment asks for (see above); throws for an entry
// that cannot be read.
std::vector<CameraModel> CamerasFromEnvironment();

class SimProducer;

class SimInterface final : public ITLInterface
{
public:
    SimInterface(SimProducer& producer, std::string id, std::string displayName, std::vector<CameraModel> cameras);

    std::string GetId() const override { return m_id; }
    std::string GetDisplayName() const override { return m_displayName; }
    InterfaceTypeEnum GetType() const override { return InterfaceType_Custom; }
    std::vector<std::shared_ptr<IDevice>> GetDevices() const override;
    bool UpdateDevices() override;
    std::vector<std::string> AddVendorFeatures(RegisterMap& map) override;

    // Plugs a camera in; returns it.
    std::shared_ptr<SimCamera> Plug(CameraModel model);
    // Unplugs the camera with that serial number; false when there is none.
    bool Unplug(const std::string& serialNumber);

private:
    // Lets the camera report that it left and came back by itself (a reset).
    void Announce(SimCamera& camera);

    SimProducer& m_producer;
    const std::string m_id;
    const std::string m_displayName;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SimCamera>> m_present;  // what is plugged in now
    std::vector<std::shared_ptr<IDevice>> m_listed;     // what the last update found
    std::string m_pendingSpec = "mono:640x480";
    int64_t m_deviceSelector = 0;
};

class SimProducer final : public IProducer
{
public:
    explicit SimProducer(std::vector<CameraModel> cameras);

    std::string GetId() const override { return "CorvexVirtualTL"; }
    std::string GetVendorName() const override { return "Corvex"; }
    std::string GetModelName() const override { return "Corvex Virtual Transport"; }
    std::string GetVersion() const override { return "2.7.0.128"; }
    std::string GetFileName() const override { return "libCorvex.so"; }
    std::string GetPath() const override { return "(built in)"; }
    TLTypeEnum GetType() const override { return TLType_Custom; }
    std::vector<std::shared_ptr<ITLInterface>> GetInterfaces() const override;
    bool UpdateInterfaces() override;
    void SetTopologyListener(TopologyListener listener) override;
    std::vector<std::string> AddVendorFeatures(RegisterMap& map) override;

    // A serial number not used before in this process.
    std::string NextSerialNumber();
    void Notify(const TopologyChange& change);
    std::shared_ptr<SimInterface> PrimaryInterface() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<SimInterface>> m_present;
    std::vector<std::shared_ptr<ITLInterface>> m_listed;
    TopologyListener m_listener;
    uint64_t m_nextSerial = 21084001;
    int m_nextInterface = 1;
};

}  // namespace Corvex::transport::sim
