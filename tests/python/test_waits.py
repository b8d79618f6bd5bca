"""Waiting for images from Python: Ctrl+C (SIGINT) ends a wait at once with
KeyboardInterrupt, whatever form of GetNextImage waits and whatever its
timeout, and takes nothing from the stream; timeouts keep their meaning."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest
from camera_support import PyCorv, system  # noqa: F401  (fixtures)
from conftest import PYTHON_DIR

# The child waits on a camera that delivers nothing until it is triggered.
CHILD = textwrap.dedent(
    """
    import signal, sys, time
    import PyCorv
    import _PyCorv as flat

    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    camera.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    camera.BeginAcquisition()
    raw = camera.get()  # the Camera itself, for the CameraBase_/ICameraBase_ forms

    def wait():
        return {call}

    SETUP
    print("waiting", flush=True)
    try:
        result = wait()
        print("returned", flush=True)
    except KeyboardInterrupt:
        print("interrupted at %.6f" % time.monotonic(), flush=True)
    print("in use %d" % camera.GetNumImagesInUse(), flush=True)
    # The stream goes on as if nothing had happened: the next frame is the first.
    for _ in range(2):
        camera.TriggerSoftware.Execute()
        image = camera.GetNextImage(5000)
        print("frame %d" % image.GetFrameID(), flush=True)
        image.Release()
    camera.EndAcquisition()
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_Off)
    camera.DeInit()
    del camera, raw
    cameras.Clear()
    system.ReleaseInstance()
    print("done", flush=True)
    """
)

FOREVER = 2**64 - 1
WAITS = {
    "no timeout": "camera.GetNextImage()",
    "long timeout": "camera.GetNextImage(600000)",
    "timeout and stream": "camera.GetNextImage(600000, 0)",
    "infinite timeout": "camera.GetNextImage(%d)" % FOREVER,
    "CameraBase form": "flat.CameraBase_GetNextImage(raw)",
    "ICameraBase form": "flat.ICameraBase_GetNextImage(raw, 600000)",
    "sync, no timeout": "camera.GetNextImageSync()",
    "sync, long timeout": "camera.GetNextImageSync(600000)",
}


def start_child(call, setup=""):
    env = dict(os.environ, PYTHONPATH=PYTHON_DIR, CORVEX_SIM_CAMERAS="mono:320x240")
    code = CHILD.replace("{call}", call).replace("SETUP", setup)
    child = subprocess.Popen(
        [sys.executable, "-c", code],
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    assert child.stdout.readline().strip() == "waiting", child.stderr.read()
    time.sleep(0.3)  # well inside the wait
    return child


@pytest.mark.parametrize("call", WAITS.values(), ids=WAITS.keys())
def test_sigint_interrupts_the_wait_and_loses_nothing(call):
    child = start_child(call)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    output, errors = child.communicate(timeout=60)
    assert child.returncode == 0, errors
    lines = output.splitlines()
    interrupted = [float(line.split()[-1]) for line in lines if line.startswith("interrupted at")]
    assert interrupted, output + errors
    latency = interrupted[0] - sent
    print("%s: KeyboardInterrupt %.1f ms after SIGINT" % (call, latency * 1000))
    assert latency < 1.0
    assert "in use 0" in lines  # the interrupted wait holds no image
    assert lines[-3:] == ["frame 0", "frame 1", "done"]


def test_a_signal_handler_that_does_not_raise_lets_the_wait_go_on():
    # The handler runs inside the wait (on the waiting thread, with the
    # interpreter lock): here it triggers the frame the wait then returns.
    setup = textwrap.dedent(
        """
        def on_sigint(signum, frame):
            print("handler ran", flush=True)
            camera.TriggerSoftware.Execute()
        signal.signal(signal.SIGINT, on_sigint)
        """
    )
    child = start_child("camera.GetNextImage()", setup)
    child.send_signal(signal.SIGINT)
    output, errors = child.communicate(timeout=60)
    assert child.returncode == 0, errors
    lines = output.splitlines()
    assert lines[:2] == ["handler ran", "returned"], output
    # The handler's frame was returned (and is still held); the next ones follow it.
    assert lines[-3:] == ["frame 1", "frame 2", "done"]


@pytest.fixture
def triggered_camera(system, PyCorv):
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    camera.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    camera.BeginAcquisition()
    yield camera
    camera.EndAcquisition()
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_Off)
    camera.DeInit()
    del camera
    cameras.Clear()


@pytest.mark.parametrize("timeout", [0, 1, 45, 130])
def test_timeouts_keep_their_length_code_and_text(triggered_camera, PyCorv, timeout):
    start = time.monotonic()
    with pytest.raises(PyCorv.CorvexException) as error:
        triggered_camera.GetNextImage(timeout)
    waited = time.monotonic() - start
    assert error.value.errorcode == -1011
    assert error.value.message == "Failed waiting for an image (timeout %d ms)." % timeout
    assert waited >= timeout / 1000.0  # the slices add up to the whole timeout
    triggered_camera.TriggerSoftware.Execute()
    image = triggered_camera.GetNextImage(5000)
    image.Release()


def test_a_timeout_with_every_buffer_held_tells_what_to_do(system, PyCorv):
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.TLStream.StreamBufferCountMode.SetValue(PyCorv.StreamBufferCountMode_Manual)
    camera.TLStream.StreamBufferCountManual.SetValue(3)
    camera.BeginAcquisition()
    try:
        held = [camera.GetNextImage(5000) for _ in range(3)]
        with pytest.raises(PyCorv.CorvexException) as error:
            camera.GetNextImage(50)
        assert error.value.errorcode == -1011
        assert error.value.message.startswith(
            "Failed waiting for an image (timeout 50 ms). All 3 buffers"
        )
        assert "Release()" in error.value.message
        for image in held:
            image.Release()
        camera.GetNextImage(5000).Release()
    finally:
        camera.EndAcquisition()
        camera.TLStream.StreamBufferCountMode.SetValue(PyCorv.StreamBufferCountMode_Auto)
        camera.DeInit()
        del camera
        cameras.Clear()
