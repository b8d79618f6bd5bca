"""Count the images an event handler receives while the camera streams."""

import time

import PyCorv


class Counter(PyCorv.ImageEventHandler):
    def __init__(self) -> None:
        super().__init__()  # makes the native handler: required
        self.images = 0

    def OnImageEvent(self, image: PyCorv.ImagePtr) -> None:  # on the SDK's thread
        self.images += 1
        image.Release()


with PyCorv.System.GetInstance() as system, system.GetCameras()[0] as camera:
    counter = Counter()
    camera.RegisterEventHandler(counter)
    with camera.acquisition():  # BeginAcquisition() ... EndAcquisition()
        time.sleep(0.5)
    camera.UnregisterEventHandler(counter)
    print("%d images in half a second" % counter.images)
