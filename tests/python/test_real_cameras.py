"""Real cameras through PyCorv: Aravis's GigE Vision emulator on loopback, driven
as a user drives a camera (enumerate, features, acquisition into NumPy, image
events, stop/start, the camera unplugged mid-stream).

Every scenario runs in a fresh interpreter inside its own network namespace that
holds only the loopback interface (`unshare --net`), so discovery broadcasts and
stream packets never leave the machine. The interpreter checks the namespace
before it touches the network; where no namespace can be made the tests skip.
"""

import fcntl
import os
import socket
import struct
import subprocess
import sys
import time

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
EMULATOR = os.path.join(BUILD_DIR, "bin", "corvex_fake_gige")
SERIAL = "21090002"
SKIP = 77  # exit status of a scenario that cannot run safely

SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1


def enter_checked_namespace():
    """Brings loopback up; exits with SKIP unless loopback is all there is."""
    names = [name for _, name in socket.if_nameindex()]
    if names != ["lo"]:
        print("not in a private network namespace (interfaces: %s)" % names)
        sys.exit(SKIP)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(probe, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(probe, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))


class Emulator:
    """The emulator program, answering on loopback until stopped."""

    def __init__(self, serial=SERIAL):
        self.process = subprocess.Popen(
            [EMULATOR, "-i", "lo", "-s", serial], stdout=subprocess.PIPE, text=True
        )
        if self.process.stdout.readline().strip() != "ready":
            self.stop()
            raise RuntimeError("the emulator did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)


def open_emulated(PyCorv):
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(SERIAL)
    assert camera is not None and camera.IsValid(), "the emulated camera was not discovered"
    return system, cameras, camera


def close(system, cameras, camera):
    """De-initialises the camera; the system goes with the interpreter."""
    if camera.IsInitialized():
        camera.DeInit()
    cameras.Clear()


def configure(PyCorv, camera, width, height):
    nodemap = camera.GetNodeMap()
    PyCorv.CIntegerPtr(nodemap.GetNode("Width")).SetValue(width)
    PyCorv.CIntegerPtr(nodemap.GetNode("Height")).SetValue(height)
    PyCorv.CEnumerationPtr(nodemap.GetNode("PixelFormat")).FromString("Mono8")
    rate = PyCorv.CFloatPtr(nodemap.GetNode("AcquisitionFrameRate"))
    rate.SetValue(rate.GetMax())


def expected_frame(first, width, height):
    """The emulator's diagonal ramp, moving one grey level per frame."""
    import numpy

    y, x = numpy.mgrid[0:height, 0:width]
    return ((int(first) + x + y) % 255).astype(numpy.uint8)


def scenario_enumerate_and_features(PyCorv):
    system, cameras, camera = open_emulated(PyCorv)
    serials = [c.TLDevice.DeviceSerialNumber.GetValue() for c in cameras]
    assert SERIAL in serials and len(serials) >= 2, serials  # beside the simulated camera
    device = camera.TLDevice
    assert device.DeviceVendorName.GetValue() == "Aravis"
    assert device.GevDeviceIPAddress.GetValue() == 0x7F000001
    names = [i.TLInterface.InterfaceID.GetValue() for i in system.GetInterfaces()]
    assert "GEV-lo" in names, names
    camera.Init()
    nodemap = camera.GetNodeMap()
    width = PyCorv.CIntegerPtr(nodemap.GetNode("Width"))
    width.SetValue(320)
    assert width.GetValue() == 320
    assert PyCorv.CStringPtr(nodemap.GetNode("DeviceVendorName")).GetValue() == "Aravis"
    close(system, cameras, camera)


def scenario_acquire_into_numpy(PyCorv):
    import numpy

    system, cameras, camera = open_emulated(PyCorv)
    camera.Init()
    configure(PyCorv, camera, 640, 480)
    last = None
    incomplete = 0
    camera.BeginAcquisition()
    for index in range(300):
        image = camera.GetNextImage(5000)
        if image.IsIncomplete():
            # A frame that lost packets on a busy host says so and is not compared.
            assert image.GetImageStatus() != PyCorv.IMAGE_NO_ERROR
            incomplete += 1
            image.Release()
            continue
        pixels = image.GetNDArray()
        assert pixels.shape == (480, 640) and pixels.dtype == numpy.uint8
        assert numpy.array_equal(pixels, expected_frame(pixels[0, 0], 640, 480)), index
        assert last is None or image.GetFrameID() != last  # a new frame each time
        last = image.GetFrameID()
        image.Release()
    camera.EndAcquisition()
    stream = camera.TLStream
    assert stream.StreamReceivedFrameCount.GetValue() >= 300
    assert stream.StreamIncompleteFrameCount.GetValue() >= incomplete
    assert incomplete < 150, incomplete  # a loaded host loses packets, not most frames
    close(system, cameras, camera)


def scenario_events_and_restarts(PyCorv):
    system, cameras, camera = open_emulated(PyCorv)
    camera.Init()
    configure(PyCorv, camera, 320, 240)
    for _ in range(3):
        camera.BeginAcquisition()
        for _ in range(10):
            camera.GetNextImage(5000).Release()
        camera.EndAcquisition()

    class Frames(PyCorv.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.good = self.bad = 0

        def OnImageEvent(self, image):
            import numpy

            if image.IsIncomplete():  # lost packets on a busy host: not compared
                image.Release()
                return
            pixels = image.GetNDArray()
            same = numpy.array_equal(pixels, expected_frame(pixels[0, 0], 320, 240))
            if same:
                self.good += 1
            else:
                self.bad += 1
            image.Release()

    handler = Frames()
    camera.RegisterEventHandler(handler)
    camera.BeginAcquisition()
    deadline = time.monotonic() + 20
    while handler.good < 50 and time.monotonic() < deadline:
        time.sleep(0.01)
    camera.EndAcquisition()
    camera.UnregisterEventHandler(handler)
    assert handler.good >= 50 and handler.bad == 0, (handler.good, handler.bad)
    close(system, cameras, camera)


def scenario_unplugged_mid_stream(PyCorv, emulator):
    class Removal(PyCorv.DeviceRemovalEventHandler):
        def __init__(self):
            super().__init__()
            self.count = 0

        def OnDeviceRemoval(self, serial):
            self.count += 1

    removal = Removal()
    system, cameras, camera = open_emulated(PyCorv)
    system.RegisterInterfaceEventHandler(removal, False)
    camera.Init()
    configure(PyCorv, camera, 320, 240)
    camera.BeginAcquisition()
    camera.GetNextImage(5000).Release()
    emulator.stop()
    error = None
    deadline = time.monotonic() + 30
    while error is None and time.monotonic() < deadline:
        try:
            camera.GetNextImage(1000).Release()
        except PyCorv.CorvexException as e:
            if "timeout" not in str(e).lower():
                error = str(e)
    assert error is not None and SERIAL in error, error
    deadline = time.monotonic() + 10
    while removal.count == 0 and time.monotonic() < deadline:
        time.sleep(0.01)
    assert removal.count == 1
    camera.EndAcquisition()
    camera.DeInit()
    system.UnregisterInterfaceEventHandler(removal)
    close(system, cameras, camera)


def scenario_examples_unchanged(PyCorv):
    """The examples that take the first camera, with only real cameras to see."""
    env = dict(os.environ, CORVEX_SIMULATION="0")
    for example in ("enumeration.py", "nodemap_browsing.py", "image_events.py"):
        result = subprocess.run(
            [sys.executable, os.path.join(ROOT, "examples", example)],
            env=env,
            capture_output=True,
            text=True,
            timeout=120,
        )
        assert result.returncode == 0, (example, result.stdout, result.stderr)
        assert "Aravis" in result.stdout or "frames by event" in result.stdout, (
            example,
            result.stdout,
        )
        assert not result.stdout.startswith("0 frames"), (example, result.stdout)


def scenario_unmapped_register_read(PyCorv):
    """Aravis's emulator falls over on a read beyond its memory (so it runs in a
    process of its own here): the read fails like one the camera never answers."""
    system, cameras, camera = open_emulated(PyCorv)
    camera.Init()
    width = PyCorv.CIntegerPtr(camera.GetNodeMap().GetNode("Width")).GetValue()
    assert socket.ntohl(camera.ReadPort(0x100)) == width  # the register behind Width, big-endian
    error = None
    try:
        camera.ReadPort(0xFFFFFF00)
    except PyCorv.CorvexException as e:
        error = str(e)
    assert error is not None and SERIAL in error and "0xffffff00" in error, error
    try:
        camera.DeInit()
    except PyCorv.CorvexException:
        pass  # the camera is gone
    close(system, cameras, camera)


def scenario_examples_by_serial(PyCorv):
    """CORVEX_CAMERA_SERIAL points the examples that take the first camera at the
    emulated one, with a simulated camera listed first otherwise."""
    env = dict(os.environ, CORVEX_CAMERA_SERIAL=SERIAL)
    outputs = {}
    for example in ("enumeration.py", "nodemap_browsing.py"):
        result = subprocess.run(
            [sys.executable, os.path.join(ROOT, "examples", example)],
            env=env,
            capture_output=True,
            text=True,
            timeout=120,
        )
        assert result.returncode == 0, (example, result.stdout, result.stderr)
        outputs[example] = result.stdout
    listed = [line for line in outputs["enumeration.py"].splitlines() if " serial " in line]
    assert len(listed) == 1 and SERIAL in listed[0], outputs["enumeration.py"]
    assert "Aravis" in outputs["nodemap_browsing.py"], outputs["nodemap_browsing.py"][:2000]


SCENARIOS = [
    "enumerate_and_features",
    "acquire_into_numpy",
    "events_and_restarts",
    "unplugged_mid_stream",
    "examples_unchanged",
    "unmapped_register_read",
    "examples_by_serial",
]


def namespace_problem():
    try:
        probe = subprocess.run(["unshare", "--net", "true"], capture_output=True, text=True)
    except OSError as e:
        return "unshare is not available: %s" % e
    return None if probe.returncode == 0 else "cannot create a network namespace: " + probe.stderr


@pytest.mark.parametrize("scenario", SCENARIOS)
def test_emulated_gige_camera(scenario):
    if not os.path.exists(EMULATOR):
        pytest.skip("built without the GigE Vision producer (libaravis-dev missing)")
    problem = namespace_problem()
    if problem:
        pytest.skip(problem)
    env = dict(
        os.environ,
        PYTHONPATH=os.path.join(BUILD_DIR, "python"),
        CORVEX_GEV_INTERFACES="lo",
        CORVEX_U3V="0",
        CORVEX_SIM_CAMERAS="mono:640x480",
    )
    result = subprocess.run(
        ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__), scenario],
        env=env,
        capture_output=True,
        text=True,
        timeout=300,
    )
    if result.returncode == SKIP:
        pytest.skip(result.stdout.strip())
    assert result.returncode == 0, result.stdout + result.stderr


def main(scenario):
    enter_checked_namespace()
    import PyCorv

    emulator = Emulator()
    try:
        run = globals()["scenario_" + scenario]
        if scenario == "unplugged_mid_stream":
            run(PyCorv, emulator)
        else:
            run(PyCorv)
    finally:
        emulator.stop()


if __name__ == "__main__":
    main(sys.argv[1])
