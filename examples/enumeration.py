"""List the transport interfaces and the cameras on each, with their device
information from the transport layer."""

import PyCorv


def main():
    system = PyCorv.System.GetInstance()
    interfaces = system.GetInterfaces()
    print("%d interface(s)" % len(interfaces))
    for index, interface in enumerate(interfaces):
        print(
            "interface %d: %s"
            % (
                index,
                interface.TLInterface.InterfaceDisplayName.GetValue()
                if interface.TLInterface.InterfaceDisplayName
                else "(unnamed)",
            )
        )
        cameras = interface.GetCameras()
        for camera in cameras:
            device = camera.TLDevice
            print(
                "  %s %s serial %s, ID %s"
                % (
                    device.DeviceVendorName.GetValue(),
                    device.DeviceModelName.GetValue(),
                    device.DeviceSerialNumber.GetValue(),
                    device.DeviceID.GetValue(),
                )
            )
            del camera  # an interface may have no camera at all
        cameras.Clear()
    del interface
    interfaces.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
