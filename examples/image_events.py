"""Receive images in an event handler, on the SDK's acquisition thread,
while the main Python thread keeps running."""

import threading
import time

import PyCorv


class FrameCounter(PyCorv.ImageEventHandler):
    def __init__(self):
        super().__init__()
        self.frames = 0
        self.means = []
        self.threads = set()  # names of the threads the images arrived on

    def OnImageEvent(self, image):
        self.threads.add(threading.current_thread().name)
        self.frames += 1
        self.means.append(float(image.GetNDArray().mean()))
        image.Release()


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
    handler = FrameCounter()
    camera.RegisterEventHandler(handler)
    camera.BeginAcquisition()
    ticks = 0
    deadline = time.monotonic() + 0.5
    while time.monotonic() < deadline:  # the main thread is free meanwhile
        ticks += 1
        time.sleep(0.01)
    camera.EndAcquisition()
    camera.UnregisterEventHandler(handler)
    print(
        "%d frames by event on %s; main thread (%s) ticked %d times"
        % (
            handler.frames,
            ", ".join(sorted(handler.threads)) or "no thread",
            threading.current_thread().name,
            ticks,
        )
    )
    if handler.means:
        print("mean intensity of the last frame: %.1f" % handler.means[-1])
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
