"""Be told of the camera's ExposureEnd events and match them to the frames:
each event's data starts with the ID of the frame whose exposure ended."""

import PyCorv

FRAMES = 5


class ExposureEnd(PyCorv.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.frame_ids = []  # one per event, in arrival order

    def OnDeviceEvent(self, eventName):
        payload = self.GetEventPayloadData()  # frame ID (8 bytes), then the timestamp
        if not self.frame_ids:
            print("device event %s (ID %d)" % (eventName, self.GetDeviceEventId()))
        self.frame_ids.append(int.from_bytes(payload[:8].tobytes(), "little"))


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    if cameras.GetSize() == 0:
        print("no camera found")
        cameras.Clear()
        system.ReleaseInstance()
        return
    camera = cameras[0]
    camera.Init()
    camera.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
    camera.EventNotification.SetValue(PyCorv.EventNotification_On)
    # Exactly FRAMES exposures: in continuous mode the camera goes on exposing
    # (and reporting) frames after the last one this program takes.
    camera.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_MultiFrame)
    camera.AcquisitionFrameCount.SetValue(FRAMES)
    handler = ExposureEnd()
    camera.RegisterEventHandler(handler, "EventExposureEnd")
    frame_ids = []
    camera.BeginAcquisition()
    try:
        for _ in range(FRAMES):
            # A frame's event is handled before the frame is delivered.
            image = camera.GetNextImage(2000)
            frame_ids.append(image.GetFrameID())
            image.Release()
    finally:
        camera.EndAcquisition()
        camera.UnregisterEventHandler(handler)
        camera.EventNotification.SetValue(PyCorv.EventNotification_Off)
        camera.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
        camera.DeInit()
    print("%d ExposureEnd events for %d frames" % (len(handler.frame_ids), len(frame_ids)))
    print("frame IDs of the images: %s" % " ".join(map(str, frame_ids)))
    print("frame IDs of the events: %s" % " ".join(map(str, handler.frame_ids)))
    missing = [frame for frame in frame_ids if frame not in handler.frame_ids]
    print("frames without an event: %s" % (" ".join(map(str, missing)) or "none"))
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
