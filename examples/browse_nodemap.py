"""Look up features by name in the camera's node map, show and change them."""

import PyCorv

with PyCorv.System.GetInstance() as system, system.GetCameras()[0] as camera:
    nodes = camera.GetNodeMap()
    print("%d nodes; the first are %s" % (len(nodes), ", ".join(list(nodes)[:4])))
    for name in ("DeviceModelName", "Width", "PixelFormat", "ExposureTime"):
        print(nodes[name])  # name, value, unit and access mode
    nodes["Width"].value = 320
    nodes["PixelFormat"].value = "Mono8"  # enumerations take their entry names
    print(nodes["Width"], nodes["PixelFormat"])
