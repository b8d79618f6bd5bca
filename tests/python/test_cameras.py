"""Cameras: lifecycle, feature members, transport-layer members and image delivery."""

import threading

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)


def test_init_and_deinit(PyCorv, cameras):
    camera = cameras[0]
    assert not camera.IsInitialized()
    with pytest.raises(PyCorv.CorvexException) as info:
        camera.BeginAcquisition()
    assert info.value.errorcode == PyCorv.CORVEX_ERR_NOT_INITIALIZED
    camera.Init()
    try:
        assert camera.IsInitialized() and camera.Width is not None
    finally:
        camera.DeInit()
    assert not camera.IsInitialized()


@pytest.mark.parametrize(
    "feature, kind, value",
    [
        ("Width", "IInteger", 640),
        ("Height", "IInteger", 480),
        ("AcquisitionFrameRateEnable", "IBoolean", True),
        ("AcquisitionFrameRate", "IFloat", 60.0),
        ("DeviceSerialNumber", "IString", None),
        ("AcquisitionStart", "ICommand", None),
        ("AcquisitionMode", "IEnumerationT_AcquisitionModeEnums", None),
        ("PixelFormat", "IEnumerationT_PixelFormatEnums", None),
    ],
)
def test_feature_members_through_camera_pointer(PyCorv, mono, feature, kind, value):
    node = getattr(mono, feature)
    assert isinstance(node, getattr(PyCorv, kind))
    if value is not None:
        assert node.GetValue() == value


def test_each_getter_call_gives_a_new_object_on_the_same_node(mono):
    first, second = mono.Width, mono.Width
    assert first is not second
    assert first.GetNode().GetName() == second.GetNode().GetName() == "Width"


def test_feature_values_change_through_the_node(PyCorv, mono):
    mono.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_SingleFrame)
    assert mono.AcquisitionMode.GetValue() == PyCorv.AcquisitionMode_SingleFrame
    mono.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
    assert mono.AcquisitionMode.GetValue() == PyCorv.AcquisitionMode_Continuous
    mono.Width.SetValue(320)
    try:
        assert mono.Width.GetValue() == 320
        assert PyCorv.CIntegerPtr(mono.GetNodeMap().GetNode("Width")).GetValue() == 320
    finally:
        mono.Width.SetValue(640)


def member_names(prefix):
    # The pointer's own get() is not a member getter.
    return sorted(
        name[len(prefix) : -4]
        for name in dir(_PyCorv)
        if name.startswith(prefix) and name.endswith("_get") and name != prefix + "get"
    )


def mismatched_members(owner, names, enum_suffix):
    """Members whose node is not the feature of their own name (or of their own enumeration class)."""
    wrong, bound = [], 0
    for name in names:
        node = getattr(owner, name)
        if node is None:
            continue
        bound += 1
        kind = type(node).__name__
        if node.GetNode().GetName() != name or (
            kind.startswith("IEnumerationT_") and kind != "IEnumerationT_" + name + enum_suffix
        ):
            wrong.append((name, node.GetNode().GetName(), kind))
    return wrong, bound


def test_every_camera_member_is_bound_to_its_own_feature(mono):
    names = [name for name in member_names("_SWIG_CamPtr_") if name not in ("TLDevice", "TLStream")]
    assert len(names) == 674
    wrong, bound = mismatched_members(mono, names, "Enums")
    assert wrong == [] and bound > 100


def test_every_transport_layer_member_is_bound_to_its_own_feature(system, mono):
    interfaces = system.GetInterfaces()
    try:
        for owner, cls, count in (
            (system.TLSystem, "TransportLayerSystem", 26),
            (interfaces[0].TLInterface, "TransportLayerInterface", 47),
            (mono.TLDevice, "TransportLayerDevice", 43),
            (mono.TLStream, "TransportLayerStream", 40),
        ):
            names = member_names(cls + "_")
            assert len(names) == count
            assert mismatched_members(owner, names, "Enum") == ([], count), cls
    finally:
        interfaces.Clear()


@pytest.mark.parametrize("feature", ["CxpPoCxpAuto", "ChunkEncoderValue", "Scan3dAxisMin"])
def test_feature_missing_from_the_description_is_none(mono, feature):
    assert getattr(mono, feature) is None


def test_feature_members_are_none_before_init(cameras):
    # The flat getter hands out no node; the package's attribute says to call Init()
    # (test_pythonic_access.py).
    assert _PyCorv._SWIG_CamPtr_Width_get(cameras[0]) is None


def test_setters_change_nothing(PyCorv, mono):
    _PyCorv._SWIG_CamPtr_Width_set(mono, mono.Height)
    mono.Width = mono.Height
    assert (mono.Width.GetValue(), mono.Height.GetValue()) == (640, 480)


@pytest.mark.parametrize(
    "setter, value, error, message",
    [
        (
            "_SWIG_CamPtr_Width_set",
            "ExposureTime",
            TypeError,
            "in method '_SWIG_CamPtr_Width_set', argument 2 of type 'Corvex::GenApi::IInteger &'",
        ),
        (
            "_SWIG_CamPtr_ExposureTime_set",
            None,
            ValueError,
            "invalid null reference in method '_SWIG_CamPtr_ExposureTime_set', argument 2 of type 'Corvex::GenApi::IFloat &'",
        ),
        (
            "_SWIG_CamPtr_AcquisitionMode_set",
            "Width",
            TypeError,
            "in method '_SWIG_CamPtr_AcquisitionMode_set', argument 2 of type "
            "'Corvex::GenApi::IEnumerationT< Corvex::AcquisitionModeEnums > &'",
        ),
    ],
)
def test_setter_argument_checks(mono, setter, value, error, message):
    with pytest.raises(error) as info:
        getattr(_PyCorv, setter)(mono, None if value is None else getattr(mono, value))
    assert str(info.value) == message


def test_getter_self_checks(mono):
    with pytest.raises(TypeError) as info:
        _PyCorv.Camera_Width_get(mono)
    assert str(info.value) == "in method 'Camera_Width_get', argument 1 of type 'Corvex::Camera *'"
    with pytest.raises(TypeError) as info:
        _PyCorv._SWIG_CamPtr_Width_get(mono.Width)
    assert str(info.value) == (
        "in method '_SWIG_CamPtr_Width_get', argument 1 of type "
        "'Corvex::BasePtr< Camera,ICameraBase > *'"
    )


def test_empty_camera_pointer_raises_instead_of_crashing(PyCorv):
    empty = PyCorv.CameraPtr()
    assert not empty.IsValid()
    for use in (
        lambda: empty.Width,
        lambda: empty.TLDevice,
        lambda: empty.Init(),
        lambda: empty.GetNextImage(10),
    ):
        with pytest.raises(PyCorv.CorvexException):
            use()


def test_node_maps(PyCorv, mono):
    assert PyCorv.CIntegerPtr(mono.GetNodeMap().GetNode("Width")).GetValue() == 640
    assert mono.GetTLDeviceNodeMap().GetNode("DeviceSerialNumber") is not None
    assert mono.GetTLStreamNodeMap().GetNode("StreamBufferCountMode") is not None
    assert mono.GetTLStreamNodeMap(0).GetNode("StreamID") is not None


def test_transport_layer_members(PyCorv, cameras, mono):
    device = mono.TLDevice
    assert isinstance(device, PyCorv.TransportLayerDevice)
    assert device.DeviceSerialNumber.GetValue() == cameras[0].TLDevice.DeviceSerialNumber.GetValue()
    assert device.DeviceModelName.GetValue() == "Corvex Virtual M640x480"
    assert device.DeviceID.GetValue() == mono.GetUniqueID()
    assert isinstance(device.DeviceType, PyCorv.IEnumerationT_DeviceTypeEnum)
    stream = mono.TLStream
    assert isinstance(stream.StreamBufferCountMode, PyCorv.IEnumerationT_StreamBufferCountModeEnum)
    assert isinstance(stream.StreamIsGrabbing, PyCorv.IBoolean)
    serial = device.DeviceSerialNumber.GetValue()
    with pytest.raises(ValueError) as info:
        _PyCorv.TransportLayerDevice_DeviceSerialNumber_set(device, None)
    assert str(info.value) == (
        "invalid null reference in method 'TransportLayerDevice_DeviceSerialNumber_set', "
        "argument 2 of type 'Corvex::GenApi::IString &'"
    )
    _PyCorv.TransportLayerDevice_DeviceSerialNumber_set(device, device.DeviceModelName)
    assert device.DeviceSerialNumber.GetValue() == serial
    with pytest.raises(
        TypeError,
        match=r"TransportLayerDevice_DeviceSerialNumber_get', argument 1 of type "
        r"'Corvex::TransportLayerDevice \*'",
    ):
        _PyCorv.TransportLayerDevice_DeviceSerialNumber_get(stream)


GET_NEXT_IMAGE_PROTOTYPES = (
    "Wrong number or type of arguments for overloaded function '_SWIG_CamPtr_GetNextImage'.\n"
    "  Possible C/C++ prototypes are:\n"
    "    Corvex::CameraBase::GetNextImage(uint64_t,uint64_t)\n"
    "    Corvex::CameraBase::GetNextImage(uint64_t)\n"
    "    Corvex::CameraBase::GetNextImage()\n"
)


@pytest.mark.parametrize("args", [(1, 2, 3), (-1,), ("1000",)])
def test_get_next_image_unmatched_arguments(mono, args):
    with pytest.raises(NotImplementedError) as info:
        mono.GetNextImage(*args)
    assert str(info.value) == GET_NEXT_IMAGE_PROTOTYPES


def test_get_next_image_forms(PyCorv, mono):
    with pytest.raises(PyCorv.CorvexException) as info:
        mono.GetNextImage(10)
    assert info.value.errorcode == PyCorv.CORVEX_ERR_NOT_AVAILABLE
    mono.BeginAcquisition()
    try:
        assert mono.IsStreaming()
        images = [mono.GetNextImage(), mono.GetNextImage(2000), mono.GetNextImage(2000, 0)]
        assert all(isinstance(image, PyCorv.ImagePtr) and image.thisown for image in images)
        frames = [image.GetFrameID() for image in images]
        assert frames == sorted(frames) and len(set(frames)) == 3
        for image in images:
            image.Release()
    finally:
        mono.EndAcquisition()
    assert not mono.IsStreaming()


def test_get_next_image_timeout(PyCorv, mono):
    mono.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    mono.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    mono.BeginAcquisition()
    with pytest.raises(PyCorv.CorvexException) as info:
        mono.GetNextImage(20)
    assert info.value.errorcode == PyCorv.CORVEX_ERR_TIMEOUT
    # Without a timeout the wait has no limit: it outlasts any short default.
    received = []
    waiter = threading.Thread(target=lambda: received.append(mono.GetNextImage()))
    waiter.start()
    waiter.join(1.2)
    still_waiting = waiter.is_alive()
    mono.TriggerSoftware.Execute()
    waiter.join(10)
    assert still_waiting and received[0].GetWidth() == 640
    received[0].Release()


def test_geometry_locked_while_streaming(PyCorv, mono):
    mono.BeginAcquisition()
    try:
        for feature, value in (("Width", 320), ("PixelFormat", PyCorv.PixelFormat_Mono16)):
            with pytest.raises(PyCorv.CorvexException) as info:
                getattr(mono, feature).SetValue(value)
            assert info.value.errorcode == PyCorv.GENICAM_ERR_ACCESS
    finally:
        mono.EndAcquisition()
    mono.Width.SetValue(320)
    mono.Width.SetValue(640)


def test_register_port_round_trip(PyCorv, mono):
    address = PyCorv.CRegisterPtr(mono.GetNodeMap().GetNode("WidthReg")).GetAddress()
    assert mono.ReadPort(address) == 640
    mono.WritePort(address, 320)
    assert mono.Width.GetValue() == 320 and mono.ReadPort(address) == 320
    mono.Width.SetValue(640)
    with pytest.raises(
        OverflowError, match=r"in method '_SWIG_CamPtr_WritePort', argument 3 of type 'uint32_t'"
    ):
        mono.WritePort(address, 2**32)
    with pytest.raises(PyCorv.CorvexException, match="No register at address"):
        mono.ReadPort(0)


def test_camera_class_wrappers(PyCorv, mono):
    import _PyCorv

    raw = mono.__deref__()
    assert _PyCorv.CameraBase_GetTLStreamNodeMap(raw).GetNode("StreamID") is not None
    assert _PyCorv.ICameraBase_GetTLStreamNodeMap(raw, 0).GetNode("StreamID") is not None
    with pytest.raises(TypeError):
        _PyCorv.ICameraBase_GetTLStreamNodeMap(raw)  # the interface has only the form with an index
    assert not hasattr(_PyCorv, "CameraBase_ReadPort") and not hasattr(
        _PyCorv, "ICameraBase_GetNextImageSync"
    )
    with pytest.raises(TypeError) as info:
        _PyCorv.CameraBase_BeginAcquisition(mono)
    assert (
        str(info.value)
        == "in method 'CameraBase_BeginAcquisition', argument 1 of type 'Corvex::CameraBase *'"
    )
    for args in ((None, 1000), (None, 2, 100)):  # both forms reach the SDK, which wants memory
        with pytest.raises(PyCorv.CorvexException, match="-1009"):
            mono.SetUserBuffers(*args)
    with pytest.raises(NotImplementedError) as info:
        _PyCorv.CameraBase_SetUserBuffers(raw, 5, 10)  # a number is no buffer
    assert str(info.value).endswith(
        "Corvex::CameraBase::SetUserBuffers(void *const,uint64_t)\n"
        "    Corvex::CameraBase::SetUserBuffers(void **,uint64_t,uint64_t)\n"
    )


def test_get_next_image_sync(PyCorv, mono):
    mono.BeginAcquisition()
    images = mono.GetNextImageSync(2000)
    assert isinstance(images, PyCorv.ImageList) and images.thisown
    assert len(images) == 1 and images[0].GetWidth() == 640
    images.Release()
    assert mono.GetNumImagesInUse() == 0


def test_transport_layer_object_built_over_a_node_map(PyCorv, mono):
    device = PyCorv.TransportLayerDevice(mono.GetTLDeviceNodeMap())
    assert device.thisown
    assert device.DeviceSerialNumber.GetValue() == mono.TLDevice.DeviceSerialNumber.GetValue()
    assert isinstance(device.DeviceType, PyCorv.IEnumerationT_DeviceTypeEnum)
    stream = PyCorv.TransportLayerStream(mono.GetTLStreamNodeMap())
    assert isinstance(stream.StreamBufferCountMode, PyCorv.IEnumerationT_StreamBufferCountModeEnum)
    del device, stream
    assert mono.TLDevice.DeviceSerialNumber.GetValue()  # the camera's own stays usable
    with pytest.raises(TypeError) as info:
        PyCorv.TransportLayerDevice(mono)
    assert (
        str(info.value)
        == "in method 'new_TransportLayerDevice', argument 1 of type 'Corvex::GenApi::INodeMap *'"
    )


@pytest.mark.parametrize(
    "feature, constant, symbolic",
    [
        ("AcquisitionMode", "AcquisitionMode_MultiFrame", "MultiFrame"),
        ("TriggerSource", "TriggerSource_Line0", "Line0"),
        (
            "ExposureAuto",
            "ExposureAuto_Continuous",
            "Continuous",
        ),  # Once falls back to Off by itself
        ("PixelFormat", "PixelFormat_Mono12p", "Mono12p"),
        ("EventSelector", "EventSelector_ExposureEnd", "ExposureEnd"),
    ],
)
def test_typed_enumerations_on_camera_nodes(PyCorv, mono, feature, constant, symbolic):
    node = getattr(mono, feature)
    before = node.GetValue()
    value = getattr(PyCorv, constant)
    assert node.GetEntry(value).GetSymbolic() == symbolic
    node.SetValue(value)
    try:
        assert node.GetValue() == value
        assert (
            PyCorv.CEnumerationPtr(mono.GetNodeMap().GetNode(feature))
            .GetCurrentEntry()
            .GetSymbolic()
            == symbolic
        )
    finally:
        node.SetValue(before)
    with pytest.raises(PyCorv.CorvexException):
        node.SetValue(PyCorv.PixelFormat_YCbCr709_10_CbYCr if feature != "PixelFormat" else 10**6)
