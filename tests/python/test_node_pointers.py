"""Node pointers: construction by checked downcast, validity, checked
dereference, comparisons, and the members forwarded to the pointee."""

import _PyCorv as m
import PyCorv
import pytest
from genapi_support import BENCH_XML, overload_message

CorvexException = m.CorvexException


@pytest.mark.parametrize(
    "cls, node, valid",
    [
        ("CIntegerPtr", "Gain", True),
        ("CIntegerPtr", "Width", True),
        ("CIntegerPtr", "Exposure", False),
        ("CIntegerPtr", None, False),
        ("CFloatPtr", "Exposure", True),
        ("CFloatPtr", "Gain", False),
        ("_SWIG_CFltPtr", "Temperature", True),
        ("CStringPtr", "Name", True),
        ("CBooleanPtr", "Flag", True),
        ("CCommandPtr", "Start", True),
        ("CEnumerationPtr", "Mode", True),
        ("CEnumEntryPtr", "EnumEntry_Mode_On", True),
        ("CEnumEntryPtr", "Mode", False),
        ("CRegisterPtr", "Blob", True),
        ("CRegisterPtr", "Width", True),
        ("CRegisterPtr", "Gain", False),
        ("CCategoryPtr", "Root", True),
        ("CValuePtr", "Root", True),
        ("CValuePtr", "Device", False),
        ("CNodePtr", "Device", True),
        ("CSelectorPtr", "Label", True),
        ("CBasePtr", "Mode", True),
    ],
)
def test_construction_by_downcast(bench, cls, node, valid):
    pointer = getattr(PyCorv, cls)(node and bench.node(node))
    assert type(pointer) is getattr(PyCorv, cls) and pointer.thisown
    assert (pointer.IsValid(), pointer.__nonzero__(), bool(pointer)) == (valid, valid, valid)


@pytest.mark.parametrize(
    "cls, is_valid",
    [
        ("CIntegerPtr", m.CIntegerPtr_IsValid),
        ("CFloatPtr", m._SWIG_CFltPtr_IsValid),
        ("CNodeMapPtr", m.CNodeMapPtr_IsValid),
        ("CDeviceInfoPtr", m.CDeviceInfoPtr_IsValid),
    ],
)
def test_default_construction_gives_an_owned_empty_pointer(cls, is_valid):
    pointer = getattr(m, "new_" + cls)()
    assert pointer.own() is True and is_valid(pointer) is False


@pytest.mark.parametrize(
    "cls, shown, parameter",
    [
        (
            "CIntegerPtr",
            ["Corvex::GenApi::CPointer< IInteger,IBase >::CPointer"] * 2,
            "Corvex::GenApi::IBase *",
        ),
        ("CFloatPtr", ["Corvex::GenApi::CFloatPtr::CFloatPtr"] * 2, "Corvex::GenApi::IBase *"),
        (
            "_SWIG_CFltPtr",
            ["Corvex::GenApi::CPointer< Corvex::GenApi::IFloat,Corvex::GenApi::IBase >::CPointer"]
            * 2,
            "Corvex::GenApi::IBase *",
        ),
        (
            "CNodeMapPtr",
            ["Corvex::GenApi::CPointer< INodeMap,INodeMap >::CPointer"] * 2,
            "Corvex::GenApi::INodeMap *",
        ),
        (
            "CDeviceInfoPtr",
            ["Corvex::GenApi::CPointer< IDeviceInfo,INodeMap >::CPointer"] * 2,
            "Corvex::GenApi::INodeMap *",
        ),
    ],
)
@pytest.mark.parametrize(
    "args", [(5,), ("Gain", "Gain"), ("node map",)], ids=["int", "two nodes", "wrong base"]
)
def test_constructor_overload_message(bench, cls, shown, parameter, args):
    if args == ("node map",):
        args = (bench.map,) if "IBase" in parameter else (bench.node("Gain"),)
    args = tuple(bench.node(a) if isinstance(a, str) else a for a in args)
    with pytest.raises(NotImplementedError) as error:
        getattr(m, "new_" + cls)(*args)
    assert str(error.value) == overload_message(
        "new_" + cls, shown[0] + "()", "%s(%s)" % (shown[1], parameter)
    )


@pytest.mark.parametrize(
    "operation, op, line",
    [
        (lambda p: p.GetValue(), "->", 160),
        (lambda p: p.GetName(), "->", 160),
        (lambda p: p.__deref__(), "->", 160),
        (lambda p: p.__call__(), "()", 143),
        (lambda p: p.__ref__(), "*", 126),
    ],
    ids=["GetValue", "GetName", "__deref__", "__call__", "__ref__"],
)
def test_empty_pointer_dereference_raises(operation, op, line):
    with pytest.raises(CorvexException) as error:
        operation(PyCorv.CIntegerPtr())
    assert error.value.errorcode == m.GENICAM_ERR_LOGICAL == -2005
    assert error.value.message == "LogicalErrorException NULL pointer dereferenced"
    assert "LogicalErrorException NULL pointer dereferenced" in str(error.value)
    full = CorvexException.fullmessage
    assert (
        "Corvex::GenApi::CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator "
        + op
        in full
        and str(line) in full
    )


def test_node_map_pointer_names_its_own_operator():
    with pytest.raises(CorvexException):
        PyCorv.CNodeMapPtr().__call__()
    assert (
        "Corvex::GenApi::CPointer<struct Corvex::GenApi::INodeMap,struct Corvex::GenApi::INodeMap>::operator ()"
        in CorvexException.fullmessage
    )
    with pytest.raises(CorvexException, match="NULL pointer dereferenced"):
        PyCorv.CNodeMapPtr().GetNumNodes()


def test_dereference_gives_the_pointee_interface(bench):
    pointer = PyCorv.CIntegerPtr(bench.node("Gain"))
    for pointee in (pointer.__deref__(), pointer.__call__(), pointer.__ref__()):
        assert type(pointee) is PyCorv.IInteger and pointee.thisown is False
        assert m.IInteger_GetValue(pointee) == 4
    assert type(PyCorv.CFloatPtr(bench.node("Exposure")).__deref__()) is PyCorv.IFloat


def test_comparisons(bench):
    gain, width = bench.node("Gain"), bench.node("Width")
    pointer, same, other, empty = (
        PyCorv.CIntegerPtr(gain),
        PyCorv.CIntegerPtr(gain),
        PyCorv.CIntegerPtr(width),
        PyCorv.CIntegerPtr(),
    )
    eq, ne = m.CIntegerPtr___eq__, m.CIntegerPtr___ne__
    assert (eq(empty, 0), eq(pointer, 0), ne(empty, 0), ne(pointer, 0)) == (
        True,
        False,
        False,
        True,
    )
    assert (eq(pointer, same), ne(pointer, same), eq(pointer, other), ne(pointer, other)) == (
        True,
        False,
        False,
        True,
    )
    assert (eq(pointer, pointer.__deref__()), ne(pointer, pointer.__deref__())) == (True, False)
    assert (eq(pointer, other.__deref__()), ne(pointer, other.__deref__())) == (False, True)
    assert (eq(pointer, None), eq(empty, None)) == (False, True)
    assert (
        pointer == same,
        pointer != same,
        pointer == other,
        empty == PyCorv.CIntegerPtr(None),
    ) == (True, False, False, True)


@pytest.mark.parametrize("other", ["Width", 1.5, PyCorv.CFloatPtr(), PyCorv.NodeMap], ids=str)
def test_unmatched_comparisons_are_not_implemented(bench, other):
    pointer = PyCorv.CIntegerPtr(bench.node("Gain"))
    assert m.CIntegerPtr___eq__(pointer, other) is NotImplemented
    assert m.CIntegerPtr___ne__(pointer, other) is NotImplemented
    assert m.CIntegerPtr___eq__(bench.node("Gain"), 0) is NotImplemented  # self is no pointer
    assert (
        m.CIntegerPtr___eq__(pointer, bench.node("Gain")) is NotImplemented
    )  # an INode is not downcast
    assert (pointer == other, pointer != other) == (False, True)


@pytest.mark.parametrize(
    "operator, op, line", [(m.CIntegerPtr___eq__, "==", 209), (m.CIntegerPtr___ne__, "!=", 259)]
)
def test_comparison_with_a_nonzero_integer_raises(bench, operator, op, line):
    with pytest.raises(CorvexException) as error:
        operator(PyCorv.CIntegerPtr(bench.node("Gain")), 7)
    assert (error.value.errorcode, error.value.message) == (
        -2005,
        "LogicalErrorException argument must be NULL",
    )
    assert (
        "CPointer<struct Corvex::GenApi::IInteger,struct Corvex::GenApi::IBase>::operator " + op
        in CorvexException.fullmessage
        and str(line) in CorvexException.fullmessage
    )


def test_inequality_with_none_takes_the_pointer_reference():
    with pytest.raises(ValueError) as error:
        m.CIntegerPtr___ne__(PyCorv.CIntegerPtr(), None)
    assert str(error.value) == (
        "invalid null reference in method 'CIntegerPtr___ne__', argument 2 of type "
        "'Corvex::GenApi::CPointer< Corvex::GenApi::IInteger,Corvex::GenApi::IBase > const &'"
    )


def test_forwarded_members_reach_the_node(bench):
    gain = PyCorv.CIntegerPtr(bench.node("Gain"))
    assert (gain.GetValue(), gain.GetMin(), gain.GetMax(), gain.GetInc(), gain.GetUnit()) == (
        4,
        0,
        20,
        2,
        "dB",
    )
    gain.SetValue(12)
    assert (
        m.CIntegerPtr_GetValue(gain, True),
        gain.ToString(),
        gain.GetName(),
        gain.GetAccessMode(),
    ) == (12, "12", "Gain", m.RW)
    width = PyCorv.CIntegerPtr(bench.node("Width"))
    width.SetValue(0x01020304)
    assert bytes(bench.memory[0:4]) == b"\1\2\3\4"
    blob = PyCorv.CRegisterPtr(bench.node("Blob"))
    blob.Set([9, 8, 7])
    assert blob.Get(3).tolist() == [9, 8, 7] and (blob.GetLength(), blob.GetAddress()) == (8, 0x30)
    assert [e.GetName() for e in PyCorv.CEnumerationPtr(bench.node("Mode")).GetEntries()] == [
        "EnumEntry_Mode_Off",
        "EnumEntry_Mode_On",
        "EnumEntry_Mode_Hidden",
    ]
    assert PyCorv.CEnumEntryPtr(bench.node("EnumEntry_Mode_On")).GetSymbolic() == "On"
    assert len(PyCorv.CCategoryPtr(bench.node("Root")).GetFeatures()) == 8
    PyCorv.CBooleanPtr(bench.node("Flag")).SetValue(False)
    PyCorv.CStringPtr(bench.node("Name")).SetValue("xy")
    PyCorv.CCommandPtr(bench.node("Start")).Execute()
    assert (bench.memory[0x10:0x12], bench.memory[0x43]) == (b"xy", 1)
    assert PyCorv.CIntegerPtr(bench.node("FlagValue")).GetValue() == 3


def test_children_and_parents_are_lists(bench):
    flag = PyCorv.CNodePtr(bench.node("Flag"))
    for children in (flag.GetChildren(), flag.GetChildren(m.ctReadingChildren)):
        assert [type(c) for c in children] == [PyCorv.INode] and children[
            0
        ].GetName() == "FlagValue"
    assert [p.GetName() for p in PyCorv.CIntegerPtr(bench.node("FlagValue")).GetParents()] == [
        "Flag"
    ]
    vector = PyCorv.node_vector()
    m.INode_GetChildren(bench.node("Root"), vector)
    assert len(PyCorv.CCategoryPtr(bench.node("Root")).GetChildren()) == vector.size()


@pytest.mark.parametrize(
    "call, name, prototypes",
    [
        (
            lambda b: m.CIntegerPtr_GetValue(PyCorv.CIntegerPtr(b.node("Gain")), 1),
            "CIntegerPtr_GetValue",
            [
                "Corvex::GenApi::IInteger::GetValue(bool,bool)",
                "Corvex::GenApi::IInteger::GetValue(bool)",
                "Corvex::GenApi::IInteger::GetValue()",
            ],
        ),
        (
            lambda b: m.CIntegerPtr_GetChildren(PyCorv.CIntegerPtr(b.node("Gain")), "x"),
            "CIntegerPtr_GetChildren",
            [
                "Corvex::GenApi::INode::GetChildren(Corvex::GenApi::NodeList_t &,Corvex::GenApi::ELinkType) const",
                "Corvex::GenApi::INode::GetChildren(Corvex::GenApi::NodeList_t &) const",
            ],
        ),
        (
            lambda b: m._SWIG_CFltPtr_SetValue(PyCorv.CFloatPtr(b.node("Exposure")), "1"),
            "_SWIG_CFltPtr_SetValue",
            [
                "Corvex::GenApi::IFloat::SetValue(double,bool)",
                "Corvex::GenApi::IFloat::SetValue(double)",
            ],
        ),
        (
            lambda b: m.CValuePtr_ToString(PyCorv.CValuePtr(b.node("Gain")), 0),
            "CValuePtr_ToString",
            [
                "Corvex::GenApi::IValue::ToString(bool,bool)",
                "Corvex::GenApi::IValue::ToString(bool)",
                "Corvex::GenApi::IValue::ToString()",
            ],
        ),
        (
            lambda b: m.CNodePtr_GetName(PyCorv.CNodePtr(b.node("Gain")), 1),
            "CNodePtr_GetName",
            [
                "Corvex::GenApi::INode::GetName(bool) const",
                "Corvex::GenApi::INode::GetName() const",
            ],
        ),
    ],
    ids=["GetValue", "GetChildren", "float SetValue", "ToString", "GetName"],
)
def test_forwarded_overload_messages_name_the_declaring_interface(bench, call, name, prototypes):
    with pytest.raises(NotImplementedError) as error:
        call(bench)
    assert str(error.value) == overload_message(name, *prototypes)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda b: m.CIntegerPtr_IsValid(b.node("Gain")),
            TypeError,
            "in method 'CIntegerPtr_IsValid', argument 1 of type 'Corvex::GenApi::CPointer< IInteger,IBase > const *'",
        ),
        (
            lambda b: m.CIntegerPtr___deref__(PyCorv.CFloatPtr()),
            TypeError,
            "in method 'CIntegerPtr___deref__', argument 1 of type 'Corvex::GenApi::CPointer< IInteger,IBase > const *'",
        ),
        (
            lambda b: m.CIntegerPtr_GetMin(None),
            TypeError,
            "in method 'CIntegerPtr_GetMin', argument 1 of type 'Corvex::GenApi::CPointer< IInteger,IBase > *'",
        ),
        (
            lambda b: m.CIntegerPtr_GetProperty(
                PyCorv.CIntegerPtr(b.node("Gain")), "Unit", None, PyCorv.gcstring()
            ),
            ValueError,
            "invalid null reference in method 'CIntegerPtr_GetProperty', argument 3 of type "
            "'Corvex::GenICam::gcstring &'",
        ),
        (
            lambda b: m._SWIG_CFltPtr_IsValid(b.node("Exposure")),
            TypeError,
            "in method '_SWIG_CFltPtr_IsValid', argument 1 of type "
            "'Corvex::GenApi::CPointer< Corvex::GenApi::IFloat,Corvex::GenApi::IBase > const *'",
        ),
        (
            lambda b: m.CFloatPtr_GetIntAlias(PyCorv._SWIG_CFltPtr()),
            TypeError,
            "in method 'CFloatPtr_GetIntAlias', argument 1 of type 'Corvex::GenApi::CFloatPtr *'",
        ),
    ],
)
def test_argument_errors(bench, call, error, message):
    with pytest.raises(error) as info:
        call(bench)
    assert str(info.value) == message


def test_float_pointer_aliases(bench):
    exposure, ratio = (
        PyCorv.CFloatPtr(bench.node("Exposure")),
        PyCorv.CFloatPtr(bench.node("Ratio")),
    )
    alias = exposure.GetIntAlias()
    assert type(alias) is PyCorv.IInteger and (alias.GetName(), alias.GetValue()) == (
        "ExposureRaw",
        1500,
    )
    assert exposure.GetEnumAlias() is None and ratio.GetIntAlias() is None
    assert (
        m.INode_GetName(ratio.GetEnumAlias()) == "Mode"
        and type(ratio.GetEnumAlias()) is PyCorv.IEnumeration
    )
    with pytest.raises(CorvexException, match="NULL pointer dereferenced"):
        PyCorv.CFloatPtr().GetEnumAlias()


def test_float_pointer_is_the_float_instance(bench):
    exposure = PyCorv.CFloatPtr(bench.node("Exposure"))
    assert isinstance(exposure, PyCorv._SWIG_CFltPtr) and not hasattr(m, "delete_CFloatPtr")
    assert (m._SWIG_CFltPtr_GetValue(exposure), exposure.GetValue(), exposure.GetUnit()) == (
        1.5,
        1.5,
        "ms",
    )
    assert m._SWIG_CFltPtr___eq__(exposure, PyCorv._SWIG_CFltPtr(bench.node("Exposure"))) is True
    # the float instance's destructor takes the derived pointer
    pointer = m.new_CFloatPtr(bench.node("Exposure"))
    assert m.delete__SWIG_CFltPtr(pointer) is None and pointer.own() is False
    assert PyCorv.CFloatPtr(bench.node("Exposure")).GetValue() == 1.5


def test_node_map_pointers(bench):
    node_map = PyCorv.CNodeMapPtr(bench.map)
    assert (
        node_map.IsValid()
        and node_map.GetNumNodes() == len(node_map.GetNodes()) == bench.map.GetNumNodes()
    )
    assert (
        node_map.GetNode("Gain").GetName() == "Gain" and node_map.GetNode("NoSuchFeature") is None
    )
    assert type(node_map.__deref__()) is PyCorv.INodeMap and node_map == PyCorv.CNodeMapPtr(
        bench.map
    )
    assert PyCorv.CNodeMapPtr(None).IsValid() is False
    fresh = PyCorv.NodeMap()  # a pointer does not keep its map alive
    dynamic = PyCorv.CNodeMapDynPtr(fresh)
    dynamic.LoadXMLFromString(BENCH_XML)
    assert (
        dynamic.GetNumNodes() == bench.map.GetNumNodes()
        and type(dynamic.__call__()) is PyCorv.INodeMapDyn
    )
    assert "1.1" in dynamic.GetSupportedSchemaVersions()
    info = PyCorv.CDeviceInfoPtr(bench.map)
    assert (info.GetModelName(), info.GetVendorName()) == ("Bench", "PyCorv")
    assert type(info.__ref__()) is PyCorv.IDeviceInfo


def test_deleting_a_pointer_leaves_the_node(bench):
    node = bench.node("Gain")
    pointer = m.new_CIntegerPtr(node)
    m.delete_CIntegerPtr(pointer)
    del pointer
    assert PyCorv.CIntegerPtr(node).GetValue() == 4 and m.INode_GetName(node) == "Gain"
