"""Node maps: loading third-party device descriptions (file, text, zip), node
lookup, the values those descriptions define over register memory, and
connecting Python buffers as the memory of a port."""

import struct
import zipfile

import _PyCorv as m
import numpy as np
import PyCorv
import pytest
from genapi_support import BENCH_XML, Device, genicam_path, overload_message

CorvexException = m.CorvexException

TEST_DATA = "tests-data-genicam.xml"
TEST_DATA_SCHEMA = "tests-data-genicam.schema-1.1.xml"
FAKE_CAMERA = "arv-fake-camera.xml"
NODE_COUNTS = {TEST_DATA: 105, TEST_DATA_SCHEMA: 105, FAKE_CAMERA: 86}


def load_file(node_map, path, tmp_path):
    node_map.LoadXMLFromFile(PyCorv.gcstring(path))


def load_string(node_map, path, tmp_path):
    with open(path, encoding="utf-8") as f:
        node_map.LoadXMLFromString(f.read())


def load_zip(node_map, path, tmp_path):
    archive = tmp_path / "description.zip"
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(path, "description.xml")
    node_map.LoadXMLFromZIPFile(PyCorv.gcstring(str(archive)))


def load_through_dynamic_pointer(node_map, path, tmp_path):
    PyCorv.CNodeMapDynPtr(node_map).LoadXMLFromFile(path)  # INodeMapDyn takes the name as text


@pytest.mark.parametrize("load", [load_file, load_string, load_zip, load_through_dynamic_pointer])
@pytest.mark.parametrize("name", [TEST_DATA, TEST_DATA_SCHEMA, FAKE_CAMERA])
def test_load_description(tmp_path, name, load):
    node_map = PyCorv.NodeMap()
    load(node_map, genicam_path(name), tmp_path)
    nodes = node_map.GetNodes()
    assert type(nodes) is list and {type(n) for n in nodes} == {PyCorv.INode}
    assert (
        node_map.GetNumNodes()
        == m.INodeMap_GetNumNodes(node_map)
        == len(nodes)
        == NODE_COUNTS[name]
    )
    names = [n.GetName() for n in nodes]
    assert len(set(names)) == len(names) and "Root" in names
    assert [node_map.GetNode(n).GetName() for n in names] == names
    assert (
        node_map.GetNode("NoSuchFeature") is None
        and m.INodeMap_GetNode(node_map, "NoSuchFeature") is None
    )


def test_device_name():
    assert PyCorv.NodeMap().GetDeviceName() == "Device"
    assert m.NodeMap_GetDeviceName(m.new_NodeMap(PyCorv.gcstring("Cam"))) == "Cam"
    with pytest.raises(NotImplementedError) as error:
        m.new_NodeMap("Cam")  # the name is a gcstring object, not text
    assert str(error.value) == overload_message(
        "new_NodeMap",
        "Corvex::GenApi::NodeMap::NodeMap(Corvex::GenICam::gcstring)",
        "Corvex::GenApi::NodeMap::NodeMap()",
    )


@pytest.mark.parametrize(
    "load, argument",
    [
        (lambda nm, a: nm.LoadXMLFromFile(PyCorv.gcstring(a)), "/no/such/description.xml"),
        (lambda nm, a: nm.LoadXMLFromZIPFile(PyCorv.gcstring(a)), "/no/such/description.zip"),
        (
            lambda nm, a: nm.LoadXMLFromZIPFile(PyCorv.gcstring(genicam_path(a))),
            FAKE_CAMERA,
        ),  # not a zip archive
        (lambda nm, a: nm.LoadXMLFromString(a), "<RegisterDescription"),
        (lambda nm, a: nm.LoadXMLFromString(a), "<NotADescription/>"),
        (lambda nm, a: nm.LoadXMLFromString(a), ""),
    ],
    ids=["missing file", "missing zip", "not a zip", "malformed", "wrong root", "empty"],
)
def test_xml_errors_raise(load, argument):
    with pytest.raises(CorvexException) as error:
        load(PyCorv.NodeMap(), argument)
    assert error.value.errorcode < 0 and CorvexException.errorcode == error.value.errorcode
    assert error.value.message and error.value.message in str(error.value)


def test_a_zip_without_a_description(tmp_path):
    archive = tmp_path / "empty.zip"
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("readme.txt", "nothing here")
    with pytest.raises(CorvexException):
        PyCorv.NodeMap().LoadXMLFromZIPFile(PyCorv.gcstring(str(archive)))


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda nm: m.NodeMap_LoadXMLFromFile(nm, "x.xml"),
            TypeError,
            "in method 'NodeMap_LoadXMLFromFile', argument 2 of type 'Corvex::GenICam::gcstring'",
        ),
        (
            lambda nm: m.NodeMap_LoadXMLFromZIPFile(nm, None),
            ValueError,
            "invalid null reference in method 'NodeMap_LoadXMLFromZIPFile', argument 2 of type 'Corvex::GenICam::gcstring'",
        ),
        (lambda nm: m.NodeMap_LoadXMLFromString(nm, 5), ValueError, "Input not of type str."),
        (
            lambda nm: m.NodeMap_GetNode(5, "Width"),
            TypeError,
            "in method 'NodeMap_GetNode', argument 1 of type 'Corvex::GenApi::NodeMap const *'",
        ),
        (
            lambda nm: m.INodeMap_GetNode(None, "Width"),
            TypeError,
            "in method 'INodeMap_GetNode', argument 1 of type 'Corvex::GenApi::INodeMap const *'",
        ),
        (
            lambda nm: m.INodeMap_Poll(nm, 1.5),
            TypeError,
            "in method 'INodeMap_Poll', argument 2 of type 'int64_t'",
        ),
    ],
)
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call(PyCorv.NodeMap())
    assert str(info.value) == message


def test_node_map_members(bench):
    node_map = bench.map
    assert node_map.GetNodes()[0].GetName() == "Root"
    assert (node_map.InvalidateNodes(), node_map.Poll(10), m.INodeMap_Poll(node_map, 0)) == (
        None,
        None,
        None,
    )
    assert m.INodeMap_GetDeviceName(node_map) == "Device"
    assert {"1.0", "1.1"} <= set(node_map.GetSupportedSchemaVersions())
    assert type(m.NodeMap_ClearXMLCache()) is bool
    assert int(node_map._Ptr.this) == int(m.INode_GetNodeMap(bench.node("Gain")).this)
    assert repr(node_map.GetNodeMapHandle()).startswith("<Swig Object of type 'void *' at ")


# Values the descriptions define; the register-backed ones read memory that
# starts zero-filled, as where the descriptions come from.


@pytest.fixture(params=[TEST_DATA, TEST_DATA_SCHEMA])
def test_data(request):
    return Device(path=genicam_path(request.param), memory=np.zeros(0x10000, np.uint8))


def integer(device, name):
    return PyCorv.CIntegerPtr(device.node(name))


def floating(device, name):
    return PyCorv.CFloatPtr(device.node(name))


@pytest.mark.parametrize(
    "name, expected",
    [
        ("IntSwissKnifeTest", 0x1234),
        ("IntSwissKnifeTestEntity", 0x12345678 & 0x10305070),
        ("IntSwissKnifeTestEntity2", 3),
        ("IntSwissKnifeTestSubAndConstant", 140),
        ("IntSwissKnifeBug699228", 4),
        ("IntConverter", 10),
        ("IntConverterTestSubAndConstant", 10000),
        ("Table", 200),
        ("Multiplexer", 200),
        ("P_RWInteger", 1),
    ],
)
def test_integer_formulas_and_tables(test_data, name, expected):
    assert integer(test_data, name).GetValue() == expected


@pytest.mark.parametrize(
    "name, expected",
    [
        ("Converter", 200.0),
        ("ConverterEnumeration", 4.0),
        ("FloatTable", 200.2),
        ("FloatMultiplexer", 200.2),
        ("RWFloat", 0.1),
        ("P_RWFloat", 0.1),
    ],
)
def test_float_formulas_and_tables(test_data, name, expected):
    assert floating(test_data, name).GetValue() == pytest.approx(expected)


def test_values_follow_their_inputs(test_data):
    integer(test_data, "X").SetValue(6)
    assert integer(test_data, "IntSwissKnifeTestSubAndConstant").GetValue() == 160
    integer(test_data, "TableSelector").SetValue(10)
    integer(test_data, "MultiplexerSelector").SetValue(30)
    integer(test_data, "FloatTableSelector").SetValue(30)
    assert (
        integer(test_data, "Table").GetValue(),
        integer(test_data, "Multiplexer").GetValue(),
    ) == (100, 600)
    assert floating(test_data, "FloatTable").GetValue() == pytest.approx(600.6)
    floating(test_data, "Converter").SetValue(400.0)
    assert integer(test_data, "ConverterValue").GetValue() == 200
    integer(test_data, "IntConverter").SetValue(25)
    assert integer(test_data, "ConverterValue").GetValue() == 250
    integer(test_data, "IntConverterTestSubAndConstant").SetValue(20000)
    assert integer(test_data, "IntConverterTestSubAndConstantValue").GetValue() == 2000
    flag = PyCorv.CBooleanPtr(test_data.node("P_RWBoolean"))
    assert flag.GetValue() is True
    flag.SetValue(False)
    assert integer(test_data, "RWBooleanValue").GetValue() == 42


def test_limits_through_references(test_data):
    pointer = integer(test_data, "P_RWInteger")
    assert (pointer.GetMin(), pointer.GetMax(), pointer.GetInc()) == (-20, 20, 3)
    value = floating(test_data, "P_RWFloat")
    assert (value.GetMin(), value.GetMax(), value.GetInc()) == (-20.0, 20.0, 3.0)
    assert integer(test_data, "RWInteger").GetMin() == -10
    with pytest.raises(CorvexException):
        pointer.SetValue(-16)  # not on the increment


def test_signed_and_unsigned_registers(test_data):
    test_data.memory[0x1000:0x1008] = np.frombuffer(bytes.fromhex("fffe0a0080000001"), np.uint8)
    assert {
        name: integer(test_data, name).GetValue()
        for name in (
            "IntSigned16BitRegisterC",
            "IntUnsigned16BitRegisterC",
            "IntSigned32BitRegisterC",
            "IntUnsigned32BitRegisterC",
            "MaskedIntSignedRegisterC",
            "MaskedIntUnsignedRegisterC",
        )
    } == {
        "IntSigned16BitRegisterC": -2,
        "IntUnsigned16BitRegisterC": 0xFFFE,
        "IntSigned32BitRegisterC": -0x7FFFFFFF,
        "IntUnsigned32BitRegisterC": 0x80000001,
        "MaskedIntSignedRegisterC": -6,
        "MaskedIntUnsignedRegisterC": 10,
    }
    integer(test_data, "MaskedIntSignedRegisterC").SetValue(-3)
    assert test_data.memory[0x1000:0x1008].tobytes() == bytes.fromhex(
        "fffe0d0080000001"
    )  # only bits 4 to 7
    assert PyCorv.CRegisterPtr(test_data.node("IntRegisterC")).Get(8).tobytes() == bytes.fromhex(
        "fffe0d0080000001"
    )


@pytest.mark.parametrize("name, size, code", [("FloatReg4C", 4, "<f"), ("FloatReg8C", 8, "<d")])
def test_little_endian_float_registers(test_data, name, size, code):
    register = floating(test_data, name)
    register.SetValue(-2.25)
    assert test_data.memory[0x1000 : 0x1000 + size].tobytes() == struct.pack(code, -2.25)
    test_data.memory[0x1000 : 0x1000 + size] = np.frombuffer(struct.pack(code, 0.25), np.uint8)
    assert register.GetValue() == 0.25


def test_string_register_under_a_string(test_data):
    PyCorv.CStringPtr(test_data.node("StringNodeA")).SetValue("abcd")
    assert test_data.memory[0x1002:0x1006].tobytes() == b"abcd"
    assert PyCorv.CStringPtr(test_data.node("StringReg")).GetValue() == "abcd"
    assert PyCorv.CStringPtr(test_data.node("StringNodeB")).GetValue() == "Hello World!"
    with pytest.raises(CorvexException):
        PyCorv.CStringPtr(test_data.node("StringNodeA")).SetValue(
            "abcdefgh"
        )  # longer than the register


def test_enumeration_with_availability(test_data):
    enumeration = PyCorv.CEnumerationPtr(test_data.node("Enumeration"))
    entries = enumeration.GetEntries()
    assert [(m.INode_GetName(e), m.IsAvailable(e), m.IsImplemented(e)) for e in entries] == [
        ("EnumEntry_Enumeration_Entry0", True, True),
        ("EnumEntry_Enumeration_Entry1", True, True),
        ("EnumEntry_Enumeration_EntryNotAvailable", False, True),
        ("EnumEntry_Enumeration_EntryNotImplemented", False, False),
    ]
    enumeration.FromString("Entry1")
    assert (enumeration.GetIntValue(), enumeration.ToString()) == (1, "Entry1")
    assert (
        floating(test_data, "ConverterEnumeration").GetValue(),
        integer(test_data, "EnumerationValue").GetValue(),
    ) == (5.0, 1)
    for entry in ("EntryNotAvailable", "EntryNotImplemented", "NoSuchEntry"):
        with pytest.raises(CorvexException):
            enumeration.FromString(entry)
    assert enumeration.GetIntValue() == 1


def test_register_addresses(test_data):
    assert (
        PyCorv.CRegisterPtr(test_data.node("IndexedRegister")).GetAddress()
        == 100 + 20 + 5 * 1000 + 3 * 10000 + 2 * 4
    )
    assert PyCorv.CRegisterPtr(test_data.node("ROIntRegisterA")).GetAddress() == 0x1050
    assert PyCorv.CRegisterPtr(test_data.node("IntRegisterB")).GetAddress() == 0x20FF


def test_access_modes(test_data):
    modes = {
        name: m.IBase_GetAccessMode(test_data.node(name))
        for name in (
            "RWRegister_ImposedAccessModeRW",
            "RWRegister_ImposedAccessModeRO",
            "RORegister_ImposedAccessModeRW",
            "RORegister_ImposedAccessModeRO",
            "RWStructEntry_ImposedAccessModeRW",
            "RWStructEntry_ImposedAccessModeRO",
            "ROStructEntry_ImposedAccessModeRW",
            "ROStructEntry_ImposedAccessModeRO",
        )
    }
    assert modes == {
        "RWRegister_ImposedAccessModeRW": m.RW,
        "RWRegister_ImposedAccessModeRO": m.RO,
        "RORegister_ImposedAccessModeRW": m.RO,
        "RORegister_ImposedAccessModeRO": m.RO,
        "RWStructEntry_ImposedAccessModeRW": m.RW,
        "RWStructEntry_ImposedAccessModeRO": m.RO,
        "ROStructEntry_ImposedAccessModeRW": m.RO,
        "ROStructEntry_ImposedAccessModeRO": m.RO,
    }
    locked = ["LockedByInteger", "LockedByFloat", "LockedByBoolean"]
    assert [m.IsWritable(test_data.node(n)) for n in locked + ["NoLock"]] == [True] * 4
    integer(test_data, "IntegerLock").SetValue(1)
    floating(test_data, "FloatLock").SetValue(1.0)
    PyCorv.CBooleanPtr(test_data.node("BooleanLock")).SetValue(True)
    assert [m.IBase_GetAccessMode(test_data.node(n)) for n in locked + ["NoLock"]] == [
        m.RO,
        m.RO,
        m.RO,
        m.RW,
    ]
    assert [
        m.INode_GetVisibility(test_data.node(n))
        for n in ("Enumeration", "RWBoolean", "RWFloat", "RWInteger")
    ] == [m.Beginner, m.Expert, m.Guru, m.Invisible]


def test_chunk_ports_connected_by_name(test_data):
    chunks = ["ChunkInt", "ChunkFloat", "ChunkString", "ChunkBoolean"]
    assert [m.IsReadable(test_data.node(n)) for n in chunks] == [False] * 4
    assert test_data.map.Connect(bytearray(struct.pack(">I", 0xDEADBEEF)), "IntPort") is True
    assert (
        test_data.map.Connect(
            np.frombuffer(bytearray(struct.pack(">d", 2.5)), np.uint8), "FloatPort"
        )
        is True
    )
    assert test_data.map.Connect(bytearray(b"chunky".ljust(64, b"\0")), "StringPort") is True
    assert m.INodeMap_Connect(test_data.map, bytearray(b"\1"), "BooleanPort") is True
    assert (
        integer(test_data, "ChunkInt").GetValue(),
        floating(test_data, "ChunkFloat").GetValue(),
    ) == (0xDEADBEEF, 2.5)
    assert PyCorv.CStringPtr(test_data.node("ChunkString")).GetValue() == "chunky"
    assert PyCorv.CBooleanPtr(test_data.node("ChunkBoolean")).GetValue() is True


def test_device_information(test_data):
    info = PyCorv.CDeviceInfoPtr(test_data.map)
    assert (info.GetModelName(), info.GetVendorName(), info.GetToolTip()) == (
        "Model",
        "Emmanuel",
        "TestTooltip",
    )
    version = PyCorv.Version_t()
    test_data.map.GetDeviceVersion(version)
    assert (version.Major, version.Minor, version.SubMinor) == (292, 0, 0)


# The simulated camera, with the memory image its device writes on creation.


def fake_camera_memory():
    memory = bytearray(0x10000)
    for address, value in [
        (0x11C, 2048),
        (0x118, 2048),
        (0x100, 512),
        (0x104, 512),
        (0x130, 0),
        (0x134, 0),
        (0x108, 1),
        (0x10C, 1),
        (0x128, 0x01080001),
        (0x124, 0),
        (0x12C, 1),
        (0x138, 40000),
        (0x120, 10000),
        (0x110, 0),
        (0x114, 1),
        (0x1F0, 0x12345678),
    ]:
        memory[address : address + 4] = struct.pack(">I", value)
    for address, text in [(0x48, b"Aravis"), (0x68, b"Fake"), (0xA8, b"none"), (0xD8, b"TEST0")]:
        memory[address : address + len(text)] = text
    return memory


@pytest.fixture
def fake_camera():
    return Device(path=genicam_path(FAKE_CAMERA), memory=fake_camera_memory())


def test_fake_camera_values(fake_camera):
    assert {
        n: integer(fake_camera, n).GetValue()
        for n in (
            "SensorWidth",
            "SensorHeight",
            "Width",
            "Height",
            "OffsetX",
            "BinningHorizontal",
            "BinningVertical",
            "GainRaw",
            "AcquisitionFramePeriod",
            "PayloadSize",
            "TestRegister",
        )
    } == {
        "SensorWidth": 2048,
        "SensorHeight": 2048,
        "Width": 512,
        "Height": 512,
        "OffsetX": 0,
        "BinningHorizontal": 1,
        "BinningVertical": 1,
        "GainRaw": 0,
        "AcquisitionFramePeriod": 40000,
        "PayloadSize": 512 * 512,
        "TestRegister": 0x12345678,
    }
    assert {
        n: PyCorv.CStringPtr(fake_camera.node(n)).GetValue()
        for n in ("DeviceVendorName", "DeviceModelName", "DeviceManufacturerInfo", "DeviceID")
    } == {
        "DeviceVendorName": "Aravis",
        "DeviceModelName": "Fake",
        "DeviceManufacturerInfo": "none",
        "DeviceID": "TEST0",
    }
    assert floating(fake_camera, "AcquisitionFrameRate").GetValue() == 25.0
    assert floating(fake_camera, "ExposureTimeAbs").GetValue() == 10000.0
    assert [
        PyCorv.CEnumerationPtr(fake_camera.node(n)).ToString()
        for n in ("PixelFormat", "AcquisitionMode", "GainAuto", "TriggerSelector", "TriggerMode")
    ] == ["Mono8", "Continuous", "Off", "FrameStart", "Off"]
    assert [
        integer(fake_camera, n).GetValue()
        for n in ("StructEntry_16_31", "StructEntry_0_15", "StructEntry_15", "StructEntry_0_31")
    ] == [0x5678, 0x1234, 0, 0x12345678]
    assert integer(fake_camera, "Width").GetMax() == 2048


def test_fake_camera_writes_land_in_memory(fake_camera):
    memory = fake_camera.memory
    integer(fake_camera, "Width").SetValue(1024)
    assert (
        memory[0x100:0x104] == struct.pack(">I", 1024)
        and integer(fake_camera, "PayloadSize").GetValue() == 1024 * 512
    )
    PyCorv.CEnumerationPtr(fake_camera.node("PixelFormat")).FromString("Mono16")
    assert memory[0x128:0x12C] == struct.pack(">I", 17825799)
    assert integer(fake_camera, "PayloadSize").GetValue() == 1024 * 512 * 2
    floating(fake_camera, "AcquisitionFrameRate").SetValue(50.0)
    assert memory[0x138:0x13C] == struct.pack(">I", 20000)
    PyCorv.CCommandPtr(fake_camera.node("AcquisitionStart")).Execute()
    assert memory[0x124:0x128] == struct.pack(">I", 1)
    PyCorv.CCommandPtr(fake_camera.node("AcquisitionStop")).Execute()
    assert memory[0x124:0x128] == struct.pack(">I", 0)
    PyCorv.CEnumerationPtr(fake_camera.node("TriggerSelector")).FromString("AcquisitionStart")
    PyCorv.CEnumerationPtr(fake_camera.node("TriggerMode")).FromString("On")
    assert memory[0x300 + 0x20 : 0x304 + 0x20] == struct.pack(">I", 1) and memory[
        0x300:0x304
    ] == bytes(4)
    PyCorv.CBooleanPtr(fake_camera.node("TestBoolean")).SetValue(True)
    assert memory[0x1F0:0x1F4] == struct.pack(">I", 321)
    PyCorv.CStringPtr(fake_camera.node("TestStringReg")).SetValue("hello")
    assert memory[0x200:0x206] == b"hello\0"


# Python buffers as port memory


def grows(buffer):
    """Whether a bytearray can be resized, i.e. nobody holds its buffer."""
    try:
        buffer.append(0)
    except BufferError:
        return False
    buffer.pop()
    return True


@pytest.mark.parametrize(
    "make",
    [
        lambda: bytearray(0x100),
        lambda: np.zeros(0x100, np.uint8),
        lambda: np.zeros((16, 16), np.uint8),
        lambda: memoryview(bytearray(0x100)),
    ],
    ids=["bytearray", "array", "2-d array", "memoryview"],
)
def test_connect_writable_buffers(make):
    memory = make()
    node_map = PyCorv.NodeMap()
    node_map.LoadXMLFromString(BENCH_XML)
    assert node_map.Connect(memory) is True
    width = PyCorv.CIntegerPtr(node_map.GetNode("Width"))
    width.SetValue(0x0A0B0C0D)
    assert bytes(memory)[:4] == b"\x0a\x0b\x0c\x0d"  # written in place
    view = np.asarray(memory).reshape(-1)
    view[:4] = [0, 0, 1, 0]
    assert width.GetValue() == 256


@pytest.mark.parametrize(
    "port",
    [
        b"\0" * 0x100,  # read-only
        np.zeros(0x100, np.int16),  # not bytes
        np.zeros(0x200, np.uint8)[::2],  # not contiguous
        np.frombuffer(bytes(0x100), np.uint8),  # read-only array
        5,
    ],
    ids=["bytes", "int16 array", "strided array", "read-only array", "int"],
)
def test_connect_refuses_other_objects(port):
    node_map = PyCorv.NodeMap()
    with pytest.raises(NotImplementedError) as error:
        node_map.Connect(port)
    assert str(error.value) == overload_message(
        "NodeMap_Connect",
        "Corvex::GenApi::NodeMap::Connect(IPort *,Corvex::GenICam::gcstring const &) const",
        "Corvex::GenApi::NodeMap::Connect(IPort *) const",
    )


def test_connecting_by_port_name(bench):
    assert bench.map.Connect(bytearray(0x100), "NoSuchPort") is False
    replacement = np.zeros(0x100, np.uint8)
    assert bench.map.Connect(replacement, "Device") is True
    PyCorv.CIntegerPtr(bench.node("Width")).SetValue(7)
    assert replacement[3] == 7 and bench.memory[3] == 0
    assert (
        PyCorv.CNodeMapPtr(bench.map).Connect(bytearray(0x100)) is True
    )  # through a node map pointer


def test_the_map_holds_a_buffer_while_connected():
    first, second, refused = bytearray(0x100), bytearray(0x100), bytearray(0x100)
    node_map = PyCorv.NodeMap()
    node_map.LoadXMLFromString(BENCH_XML)
    node_map.Connect(first)
    assert not grows(first)
    node_map.Connect(second, "Device")
    assert grows(first) and not grows(second)
    second[3] = 9
    assert node_map.Connect(refused, "NoSuchPort") is False
    assert grows(refused)  # a refused buffer is not kept...
    assert (
        PyCorv.CIntegerPtr(node_map.GetNode("Width")).GetValue() == 9
    )  # ...and the connection stays
    del node_map
    assert grows(second)


def test_a_refused_connection_keeps_the_port_in_use():
    # no port named Device: Connect without a name takes the first port
    only_port = BENCH_XML.replace('"Device"', '"Memory"').replace(">Device<", ">Memory<")
    node_map = PyCorv.NodeMap()
    node_map.LoadXMLFromString(only_port)
    memory = bytearray(0x100)
    memory[3] = 5
    assert node_map.Connect(memory) is True
    assert node_map.Connect(bytearray(0x100), "Device") is False
    assert PyCorv.CIntegerPtr(node_map.GetNode("Width")).GetValue() == 5


def test_register_access_outside_the_buffer():
    node_map = PyCorv.NodeMap()
    node_map.LoadXMLFromString(BENCH_XML)
    node_map.Connect(bytearray(0x20))
    assert PyCorv.CIntegerPtr(node_map.GetNode("Width")).GetValue() == 0
    with pytest.raises(CorvexException):
        PyCorv.CRegisterPtr(node_map.GetNode("Blob")).Get(8)  # 0x30 lies past the end


def test_a_connected_map_left_alive_at_exit(fresh_python):
    result = fresh_python(
        "import PyCorv\n"
        "node_map = PyCorv.NodeMap()\n"
        "node_map.LoadXMLFromString(%r)\n"
        "node_map.Connect(bytearray(0x100))\n"
        "node_map.this.disown()  # never deleted\n"
        "print('done')\n" % BENCH_XML
    )
    assert (result.returncode, result.stdout, result.stderr) == (0, "done\n", "")
