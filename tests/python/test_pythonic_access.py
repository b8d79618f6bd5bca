"""The package's Pythonic access over the generated classes: readable objects,
`value` on nodes, enumerations by name, node maps by name, and errors that say
what to do."""

import re

import PyCorv as Corv
import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)


def test_camera_repr_names_model_serial_and_state(cameras):
    camera = cameras[0]
    serial = camera.TLDevice.DeviceSerialNumber.GetValue()
    assert repr(camera) == (
        "<CameraPtr Corvex Virtual M640x480, serial %s, not initialised>" % serial
    )
    camera.Init()
    try:
        assert repr(camera).endswith(", initialised>")
    finally:
        camera.DeInit()
    assert repr(Corv.CameraPtr()) == "<CameraPtr (empty)>"


@pytest.mark.parametrize(
    "feature, text",
    [
        ("Width", "<IInteger Width = 640 px, RW>"),
        ("ExposureTime", re.compile(r"<IFloat ExposureTime = [0-9.]+ us, RW>")),
        ("PixelFormat", "<IEnumerationT_PixelFormatEnums PixelFormat = Mono8, RW>"),
        ("DeviceModelName", "<IString DeviceModelName = 'Corvex Virtual M640x480', RO>"),
        ("AcquisitionStart", "<ICommand AcquisitionStart, RW>"),
    ],
)
def test_node_repr_names_value_unit_and_access(mono, feature, text):
    shown = repr(getattr(mono, feature))
    if isinstance(text, str):
        assert shown == text
    else:
        assert text.fullmatch(shown), shown


def test_image_and_list_reprs(cameras, mono):
    assert repr(cameras) == "<CameraList of 2>"
    mono.BeginAcquisition()
    try:
        image = mono.GetNextImage(2000)
        assert repr(image) == "<ImagePtr 640x480 Mono8, frame %d>" % image.GetFrameID()
        image.Release()
    finally:
        mono.EndAcquisition()
    assert repr(Corv.ImagePtr()) == "<ImagePtr (empty)>"


@pytest.mark.parametrize(
    "feature, value, expected",
    [
        ("Width", 320, 320),
        ("ExposureTime", 5000, 5000.0),  # an int is a fine float
        ("ReverseX", True, True),
        ("DeviceUserID", "left", "left"),
        ("PixelFormat", "Mono16", "Mono16"),
        ("PixelFormat", Corv.PixelFormatEnums.Mono8, "Mono8"),
        ("PixelFormat", Corv.PixelFormat_Mono16, "Mono16"),
    ],
)
def test_value_reads_and_writes_the_node(mono, feature, value, expected):
    node = getattr(mono, feature)
    before = node.value
    try:
        node.value = value
        assert node.value == expected and type(node.value) is type(expected)
    finally:
        node.value = before


def test_enumeration_value_errors_name_the_entries(mono):
    with pytest.raises(Corv.CorvexException) as info:
        mono.PixelFormat.value = "BayerRG8"  # not an entry of a mono camera
    assert "PixelFormat has no entry 'BayerRG8'; its entries are Mono8, " in str(info.value)
    assert info.value.errorcode == Corv.CORVEX_ERR_INVALID_PARAMETER
    with pytest.raises(TypeError, match="entry name"):
        mono.PixelFormat.value = 1.5
    assert mono.PixelFormat.value == "Mono8"


def test_enumerations_are_int_enums_beside_the_constants():
    assert Corv.PixelFormatEnums.Mono8 == Corv.PixelFormat_Mono8
    assert Corv.PixelFormatEnums(Corv.PixelFormat_Mono8).name == "Mono8"
    assert type(Corv.PixelFormat_Mono8) is int  # the constants stay plain ints
    assert Corv.EAccessMode.RW == Corv.RW and Corv.Error.CORVEX_ERR_TIMEOUT < 0
    assert Corv.CompressionMethod.NONE == Corv.TIFFOption_NONE


def test_node_map_indexes_and_iterates_by_name(mono):
    nodes = mono.GetNodeMap()
    width = nodes["Width"]
    assert type(width) is Corv.CIntegerPtr and width.value == 640
    assert type(nodes["PixelFormat"]) is Corv.CEnumerationPtr
    assert nodes["PixelFormat"].value == "Mono8"
    assert "Width" in nodes and "NoSuchFeature" not in nodes and 5 not in nodes
    with pytest.raises(KeyError, match="NoSuchFeature"):
        nodes["NoSuchFeature"]
    names = list(nodes)
    assert len(names) == len(nodes) == nodes.GetNumNodes() and "Width" in names
    assert repr(nodes) == "<INodeMap Device, %d nodes>" % len(nodes)


def test_features_before_init_say_to_call_init(cameras):
    camera = cameras[0]
    with pytest.raises(Corv.CorvexException, match=r"call camera\.Init\(\)") as info:
        camera.Width
    assert info.value.errorcode == Corv.CORVEX_ERR_NOT_INITIALIZED
    assert camera.TLDevice.DeviceModelName.value == "Corvex Virtual M640x480"


def test_feature_members_take_nodes_not_values(mono):
    with pytest.raises(TypeError, match=r"camera\.ExposureTime\.value = 5000\.0"):
        mono.ExposureTime = 5000.0
    mono.Width = mono.Height  # a node still passes, and still changes nothing
    assert mono.Width.value == 640


def test_unknown_serial_raises(cameras):
    with pytest.raises(Corv.CorvexException, match="No camera with serial number 'nope'") as info:
        cameras.GetBySerial("nope")
    assert info.value.errorcode == Corv.CORVEX_ERR_NOT_AVAILABLE
    with pytest.raises(Corv.CorvexException, match="No camera with device ID 'nope'"):
        cameras.GetByDeviceID("nope")
    serial = cameras[1].TLDevice.DeviceSerialNumber.value
    assert cameras.GetBySerial(serial).TLDevice.DeviceSerialNumber.value == serial


def test_handler_without_base_init_is_told_so():
    class Forgetful(Corv.ImageEventHandler):
        def __init__(self):
            self.images = []

    with pytest.raises(
        TypeError, match=r"Forgetful\.__init__ did not call the base class's"
    ) as info:
        Forgetful()
    assert "Corv.ImageEventHandler.__init__(self)" in str(info.value)

    class Careful(Corv.ImageEventHandler):
        def __init__(self):
            super().__init__()

    class Inheriting(Careful):
        pass

    assert repr(Careful()) == "<Careful handler>" and Inheriting().this is not None


def test_camera_lists_iterate(cameras):
    models = [camera.TLDevice.DeviceModelName.value for camera in cameras]
    assert models == ["Corvex Virtual M640x480", "Corvex Virtual C320x240"]
    assert [type(camera) for camera in cameras] == [Corv.CameraPtr] * len(cameras)
