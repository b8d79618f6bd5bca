"""The flat wrappers of the GenApi node interfaces: values of every kind, their
flags and argument checks, list results, filled objects and register bytes."""

import _PyCorv as m
import numpy as np
import PyCorv
import pytest
from genapi_support import overload_message

CorvexException = m.CorvexException


def test_integer_members(bench):
    gain = bench.iface("Gain")
    assert type(gain) is PyCorv.IInteger
    assert (
        m.IInteger_GetValue(gain),
        m.IInteger_GetValue(gain, True),
        m.IInteger_GetValue(gain, True, True),
    ) == (4, 4, 4)
    assert m.IInteger_SetValue(gain, 6) is None and m.IInteger_GetValue(gain) == 6
    m.IInteger_SetValue(gain, 8, False)
    assert (m.IInteger___call__(gain), m.IInteger___ref__(gain)) == (8, 8)
    assert (m.IInteger_GetMin(gain), m.IInteger_GetMax(gain), m.IInteger_GetInc(gain)) == (0, 20, 2)
    assert (m.IInteger_GetIncMode(gain), m.IInteger_GetRepresentation(gain)) == (
        m.fixedIncrement,
        m.Linear,
    )
    assert m.IInteger_GetUnit(gain) == "dB"
    m.IInteger_ImposeMax(gain, 10)
    assert m.IInteger_GetMax(gain) == 10
    for values in (
        m.IInteger_GetListOfValidValues(gain),
        m.IInteger_GetListOfValidValues(gain, False),
    ):
        assert type(values) is PyCorv.int64_autovector_t and values.thisown
    with pytest.raises(CorvexException):
        m.IInteger_SetValue(gain, 12)  # above the imposed maximum


def test_flags_reach_the_node(bench):
    height = bench.iface("Height")  # a cached register
    assert m.IInteger_GetValue(height) == 0
    bench.memory[4:8] = b"\0\0\0\x09"  # changed behind the cache
    assert (m.IInteger_GetValue(height), m.IInteger_GetValue(height, True)) == (0, 0)
    assert (m.IInteger_GetValue(height, False, True), m.IInteger_GetValue(height)) == (9, 9)
    bench.memory[4:8] = b"\0\0\0\x0a"
    assert PyCorv.CIntegerPtr(bench.node("Height")).GetValue(True, True) == 10
    gain = bench.iface("Gain")
    for verified in ((101,), (101, True)):
        with pytest.raises(CorvexException):
            m.IInteger_SetValue(gain, *verified)  # above the maximum
    m.IInteger_SetValue(gain, 101, False)  # not verified
    assert m.IInteger_GetValue(gain) == 101


def test_float_members(bench):
    exposure = bench.iface("Exposure")
    assert m.IFloat_GetValue(exposure) == 1.5
    m.IFloat_SetValue(exposure, 3)  # an int passes as a double
    assert (
        m.IFloat_GetValue(exposure, True, True) == 3.0
        and type(m.IFloat_GetValue(exposure)) is float
    )
    m.IFloat_SetValue(exposure, 2.25, True)
    assert (m.IFloat___call__(exposure), m.IFloat___ref__(exposure)) == (2.25, 2.25)
    assert (m.IFloat_GetMin(exposure), m.IFloat_GetMax(exposure), m.IFloat_HasInc(exposure)) == (
        0.0,
        100.0,
        False,
    )
    assert (m.IFloat_GetIncMode(exposure), m.IFloat_GetUnit(exposure)) == (m.noIncrement, "ms")
    assert (
        type(m.IFloat_GetDisplayNotation(exposure)) is int
        and type(m.IFloat_GetDisplayPrecision(exposure)) is int
    )
    assert type(m.IFloat_GetRepresentation(exposure)) is int
    m.IFloat_ImposeMin(exposure, 1.0)
    assert m.IFloat_GetMin(exposure) == 1.0
    values = m.IFloat_GetListOfValidValues(exposure)
    assert type(values) is PyCorv.double_autovector_t and values.thisown


def test_string_members(bench):
    label = bench.iface("Label")
    assert m.IString_GetValue(label) == "bench"
    m.IString_SetValue(label, "gr\u00fc\u00df")
    assert (
        m.IString_GetValue(label, True),
        m.IString___call__(label),
        m.IString___ref__(label),
    ) == ("gr\u00fc\u00df",) * 3
    name = bench.iface("Name")
    m.IString_SetValue(name, "abc", True)
    assert bytes(bench.memory[0x10:0x18]) == b"abc\0\0\0\0\0"
    assert (m.IString_GetValue(name, False, True), m.IString_GetMaxLength(name)) == ("abc", 8)


def test_boolean_members(bench):
    flag = bench.iface("Flag")
    assert (m.IBoolean_GetValue(flag), m.IBoolean___call__(flag)) == (True, True)
    m.IBoolean_SetValue(flag, False)
    assert m.IBoolean_GetValue(flag, True, True) is False
    assert m.IInteger_GetValue(bench.iface("FlagValue")) == 3
    m.IBoolean_SetValue(flag, True, False)
    assert m.IInteger_GetValue(bench.iface("FlagValue")) == 7


def test_command_members(bench):
    start = bench.iface("Start")
    assert m.ICommand_Execute(start) is None
    assert bytes(bench.memory[0x40:0x44]) == b"\0\0\0\1"
    assert (m.ICommand_IsDone(start), m.ICommand_IsDone(start, False)) == (
        False,
        False,
    )  # still reads 1
    bench.memory[0x40:0x44] = bytes(4)  # the device clears it
    assert m.ICommand_IsDone(start) is True
    for run in (lambda: m.ICommand_Execute(start, True), lambda: m.ICommand___call__(start)):
        bench.memory[0x40:0x44] = bytes(4)
        assert run() is None and bytes(bench.memory[0x40:0x44]) == b"\0\0\0\1"


def test_enumeration_members(bench):
    mode = bench.iface("Mode")
    assert (m.IEnumeration_GetIntValue(mode), m.IEnumeration___ref__(mode)) == (0, "Off")
    m.IEnumeration_SetIntValue(mode, 1)
    assert (m.IEnumeration_GetIntValue(mode, True, True), m.IEnumeration___ref__(mode)) == (1, "On")
    entries = m.IEnumeration_GetEntries(mode)
    assert [type(e) for e in entries] == [PyCorv.INode] * 3
    assert [m.INode_GetName(e) for e in entries] == [
        "EnumEntry_Mode_Off",
        "EnumEntry_Mode_On",
        "EnumEntry_Mode_Hidden",
    ]
    current = m.IEnumeration_GetCurrentEntry(mode)
    assert type(current) is PyCorv.IEnumEntry and m.IEnumEntry_GetSymbolic(current) == "On"
    assert m.IEnumEntry_GetSymbolic(m.IEnumeration_GetEntry(mode, 2)) == "Hidden"
    assert m.IEnumeration_GetEntry(mode, 99) is None
    with pytest.raises(CorvexException):
        m.IEnumeration_SetIntValue(mode, 2, True)  # the entry is not available


@pytest.mark.parametrize(
    "symbolic, expected", [("On", "On"), (b"Off", "Off"), ("NoSuchEntry", None)]
)
def test_entry_by_name(bench, symbolic, expected):
    entry = m.IEnumeration_GetEntryByName(bench.iface("Mode"), symbolic)
    assert (entry and m.IEnumEntry_GetSymbolic(entry)) == expected


def test_enum_entry_members(bench):
    on = m.IEnumeration_GetEntryByName(bench.iface("Mode"), "On")
    assert (m.IEnumEntry_GetValue(on), m.IEnumEntry_GetSymbolic(on)) == (1, "On")
    assert (m.IEnumEntry_GetNumericValue(on), m.IEnumEntry_IsSelfClearing(on)) == (1.0, False)
    hidden = m.IEnumeration_GetEntryByName(bench.iface("Mode"), "Hidden")
    assert (m.IBase_GetAccessMode(on), m.IBase_GetAccessMode(hidden)) == (m.RO, m.NA)


def test_register_reads_into_new_arrays(bench):
    blob = bench.iface("Blob")
    bench.memory[0x30:0x38] = bytes(range(1, 9))
    for data in (
        m.IRegister_Get(blob, 8),
        m.IRegister_Get(blob, 8, True),
        m.IRegister_Get(blob, 8, False, True),
    ):
        assert data.dtype == np.uint8 and data.shape == (8,) and data.tolist() == list(range(1, 9))
    assert m.IRegister_Get(blob, 2).tolist() == [1, 2]
    empty = m.IRegister_Get(blob, 0)
    assert empty.dtype == np.uint8 and empty.shape == (0,)
    assert (m.IRegister_GetLength(blob), m.IRegister_GetAddress(blob)) == (8, 0x30)
    with pytest.raises(ValueError):
        m.IRegister_Get(blob, -1)  # NumPy refuses the length
    with pytest.raises(CorvexException):
        m.IRegister_Get(blob, 9)  # longer than the register


@pytest.mark.parametrize(
    "data, written",
    [
        ([1, 2, 3], b"\1\2\3\0\0\0\0\0"),
        ((9, 8), b"\x09\x08\0\0\0\0\0\0"),
        (np.arange(16, dtype=np.uint8)[::2], bytes(range(0, 16, 2))),  # not contiguous: copied
        (bytearray(b"\7\7"), b"\7\7\0\0\0\0\0\0"),
    ],
    ids=["list", "tuple", "strided array", "bytearray"],
)
def test_register_writes_any_byte_sequence(bench, data, written):
    assert m.IRegister_Set(bench.iface("Blob"), data) is None
    assert bytes(bench.memory[0x30:0x38]) == written
    m.IRegister_Set(bench.iface("Blob"), [5], False)
    assert bench.memory[0x30] == 5


@pytest.mark.parametrize(
    "data, dimensions",
    [([[1, 2]], 2), (np.zeros((1, 1, 1), np.uint8), 3), (np.array(5, np.uint8), 0)],
)
def test_register_write_needs_one_dimension(bench, data, dimensions):
    with pytest.raises(TypeError) as error:
        m.IRegister_Set(bench.iface("Blob"), data)
    assert (
        str(error.value)
        == "Array must have 1 dimensions.  Given array has %d dimensions" % dimensions
    )
    assert bytes(bench.memory[0x30:0x38]) == bytes(8)


def test_category_features(bench):
    features = m.ICategory_GetFeatures(bench.iface("Root"))
    assert {type(f) for f in features} == {PyCorv.IValue}
    assert [m.INode_GetName(f) for f in features] == [
        "Gain",
        "Exposure",
        "Flag",
        "Label",
        "Mode",
        "Start",
        "Blob",
        "Empty",
    ]
    assert m.ICategory_GetFeatures(bench.iface("Empty")) == []


def test_node_members(bench):
    gain = bench.node("Gain")
    assert (m.INode_GetName(gain), m.INode_GetName(gain, False)) == ("Gain", "Gain")
    assert m.INode_GetName(gain, True).endswith("Gain")
    assert (m.INode_GetNameSpace(gain), m.INode_GetVisibility(gain)) == (m.Standard, m.Expert)
    assert (
        m.INode_GetToolTip(gain),
        m.INode_GetDescription(gain),
        m.INode_GetDisplayName(gain),
    ) == ("Gain tip", "Gain description", "Gain display")
    assert (m.INode_GetDeviceName(gain), m.INode_GetEventID(gain), m.INode_GetDocuURL(gain)) == (
        "Device",
        "",
        "",
    )
    assert (
        m.INode_IsCachable(gain),
        m.INode_IsFeature(gain),
        m.INode_IsFeature(bench.node("Boost")),
    ) == (True, True, False)
    assert (m.INode_IsStreamable(gain), m.INode_IsDeprecated(gain)) == (False, False)
    assert (
        type(m.INode_GetCachingMode(gain)) is int
        and type(m.INode_IsAccessModeCacheable(gain)) is int
    )
    assert type(m.INode_GetPollingTime(gain)) is int
    assert m.INode_GetPrincipalInterfaceType(gain) == m.intfIInteger
    node_map = m.INode_GetNodeMap(gain)
    assert type(node_map) is PyCorv.INodeMap and int(node_map.this) == int(bench.map._Ptr.this)
    assert m.INode_GetAlias(gain) is None
    assert m.INode_GetName(m.INode_GetCastAlias(bench.node("Exposure"))) == "ExposureRaw"
    m.INode_ImposeAccessMode(gain, m.RO)
    m.INode_ImposeVisibility(gain, m.Guru)
    assert (m.IBase_GetAccessMode(gain), m.INode_GetVisibility(gain)) == (m.RO, m.Guru)
    assert m.INode_InvalidateNode(gain) is None
    assert (m.ISelector_IsSelector(gain), m.ISelector_IsSelector(bench.node("Label"))) == (
        True,
        False,
    )


def test_properties_fill_strings(bench):
    gain = bench.node("Gain")
    names = m.INode_GetPropertyNames(gain)
    assert (
        type(names) is list
        and names[:2] == ["Name", "NameSpace"]
        and {"Unit", "Min", "pSelected"} <= set(names)
    )
    value, attribute = PyCorv.gcstring("old"), PyCorv.gcstring("old")
    assert m.INode_GetProperty(gain, "Unit", value, attribute) is True
    assert (str(value), str(attribute)) == ("dB", "")
    assert (
        m.INode_GetProperty(gain, b"pSelected", value, attribute) is True and str(value) == "Boost"
    )
    assert m.INode_GetProperty(gain, "NoSuchProperty", value, attribute) is False


@pytest.mark.parametrize(
    "args, error, message",
    [
        ((5, PyCorv.gcstring(), PyCorv.gcstring()), ValueError, "Input not of type str."),
        (
            ("Unit", None, PyCorv.gcstring()),
            ValueError,
            "invalid null reference in method 'INode_GetProperty', argument 3 of type 'Corvex::GenICam::gcstring &'",
        ),
        (
            ("Unit", PyCorv.gcstring(), None),
            ValueError,
            "invalid null reference in method 'INode_GetProperty', argument 4 of type 'Corvex::GenICam::gcstring &'",
        ),
        (
            ("Unit", "text", PyCorv.gcstring()),
            TypeError,
            "in method 'INode_GetProperty', argument 3 of type 'Corvex::GenICam::gcstring &'",
        ),
    ],
)
def test_property_argument_errors(bench, args, error, message):
    with pytest.raises(error) as info:
        m.INode_GetProperty(bench.node("Gain"), *args)
    assert str(info.value) == message


def test_children_and_parents_fill_node_vectors(bench):
    flag = bench.node("Flag")
    children, by_link, parents = PyCorv.node_vector(), PyCorv.node_vector(), PyCorv.node_vector()
    assert m.INode_GetChildren(flag, children) is None
    assert m.INode_GetChildren(flag, by_link, m.ctReadingChildren) is None
    assert m.INode_GetParents(bench.node("FlagValue"), parents) is None
    assert (children.size(), by_link.size(), parents.size()) == (1, 1, 1)
    assert repr(children.at(0)).startswith("<Swig Object of type 'Corvex::GenApi::INode **' at ")
    m.INode_GetChildren(bench.node("Root"), children)
    assert children.size() == 1 + len(m.ICategory_GetFeatures(bench.iface("Root")))
    with pytest.raises(ValueError) as error:
        m.INode_GetChildren(flag, None)
    assert str(error.value) == (
        "invalid null reference in method 'INode_GetChildren', argument 2 of type "
        "'Corvex::GenApi::NodeList_t &'"
    )
    with pytest.raises(NotImplementedError) as error:
        m.INode_GetChildren(flag, PyCorv.value_vector())
    assert str(error.value) == overload_message(
        "INode_GetChildren",
        "Corvex::GenApi::INode::GetChildren(Corvex::GenApi::NodeList_t &,Corvex::GenApi::ELinkType) const",
        "Corvex::GenApi::INode::GetChildren(Corvex::GenApi::NodeList_t &) const",
    )


def test_node_compares_with_integers(bench):
    gain = bench.node("Gain")
    assert (m.INode___eq__(gain, 0), m.INode___ne__(gain, 0)) == (False, True)
    assert (gain == 0, gain != 0) == (False, True)
    for operator in (m.INode___eq__, m.INode___ne__):
        with pytest.raises(CorvexException, match="argument must be NULL") as error:
            operator(gain, 7)
        assert error.value.errorcode == m.GENICAM_ERR_LOGICAL
    # not an overload set: a non-integer is an argument error, not NotImplemented
    for other in ("x", gain):
        with pytest.raises(TypeError) as error:
            m.INode___eq__(gain, other)
        assert str(error.value) == "in method 'INode___eq__', argument 2 of type 'int'"


def test_value_members(bench):
    gain = bench.iface("Gain", "IInteger")
    assert (
        m.IValue_ToString(gain),
        m.IValue_ToString(gain, True),
        m.IValue_ToString(gain, True, True),
    ) == ("4",) * 3
    assert m.IValue_FromString(gain, "6") is None and m.IInteger_GetValue(gain) == 6
    m.IValue_FromString(gain, "10", False)
    assert m.IValue_ToString(gain) == "10" and type(m.IValue_IsValueCacheValid(gain)) is bool
    assert (
        m.INode_GetName(m.IValue_GetNode(gain)) == "Gain"
        and type(m.IValue_GetNode(gain)) is PyCorv.INode
    )


def test_device_info_through_the_node_map(bench):
    node_map = bench.map
    assert [
        getattr(m, "IDeviceInfo_" + member)(node_map)
        for member in (
            "GetModelName",
            "GetVendorName",
            "GetToolTip",
            "GetStandardNameSpace",
            "GetProductGuid",
            "GetVersionGuid",
        )
    ] == [
        "Bench",
        "PyCorv",
        "A bench device",
        "None",
        "00000000-0000-0000-0000-0000000000aa",
        "00000000-0000-0000-0000-0000000000bb",
    ]
    version = PyCorv.Version_t()
    assert m.IDeviceInfo_GetDeviceVersion(node_map, version) is None
    assert (version.Major, version.Minor, version.SubMinor) == (3, 2, 1)
    m.IDeviceInfo_GetSchemaVersion(node_map, version)
    assert (version.Major, version.Minor, version.SubMinor) == (1, 1, 0)
    with pytest.raises(ValueError) as error:
        m.IDeviceInfo_GetGenApiVersion(node_map, version, None)
    assert str(error.value) == (
        "invalid null reference in method 'IDeviceInfo_GetGenApiVersion', argument 3 of type "
        "'uint16_t &'"
    )


TEXT = "Corvex::GenICam::gcstring const &"
FORMS = {  # the prototypes of each overload set, without the namespace
    "IInteger_GetValue": [
        "IInteger::GetValue(bool,bool)",
        "IInteger::GetValue(bool)",
        "IInteger::GetValue()",
    ],
    "IInteger_SetValue": ["IInteger::SetValue(int64_t,bool)", "IInteger::SetValue(int64_t)"],
    "IInteger_GetListOfValidValues": [
        "IInteger::GetListOfValidValues(bool)",
        "IInteger::GetListOfValidValues()",
    ],
    "IFloat_SetValue": ["IFloat::SetValue(double,bool)", "IFloat::SetValue(double)"],
    "IString_SetValue": ["IString::SetValue(%s,bool)" % TEXT, "IString::SetValue(%s)" % TEXT],
    "IBoolean_GetValue": [
        "IBoolean::GetValue(bool,bool) const",
        "IBoolean::GetValue(bool) const",
        "IBoolean::GetValue() const",
    ],
    "IBoolean_SetValue": ["IBoolean::SetValue(bool,bool)", "IBoolean::SetValue(bool)"],
    "ICommand_Execute": ["ICommand::Execute(bool)", "ICommand::Execute()"],
    "ICommand_IsDone": ["ICommand::IsDone(bool)", "ICommand::IsDone()"],
    "IEnumeration_GetCurrentEntry": [
        "IEnumeration::GetCurrentEntry(bool,bool)",
        "IEnumeration::GetCurrentEntry(bool)",
        "IEnumeration::GetCurrentEntry()",
    ],
    "IValue_FromString": ["IValue::FromString(%s,bool)" % TEXT, "IValue::FromString(%s)" % TEXT],
    "IValue_ToString": [
        "IValue::ToString(bool,bool)",
        "IValue::ToString(bool)",
        "IValue::ToString()",
    ],
    "INode_GetName": ["INode::GetName(bool) const", "INode::GetName() const"],
    "IRegister_Get": [
        "IRegister::Get(uint8_t *,int64_t,bool,bool)",
        "IRegister::Get(uint8_t *,int64_t,bool)",
        "IRegister::Get(uint8_t *,int64_t)",
    ],
    "IRegister_Set": [
        "IRegister::Set(uint8_t const *,int64_t,bool)",
        "IRegister::Set(uint8_t const *,int64_t)",
    ],
}


@pytest.mark.parametrize(
    "name, node, args",
    [
        ("IInteger_GetValue", "Gain", (1,)),
        ("IInteger_GetValue", "Gain", (True, 0)),
        ("IInteger_SetValue", "Gain", (2**63,)),
        ("IInteger_SetValue", "Gain", (4, 1)),
        ("IInteger_GetListOfValidValues", "Gain", (1,)),
        ("IFloat_SetValue", "Exposure", ("1.0",)),
        ("IString_SetValue", "Label", (b"abc",)),  # an overload set takes str only
        ("IString_SetValue", "Label", (5,)),
        ("IBoolean_GetValue", "Flag", (0,)),
        ("IBoolean_SetValue", "Flag", (1,)),
        ("ICommand_Execute", "Start", (1,)),
        ("ICommand_IsDone", "Start", (None,)),
        ("IEnumeration_GetCurrentEntry", "Mode", (0, 0)),
        ("IValue_FromString", "Gain", (b"6",)),
        ("IValue_ToString", "Gain", (False, 1)),
        ("INode_GetName", "Gain", (1,)),
        ("IRegister_Get", "Blob", (8, 1)),
        ("IRegister_Get", "Blob", (8.0,)),
        ("IRegister_Set", "Blob", (5,)),
        ("IRegister_Set", "Blob", ([1], 1)),
    ],
)
def test_no_matching_form(bench, name, node, args):
    node = bench.iface(node, name.split("_")[0])
    before = bytes(bench.memory)
    with pytest.raises(NotImplementedError) as error:
        getattr(m, name)(node, *args)
    assert str(error.value) == overload_message(
        name, *["Corvex::GenApi::" + form for form in FORMS[name]]
    )
    assert bytes(bench.memory) == before


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda b: m.IEnumeration_GetEntryByName(b.iface("Mode"), b"On") is not None, True),
        (
            lambda b: m.INode_GetProperty(
                b.node("Gain"), b"Unit", PyCorv.gcstring(), PyCorv.gcstring()
            ),
            True,
        ),
        (lambda b: m.INodeMap_GetNode(b.map, b"Gain") is not None, True),
    ],
    ids=["GetEntryByName", "GetProperty", "GetNode"],
)
def test_bytes_pass_where_the_text_parameter_is_not_overloaded(bench, call, expected):
    assert call(bench) is expected


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda b: m.IInteger_GetMin(None),
            TypeError,
            "in method 'IInteger_GetMin', argument 1 of type 'Corvex::GenApi::IInteger *'",
        ),
        (
            lambda b: m.IInteger_GetMin(b.iface("Exposure")),
            TypeError,
            "in method 'IInteger_GetMin', argument 1 of type 'Corvex::GenApi::IInteger *'",
        ),
        (
            lambda b: m.IFloat_GetUnit(5),
            TypeError,
            "in method 'IFloat_GetUnit', argument 1 of type 'Corvex::GenApi::IFloat const *'",
        ),
        (
            lambda b: m.INode_GetName(None),
            TypeError,
            "in method 'INode_GetName', argument 1 of type 'Corvex::GenApi::INode const *'",
        ),
        (
            lambda b: m.IInteger_ImposeMin(b.iface("Gain"), 1.0),
            TypeError,
            "in method 'IInteger_ImposeMin', argument 2 of type 'int64_t'",
        ),
        (
            lambda b: m.IInteger_ImposeMin(b.iface("Gain"), 2**63),
            OverflowError,
            "in method 'IInteger_ImposeMin', argument 2 of type 'int64_t'",
        ),
        (
            lambda b: m.INode_ImposeVisibility(b.node("Gain"), 2**31),
            OverflowError,
            "in method 'INode_ImposeVisibility', argument 2 of type 'Corvex::GenApi::EVisibility'",
        ),
        (
            lambda b: m.IReference_SetReference(b.node("Gain"), b.node("Gain")),
            TypeError,
            "in method 'IReference_SetReference', argument 2 of type 'INode *'",
        ),
        (
            lambda b: m.ISelector_GetSelectedFeatures(b.node("Gain"), PyCorv.value_vector()),
            TypeError,
            "in method 'ISelector_GetSelectedFeatures', argument 2 of type 'FeatureList_t &'",
        ),
        (
            lambda b: m.ISelector_GetSelectingFeatures(b.node("Gain"), None),
            ValueError,
            "invalid null reference in method 'ISelector_GetSelectingFeatures', argument 2 of type 'FeatureList_t &'",
        ),
        (
            lambda b: m.IEnumeration_GetSymbolics(b.iface("Mode"), None),
            ValueError,
            "invalid null reference in method 'IEnumeration_GetSymbolics', argument 2 of type "
            "'Corvex::GenApi::StringList_t &'",
        ),
        (
            lambda b: m.INode_RegisterCallback(b.node("Gain"), 5),
            TypeError,
            "in method 'INode_RegisterCallback', argument 2 of type 'Corvex::GenApi::CNodeCallback *'",
        ),
        (
            lambda b: m.INode_DeregisterCallback(b.node("Gain"), 2**63),
            OverflowError,
            "in method 'INode_DeregisterCallback', argument 2 of type 'intptr_t'",
        ),
        (
            lambda b: m.IEnumeration_GetEntryByName(b.iface("Mode"), 5),
            ValueError,
            "Input not of type str.",
        ),
        (lambda b: m.INodeMap_GetNode(b.map, None), ValueError, "Input not of type str."),
    ],
)
def test_argument_errors(bench, call, error, message):
    with pytest.raises(error) as info:
        call(bench)
    assert str(info.value) == message


def test_interfaces_accept_derived_interfaces_only(bench):
    gain = bench.iface("Gain")
    assert (m.INode_GetName(gain), m.IBase_GetAccessMode(gain), m.IValue_ToString(gain)) == (
        "Gain",
        m.RW,
        "4",
    )
    with pytest.raises(TypeError, match="^in method 'IInteger_GetMin', argument 1 of type"):
        m.IInteger_GetMin(bench.node("Gain"))  # an INode is not downcast
    with pytest.raises(TypeError, match="^in method 'IInteger_GetMin', argument 1 of type"):
        m.IInteger_GetMin(
            PyCorv.CIntegerPtr(bench.node("Gain"))
        )  # nor is a node pointer dereferenced


def test_callback_handles_travel_at_full_width(bench):
    gain = bench.node("Gain")
    for handle in (2**40, -(2**63), 2**63 - 1):
        assert m.INode_DeregisterCallback(gain, handle) is False


def test_the_only_form_of_that_length_failing_its_checks_is_no_match(bench):
    # One form takes three arguments; 1 is not a bool, so no form fits.
    with pytest.raises(NotImplementedError) as error:
        m.IInteger_SetValue(bench.iface("Gain"), 5, 1)
    assert str(error.value) == overload_message(
        "IInteger_SetValue",
        "Corvex::GenApi::IInteger::SetValue(int64_t,bool)",
        "Corvex::GenApi::IInteger::SetValue(int64_t)",
    )
