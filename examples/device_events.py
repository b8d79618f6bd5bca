"""Be told of the camera's ExposureEnd events, and read their data."""

import time

import PyCorv


class ExposureEnd(PyCorv.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.count = 0

    def OnDeviceEvent(self, eventName):
        self.count += 1
        if self.count == 1:
            print("device event %s (ID %d)" % (eventName, self.GetDeviceEventId()))


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
    camera.EventNotification.SetValue(PyCorv.EventNotification_On)
    handler = ExposureEnd()
    camera.RegisterEventHandler(handler, "EventExposureEnd")
    camera.BeginAcquisition()
    for _ in range(5):
        camera.GetNextImage(2000).Release()
    time.sleep(0.1)
    camera.EndAcquisition()
    camera.UnregisterEventHandler(handler)
    print("%d ExposureEnd events for 5 frames" % handler.count)
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
