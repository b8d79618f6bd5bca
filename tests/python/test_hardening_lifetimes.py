"""Objects kept past the life of what they belong to fail with a clear error
instead of reaching freed memory: node maps and nodes after DeInit, feature
members of a camera that was unplugged and dropped, objects after delete_,
and owned values of types without a class (iterators, node handles).

Programs that used to crash run in a subprocess, so that a regression fails
its test instead of ending the test run."""

import os
import subprocess
import sys
import textwrap

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
BUILD_PYTHON = os.path.join(
    os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build")), "python"
)

PROLOGUE = """
import os, threading
os.environ["CORVEX_SIM_CAMERAS"] = "mono:64x48"
import PyCorv, _PyCorv
system = PyCorv.System.GetInstance()
"""


def run_program(body, tmp_path):
    """Runs PROLOGUE + body in a fresh interpreter; returns its output lines."""
    script = tmp_path / "program.py"
    script.write_text(PROLOGUE + textwrap.dedent(body))
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON)
    env.pop("CORVEX_SIM_CAMERAS", None)
    result = subprocess.run(
        [sys.executable, str(script)], env=env, capture_output=True, text=True, timeout=300
    )
    assert result.returncode == 0, (result.returncode, result.stdout, result.stderr)
    return result.stdout.splitlines()


def not_initialized(PyCorv, call):
    with pytest.raises(PyCorv.CorvexException) as info:
        call()
    assert info.value.errorcode == PyCorv.CORVEX_ERR_NOT_INITIALIZED
    assert "Camera is not initialized" in str(info.value)


def test_node_map_and_nodes_kept_across_deinit(PyCorv, mono):
    node_map = mono.GetNodeMap()
    width = PyCorv.CIntegerPtr(node_map.GetNode("Width"))

    class Silent(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            pass

    callback = Silent()
    PyCorv.RegisterNodeCallback(node_map.GetNode("Width"), callback)
    mono.DeInit()
    PyCorv.DeregisterNodeCallback(callback)  # ending a registration needs no device
    try:
        for call in (
            lambda: node_map.GetNode("Width"),
            node_map.GetNumNodes,
            node_map.GetNodes,
            width.GetValue,
            lambda: width.SetValue(320),
        ):
            not_initialized(PyCorv, call)
    finally:
        mono.Init()
    # The same map serves again after Init, and so do the nodes taken from it.
    assert mono.GetNodeMap().this == node_map.this
    width.SetValue(320)
    assert mono.Width.GetValue() == 320
    width.SetValue(640)


def test_feature_member_outlives_its_unplugged_camera(tmp_path):
    lines = run_program(
        """
        interfaces = system.GetInterfaces()
        nodes = interfaces[0].GetTLNodeMap()
        cameras = system.GetCameras()
        camera = cameras[0]
        camera.Init()
        width = camera.Width
        PyCorv.CIntegerPtr(nodes.GetNode("SimulatedDeviceSelector")).SetValue(0)
        PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceRemove")).Execute()
        cameras.Clear()
        del camera
        system.UpdateCameras()
        try:
            width.GetValue()
            print("read")
        except PyCorv.CorvexException as error:
            print("refused", error.errorcode)
        del width
        print("done")
        """,
        tmp_path,
    )
    assert lines[-1] == "done" and (lines[0] == "read" or lines[0].startswith("refused"))


def test_members_kept_after_the_unplugged_camera_went_release_it_at_last(tmp_path):
    lines = run_program(
        """
        interfaces = system.GetInterfaces()
        nodes = interfaces[0].GetTLNodeMap()
        cameras = system.GetCameras()
        camera = cameras[0]
        camera.Init()
        device, width = camera.TLDevice, camera.Width
        serial = device.DeviceSerialNumber  # a member of a member
        PyCorv.CIntegerPtr(nodes.GetNode("SimulatedDeviceSelector")).SetValue(0)
        PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceRemove")).Execute()
        cameras.Clear()
        del camera, device
        system.UpdateCameras()
        for feature in (width, serial):
            try:
                feature.GetValue()
            except PyCorv.CorvexException:
                pass
        del width  # the camera still lives for serial
        try:
            serial.GetValue()
        except PyCorv.CorvexException:
            pass
        del serial  # the camera goes here, with its device gone
        print("done")
        """,
        tmp_path,
    )
    assert lines[-1] == "done"


# What a program may still hold when it releases the system. Feature members
# of a dropped camera or interface are not the program's references to it:
# they keep the object they point into alive, but do not stop the release.
@pytest.mark.parametrize(
    "kept, released",
    [
        ("camera.TLDevice", True),
        ("camera.Width", True),
        ("camera.TLDevice.DeviceSerialNumber", True),
        ("camera.TLStream", True),
        ("interface.TLInterface", True),
        ("interface.TLInterface.InterfaceID", True),
        ("camera", False),
        ("interface", False),
        ("cameras", False),
    ],
)
def test_release_with_members_of_dropped_objects_still_held(tmp_path, kept, released):
    lines = run_program(
        f"""
        interfaces = system.GetInterfaces()
        interface = interfaces[0]
        cameras = system.GetCameras()
        camera = cameras[0]
        camera.Init()
        kept = {kept}
        camera.DeInit()
        if kept is not cameras:
            cameras.Clear()
        interfaces.Clear()
        del camera, interface
        try:
            system.ReleaseInstance()
            print("released")
        except PyCorv.CorvexException as error:
            print("refused", error.errorcode == PyCorv.CORVEX_ERR_RESOURCE_IN_USE)
        del kept  # what it held goes now, after the system
        print("done")
        """,
        tmp_path,
    )
    assert lines == (["released", "done"] if released else ["refused True", "done"])


def test_features_used_while_another_thread_runs_init_and_deinit(tmp_path):
    lines = run_program(
        """
        cameras = system.GetCameras()
        camera = cameras[0]
        camera.Init()
        node_map = camera.GetNodeMap()
        stop = threading.Event()
        outcomes = set()
        def use():
            while not stop.is_set():
                for call in (
                    lambda: camera.Width.GetValue(),
                    lambda: camera.PixelFormat.GetValue(),
                    lambda: PyCorv.CIntegerPtr(node_map.GetNode("Height")).GetValue(),
                    lambda: camera.GetNodeMap().GetNode("Width"),
                ):
                    try:
                        call()
                        outcomes.add("ok")
                    except PyCorv.CorvexException as error:
                        outcomes.add(error.errorcode)
                    except AttributeError:  # the member is None while not initialised
                        outcomes.add("none")
        users = [threading.Thread(target=use) for _ in range(2)]
        for user in users:
            user.start()
        for _ in range(200):
            camera.DeInit()
            camera.Init()
        stop.set()
        for user in users:
            user.join()
        camera.DeInit()
        print(sorted(map(str, outcomes)))
        print("done")
        """,
        tmp_path,
    )
    assert lines[-1] == "done"


def test_delete_then_use_is_an_argument_error(PyCorv):
    text = _PyCorv.new_gcstring("abc")
    proxy = PyCorv.gcstring("abc")
    for obj, name in ((text, "delete_gcstring"), (proxy, "delete_gcstring")):
        assert getattr(_PyCorv, name)(obj) is None
        with pytest.raises(TypeError, match=r"in method 'gcstring_size', argument 1"):
            _PyCorv.gcstring_size(obj)
        with pytest.raises(ValueError, match="deleted already"):
            _PyCorv.delete_gcstring(obj)
    assert int(text) == 0  # the pointer reads as null
    del text, proxy  # and dropping them deletes nothing a second time


@pytest.mark.parametrize("end", ["dropped", "deleted"])
@pytest.mark.parametrize("reach", ["__deref__", "get"])
def test_what_a_smart_pointer_points_to_outlives_the_pointer(tmp_path, end, reach):
    # The target keeps a copy of the pointer: it works on after the Python
    # pointer is gone (also when it was the last reference), and frees the
    # image when dropped itself. Crashed before; a subprocess, so a crash fails one case.
    lines = run_program(
        f"""
        import gc, numpy
        image = PyCorv.Image.Create(16, 8, 0, 0, PyCorv.PixelFormat_Mono8, numpy.zeros((8, 16), numpy.uint8))
        camera = system.GetCameras()[0]
        camera.Init()
        target, device = image.{reach}(), camera.{reach}()
        if "{end}" == "deleted":
            _PyCorv.delete_ImagePtr(image)
            _PyCorv.delete_CameraPtr(camera)
        del image, camera
        gc.collect()
        print(target.GetWidth(), target.GetBitsPerPixel(), device.IsInitialized())
        device.DeInit()
        del target, device
        system.ReleaseInstance()
        print("released")
        """,
        tmp_path,
    )
    assert lines == ["16 8 True", "released"]


def test_delete_of_what_python_does_not_own_is_refused(PyCorv, mono):
    device = mono.TLDevice
    serial = device.DeviceSerialNumber.GetValue()
    with pytest.raises(ValueError, match="not owned by Python"):
        _PyCorv.delete_TransportLayerDevice(device)
    with pytest.raises(ValueError, match="not owned by Python"):
        _PyCorv.delete_Node(_PyCorv.Node_Cast(mono.GetNodeMap().GetNode("Width")))
    # Refused means untouched: the objects still work.
    assert device.DeviceSerialNumber.GetValue() == serial
    assert mono.Width.GetValue() == 640
    disowned = _PyCorv.new_gcstring("abc")
    disowned.disown()
    with pytest.raises(ValueError, match="not owned by Python"):
        _PyCorv.delete_gcstring(disowned)
    disowned.acquire()  # handed back, so that dropping it frees it


def test_owned_values_without_a_class_are_freed(capfd, PyCorv, mono):
    vector = _PyCorv.new_node_vector()
    value_vector = _PyCorv.new_value_vector()
    for _ in range(3):
        iterators = [
            _PyCorv.node_vector_begin(vector),
            _PyCorv.node_vector_end(vector),
            _PyCorv.value_vector_begin(value_vector),
            _PyCorv.value_vector_end(value_vector),
        ]
        assert all(iterator.own() for iterator in iterators)
        del iterators
    handle = _PyCorv.Node_GetNodeHandle(_PyCorv.Node_Cast(mono.GetNodeMap().GetNode("Width")))
    assert handle.own()
    del handle
    assert "memory leak" not in capfd.readouterr().out
