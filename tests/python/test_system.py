"""The system singleton, its interfaces and camera lists."""

import os

import pytest
from camera_support import PyCorv, cameras, system  # noqa: F401  (fixtures)
from conftest import run_python


def overload_message(function, *prototypes):
    return (
        "Wrong number or type of arguments for overloaded function '%s'.\n  Possible C/C++ prototypes are:\n"
        % function
        + "".join("    %s\n" % p for p in prototypes)
    )


def test_get_instance_gives_distinct_owning_pointers(PyCorv, system):
    other = PyCorv.System.GetInstance()
    assert other is not system and isinstance(other, PyCorv.SystemPtr)
    assert other.thisown and system.thisown
    del other
    assert system.IsValid()
    version = system.GetLibraryVersion()
    assert (version.major, version.minor, version.type, version.build) == (2, 7, 0, 128)


def test_library_version_record(PyCorv):
    version = PyCorv.LibraryVersion()
    assert (version.major, version.minor, version.type, version.build) == (0, 0, 0, 0)
    version.build = 2**32 - 1
    assert version.build == 2**32 - 1
    with pytest.raises(
        OverflowError, match=r"LibraryVersion_major_set', argument 2 of type 'unsigned int'"
    ):
        version.major = -1


@pytest.mark.parametrize("args", [(), (True,), (True, True), (False, False)])
def test_get_cameras_argument_forms(system, args):
    cameras = system.GetCameras(*args)
    try:
        assert len(cameras) == 2
    finally:
        cameras.Clear()


@pytest.mark.parametrize(
    "method, args, prototypes",
    [
        (
            "GetCameras",
            (1,),
            [
                "Corvex::ISystem::GetCameras(bool,bool)",
                "Corvex::ISystem::GetCameras(bool)",
                "Corvex::ISystem::GetCameras()",
            ],
        ),
        (
            "GetCameras",
            (True, 0),
            [
                "Corvex::ISystem::GetCameras(bool,bool)",
                "Corvex::ISystem::GetCameras(bool)",
                "Corvex::ISystem::GetCameras()",
            ],
        ),
        (
            "GetInterfaces",
            (1,),
            ["Corvex::ISystem::GetInterfaces(bool)", "Corvex::ISystem::GetInterfaces()"],
        ),
    ],
)
def test_int_in_place_of_bool_fits_no_overload(system, method, args, prototypes):
    with pytest.raises(NotImplementedError) as info:
        getattr(system, method)(*args)
    assert str(info.value) == overload_message("_SWIG_SysPtr_" + method, *prototypes)


def test_send_action_command_forms(system):
    system.SendActionCommand(1, 2, 3)
    system.SendActionCommand(1, 2, 3, 0, None, None)
    with pytest.raises(
        NotImplementedError, match="overloaded function '_SWIG_SysPtr_SendActionCommand'"
    ):
        system.SendActionCommand(2**32, 2, 3)


def test_logging_level_round_trip(PyCorv, system):
    previous = system.GetLoggingEventPriorityLevel()
    try:
        for level in (PyCorv.LOG_LEVEL_DEBUG, PyCorv.LOG_LEVEL_OFF, PyCorv.LOG_LEVEL_WARN):
            system.SetLoggingEventPriorityLevel(level)
            assert system.GetLoggingEventPriorityLevel() == level
    finally:
        system.SetLoggingEventPriorityLevel(previous)


def test_system_transport_layer(PyCorv, system):
    tl = system.TLSystem
    assert isinstance(tl.TLType, PyCorv.IEnumerationT_TLTypeEnum)
    assert tl.TLVendorName.GetValue() == "Corvex"
    assert system.GetTLNodeMap().GetNode("TLVendorName") is not None


def test_interfaces(PyCorv, system):
    interfaces = system.GetInterfaces()
    try:
        assert len(interfaces) == interfaces.GetSize() == 1
        listed = list(interfaces)
        assert len(listed) == 1 and isinstance(listed[0], PyCorv.InterfacePtr)
        interface = listed[0]
        assert interface.TLInterface.InterfaceID.GetValue() == "VIF-1"
        assert isinstance(
            interface.TLInterface.InterfaceType, PyCorv.IEnumerationT_InterfaceTypeEnum
        )
        assert interface.GetTLNodeMap().GetNode("InterfaceID") is not None
        on_interface = interface.GetCameras()
        assert len(on_interface) == 2
        on_interface.Clear()
        for index in (1, 2**32):
            with pytest.raises(IndexError, match="^Index out of bounds$"):
                interfaces[index]
        with pytest.raises(
            OverflowError,
            match=r"in method 'IInterfaceList___getitem__', argument 2 of type 'size_t'",
        ):
            interfaces[-1]
        with pytest.raises(
            OverflowError,
            match=r"in method 'InterfaceList_GetByIndex', argument 2 of type 'unsigned int'",
        ):
            interfaces.GetByIndex(2**32)
    finally:
        interfaces.Clear()


def test_camera_list_sequence(PyCorv, cameras):
    assert len(cameras) == cameras.GetSize() == 2
    serials = [camera.TLDevice.DeviceSerialNumber.GetValue() for camera in cameras]
    assert len(set(serials)) == 2
    assert all(isinstance(camera, PyCorv.CameraPtr) for camera in cameras)
    for index in (len(cameras), 2**32, 2**32 + 1):
        with pytest.raises(IndexError, match="^Index out of bounds$"):
            cameras[index]
    with pytest.raises(
        OverflowError, match=r"in method 'ICameraList___getitem__', argument 2 of type 'size_t'"
    ):
        cameras[-1]


def test_camera_list_lookup(cameras):
    second = cameras[1].TLDevice
    serial, device_id = second.DeviceSerialNumber.GetValue(), second.DeviceID.GetValue()
    for found in (cameras.GetBySerial(serial), cameras.GetByDeviceID(device_id)):
        assert found.IsValid() and found.GetUniqueID() == device_id
    # The flat function gives an empty pointer; the package raises (test_pythonic_access.py).
    import _PyCorv

    assert not _PyCorv.CameraList_GetBySerial(cameras, "no-such-serial").IsValid()


def test_camera_list_remove_and_append(system, cameras):
    serial = cameras[0].TLDevice.DeviceSerialNumber.GetValue()
    device_id = cameras[1].TLDevice.DeviceID.GetValue()
    cameras.RemoveBySerial(serial)
    assert len(cameras) == 1 and cameras[0].GetUniqueID() == device_id
    cameras.RemoveByDeviceID(device_id)
    assert len(cameras) == 0
    others = system.GetCameras()
    try:
        cameras.Append(others)
        assert len(cameras) == 2
        cameras.RemoveByIndex(0)
        assert len(cameras) == 1
    finally:
        others.Clear()
    with pytest.raises(ValueError) as info:
        cameras.Append(None)
    assert str(info.value) == (
        "invalid null reference in method 'CameraList_Append', argument 2 of type "
        "'Corvex::CameraList const &'"
    )


def test_release_instance_refused_while_anything_is_referenced():
    # Runs alone: releasing ends the process-wide system. Each holder below
    # keeps the system in use until it is cleared or deleted.
    result = run_python("""
import PyCorv
system = PyCorv.System.GetInstance()
cameras = system.GetCameras()
interfaces = system.GetInterfaces()
camera = cameras[0]

def release():
    try:
        system.ReleaseInstance()
        return "released"
    except PyCorv.CorvexException as error:
        return "refused %d" % error.errorcode

print(release())
cameras.Clear()
print(release())
del interfaces
print(release())
del camera
print(release())
""")
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[:4] == ["refused -1004"] * 3 + ["released"]


def test_default_simulated_cameras():
    environment = {k: v for k, v in os.environ.items() if k != "CORVEX_SIM_CAMERAS"}
    result = run_python(
        """
import PyCorv
system = PyCorv.System.GetInstance()
cameras = system.GetCameras()
for camera in cameras:
    camera.Init()
    print(camera.Width.GetValue(), camera.Height.GetValue(), camera.PixelFormat.ToString())
    camera.DeInit()
del camera
cameras.Clear()
system.ReleaseInstance()
""",
        env=environment,
    )
    assert result.returncode == 0, result.stderr
    assert sorted(result.stdout.split("\n")[:2]) == ["1920 1200 BayerRG8", "1920 1200 Mono8"]


def test_system_class_wrappers(system):
    import _PyCorv

    members = [
        name[len("ISystem_") :]
        for name in dir(_PyCorv)
        if name.startswith("ISystem_")
        and name not in ("ISystem_TLSystem_get", "ISystem_swigregister")
    ]
    assert len(members) == 18
    assert all(hasattr(_PyCorv, "System_" + member) for member in members)
    # Only a System object is accepted; the pointer's pointee is an ISystem.
    with pytest.raises(TypeError) as info:
        _PyCorv.System_IsInUse(system.__deref__())
    assert str(info.value) == "in method 'System_IsInUse', argument 1 of type 'Corvex::System *'"
    with pytest.raises(TypeError) as info:
        _PyCorv.System_GetTLNodeMap(system)
    assert (
        str(info.value)
        == "in method 'System_GetTLNodeMap', argument 1 of type 'Corvex::System const *'"
    )


def test_interface_list_copy_append_and_action_command(PyCorv, system):
    interfaces = system.GetInterfaces()
    copy, merged = PyCorv.InterfaceList(interfaces), PyCorv.InterfaceList()
    try:
        merged.Append(interfaces)
        merged.Append(copy)  # an interface is listed once
        assert len(copy) == 1 and len(merged) == 1 and merged[0] == copy[0] == interfaces[0]
        with pytest.raises(PyCorv.CorvexException, match="null interface list"):
            merged.Append(None)
        interfaces[0].SendActionCommand(1, 2, 3)
        interfaces[0].SendActionCommand(1, 2, 3, 0, None, None)
    finally:
        for a_list in (interfaces, copy, merged):
            a_list.Clear()


def test_camera_list_subclass_is_reached_by_native_calls(PyCorv, system):
    import _PyCorv

    class Padded(PyCorv.CameraList):
        def __init__(self):
            super().__init__()
            self.asked = 0

        def GetSize(self):
            self.asked += 1
            return PyCorv.CameraList.GetSize(self) + 100  # the SDK's own, no recursion

    padded = Padded()
    cameras = system.GetCameras()
    try:
        padded.Append(cameras)
        assert padded.GetSize() == 102
        assert (
            _PyCorv.ICameraList_GetSize(padded) == 102 and len(padded) == 102
        )  # virtual: reaches Python
        assert _PyCorv.CameraList_GetSize(padded) == 2  # the director's own object: the SDK's
        assert padded.asked == 3
        assert len(list(padded)) == 2  # indexing stays the SDK's
        padded.__disown__()
        assert not padded.thisown
    finally:
        padded.Clear()
        cameras.Clear()
