"""Event delivery latency: from the moment the simulated camera stamps a frame
(on its own thread) to the start of the Python method that receives it, for
image events and for ExposureEnd device events. The camera's clock is the
host's monotonic clock shifted by its time base, which a timestamp latch reveals.

    PYTHONPATH=build/python .venv/bin/python bench/bench_events.py
"""

import os
import statistics
import sys
import threading
import time

os.environ["CORVEX_SIM_CAMERAS"] = "mono:160x120"
build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
sys.path.insert(0, os.path.join(build, "python"))

import PyCorv  # noqa: E402

FRAMES = 2000


def clock_offset(camera):
    """Host monotonic ns minus camera ns, from the narrowest of several latches."""
    best = None
    for _ in range(50):
        before = time.monotonic_ns()
        camera.TimestampLatch.Execute()
        after = time.monotonic_ns()
        latched = camera.TimestampLatchValue.GetValue()
        if best is None or after - before < best[0]:
            best = (after - before, (before + after) // 2 - latched)
    return best[1]


class Images(PyCorv.ImageEventHandler):
    def __init__(self):
        super().__init__()
        self.latencies, self.done = [], threading.Event()

    def OnImageEvent(self, image):
        now = time.monotonic_ns()
        self.latencies.append(now - image.GetTimeStamp())
        image.Release()
        if len(self.latencies) >= FRAMES:
            self.done.set()


class ExposureEnd(PyCorv.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.latencies = []

    def OnDeviceEvent(self, eventName):
        now = time.monotonic_ns()
        self.latencies.append(now - self.stamp())

    def stamp(self):
        payload = self.GetEventPayloadData()
        return int(payload[8:16].view("<u8")[0])


def report(name, latencies, offset):
    micro = sorted((value - offset) / 1000 for value in latencies[100:])  # after warm-up
    p99 = micro[int(len(micro) * 0.99) - 1]
    print(
        "%-22s median %7.1f us   p99 %7.1f us   (%d events)"
        % (name, statistics.median(micro), p99, len(micro))
    )


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.AcquisitionFrameRateEnable.SetValue(True)
    camera.AcquisitionFrameRate.SetValue(500.0)
    camera.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
    camera.EventNotification.SetValue(PyCorv.EventNotification_On)
    offset = clock_offset(camera)

    images, events = Images(), ExposureEnd()
    camera.RegisterEventHandler(images)
    camera.RegisterEventHandler(events, "EventExposureEnd")
    camera.BeginAcquisition()
    images.done.wait(60)
    camera.EndAcquisition()
    camera.UnregisterEventHandler(images)
    camera.UnregisterEventHandler(events)
    print("camera thread -> Python method, 160x120 Mono8 at 500 frames/s:")
    report("image event", images.latencies, offset)
    report("ExposureEnd event", events.latencies, offset)

    camera.EventNotification.SetValue(PyCorv.EventNotification_Off)
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
