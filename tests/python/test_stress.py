"""Acquisition from two cameras with image events and node reads from several
threads for a bounded time, then a clean shutdown: no deadlock, no buffer or
Python object left behind. Runs in its own interpreter (the system is a
process-wide singleton); PYCORV_STRESS_SECONDS sets the duration."""

import os
import subprocess
import sys
import textwrap

SCRIPT = textwrap.dedent("""
    import gc, sys, threading, time
    import PyCorv

    seconds = float(sys.argv[1])
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    grabbing, evented = cameras[0], cameras[1]
    for camera in (grabbing, evented):
        camera.Init()
        camera.AcquisitionFrameRateEnable.SetValue(False)

    class Counter(PyCorv.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.frames = 0
        def OnImageEvent(self, image):
            image.GetNDArray()
            self.frames += 1
            image.Release()

    handler = Counter()
    evented.RegisterEventHandler(handler)
    stop = threading.Event()
    errors, counts = [], {"grabbed": 0, "reads": 0, "writes": 0}

    def guarded(function):
        def run():
            try:
                function()
            except Exception as error:  # reported by the main thread
                errors.append(repr(error))
                stop.set()
        return run

    @guarded
    def grab():
        while not stop.is_set():
            image = grabbing.GetNextImage(1000)
            image.GetNDArray()
            image.Release()
            counts["grabbed"] += 1

    @guarded
    def read():
        while not stop.is_set():
            for camera in (grabbing, evented):
                camera.Gain.GetValue()
                camera.DeviceTemperature.GetValue()
                camera.GetNodeMap().GetNode("Width")
            counts["reads"] += 1

    @guarded
    def write():
        exposure = 1000.0
        while not stop.is_set():
            for camera in (grabbing, evented):
                camera.ExposureTime.SetValue(exposure)
            exposure = 3000.0 if exposure == 1000.0 else 1000.0
            counts["writes"] += 1
            time.sleep(0.001)

    grabbing.BeginAcquisition()
    evented.BeginAcquisition()
    gc.collect()
    objects_before = len(gc.get_objects())
    threads = [threading.Thread(target=f) for f in (grab, read, write)]
    for thread in threads:
        thread.start()
    stop.wait(seconds)
    stop.set()
    for thread in threads:
        thread.join(10)
    assert not any(thread.is_alive() for thread in threads), "a thread did not stop"
    grabbing.EndAcquisition()
    evented.EndAcquisition()
    evented.UnregisterEventHandler(handler)
    assert not errors, errors
    assert counts["grabbed"] > 0 and handler.frames > 0 and counts["reads"] > 0, (counts, handler.frames)
    assert grabbing.GetNumImagesInUse() == 0 and evented.GetNumImagesInUse() == 0
    for camera in (grabbing, evented):
        camera.DeInit()
    gc.collect()
    assert len(gc.get_objects()) - objects_before < 200, "Python objects left behind"
    del grabbing, evented, camera
    cameras.Clear()
    system.ReleaseInstance()
    print("ok", counts, handler.frames)
""")


def test_threads_acquire_read_and_shut_down_cleanly():
    build = os.environ.get(
        "PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build")
    )
    env = dict(
        os.environ,
        PYTHONPATH=os.path.join(build, "python"),
        CORVEX_SIM_CAMERAS="mono:320x240,color:320x240",
    )
    seconds = os.environ.get("PYCORV_STRESS_SECONDS", "30")
    result = subprocess.run(
        [sys.executable, "-c", SCRIPT, seconds],
        env=env,
        capture_output=True,
        text=True,
        timeout=float(seconds) + 120,
    )
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.startswith("ok"), result.stdout


DROP_SCRIPT = textwrap.dedent("""
    import gc, time
    import PyCorv

    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.AcquisitionFrameRateEnable.SetValue(False)
    calls = []

    class Handler(PyCorv.ImageEventHandler):
        def OnImageEvent(self, image):
            calls.append(1)
            image.Release()

    camera.BeginAcquisition()
    for _ in range(30):
        handler = Handler()
        camera.RegisterEventHandler(handler)
        time.sleep(0.005)
        del handler  # dropped while registered, while frames arrive on the SDK's thread
        gc.collect()
    seen = len(calls)
    time.sleep(0.1)
    assert len(calls) == seen, "a dropped handler was called"
    camera.GetNextImage(1000).Release()  # frames flow to the caller again
    camera.EndAcquisition()
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    print("ok", seen)
""")


def test_a_handler_dropped_while_registered_is_never_called_again():
    build = os.environ.get(
        "PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build")
    )
    env = dict(
        os.environ, PYTHONPATH=os.path.join(build, "python"), CORVEX_SIM_CAMERAS="mono:320x240"
    )
    result = subprocess.run(
        [sys.executable, "-c", DROP_SCRIPT], env=env, capture_output=True, text=True, timeout=120
    )
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.startswith("ok"), result.stdout
