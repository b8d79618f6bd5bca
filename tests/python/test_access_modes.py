"""Access-mode predicates, the combination rules, visibility and caching tests,
and the interface name of a node."""

import _PyCorv as m
import PyCorv
import pytest
from genapi_support import overload_message

CorvexException = m.CorvexException
PREDICATES = ["IsReadable", "IsWritable", "IsAvailable", "IsImplemented"]

# mode: (readable, writable, available, implemented)
TABLE = {
    m.NI: (False, False, False, False),
    m.NA: (False, False, False, True),
    m.WO: (False, True, True, True),
    m.RO: (True, False, True, True),
    m.RW: (True, True, True, True),
    m._UndefinedAccesMode: (False, False, True, True),
    m._CycleDetectAccesMode: (False, False, True, True),
    -1: (False, False, True, True),  # available compares as unsigned
}

# a node of each pointer class's kind
POINTER_CLASSES = {
    "CBasePtr": "Gain",
    "CNodePtr": "Device",
    "CValuePtr": "Root",
    "CCategoryPtr": "Root",
    "CBooleanPtr": "Flag",
    "CIntegerPtr": "Gain",
    "CStringPtr": "Label",
    "CRegisterPtr": "Blob",
    "CEnumerationPtr": "Mode",
    "CEnumEntryPtr": "EnumEntry_Mode_On",
    "CSelectorPtr": "Gain",
    "CCommandPtr": "Start",
    "_SWIG_CFltPtr": "Exposure",
    "CFloatPtr": "Temperature",
}


@pytest.mark.parametrize("mode, expected", TABLE.items(), ids=str)
def test_predicates_on_access_modes(mode, expected):
    assert tuple(getattr(m, p)(mode) for p in PREDICATES) == expected


@pytest.mark.parametrize("predicate", PREDICATES)
def test_predicates_on_none_and_empty_pointers(predicate):
    function = getattr(m, predicate)
    assert function(None) is False
    for cls in POINTER_CLASSES:
        assert function(getattr(PyCorv, cls)()) is False  # no dereference, no exception


@pytest.mark.parametrize("cls, node", POINTER_CLASSES.items())
def test_predicates_on_nodes_and_pointers(bench, cls, node):
    mode = m.IBase_GetAccessMode(bench.node(node))
    pointer = getattr(PyCorv, cls)(bench.node(node))
    for argument in (bench.node(node), bench.iface(node, "INode"), pointer):
        assert tuple(getattr(m, p)(argument) for p in PREDICATES) == TABLE[mode]
    m.INode_ImposeAccessMode(bench.node(node), m.NI)
    assert tuple(getattr(m, p)(pointer) for p in PREDICATES) == TABLE[m.NI]


def test_predicates_follow_the_node(bench):
    hidden = bench.node("EnumEntry_Mode_Hidden")
    assert (m.IsAvailable(hidden), m.IsImplemented(hidden)) == (False, True)
    m.IInteger_SetValue(bench.iface("Zero"), 1)
    assert m.IsAvailable(hidden) is True
    m.INode_ImposeAccessMode(bench.node("Gain"), m.RO)
    assert (
        m.IsReadable(bench.node("Gain")),
        m.IsWritable(PyCorv.CIntegerPtr(bench.node("Gain"))),
    ) == (True, False)


def test_an_imposed_mode_restricts_an_unavailable_node(bench):
    hidden = bench.node("EnumEntry_Mode_Hidden")
    m.INode_ImposeAccessMode(hidden, m.NI)
    assert (m.IBase_GetAccessMode(hidden), m.IsImplemented(hidden)) == (m.NI, False)


@pytest.mark.parametrize("predicate", PREDICATES)
@pytest.mark.parametrize("argument", ["RO", 2**31, 1.0, "node map", "node map pointer"])
def test_sixteen_form_overload_message(bench, predicate, argument):
    argument = {"node map": bench.map, "node map pointer": PyCorv.CNodeMapPtr(bench.map)}.get(
        argument, argument
    )
    kinds = [
        "IBase",
        "INode",
        "IValue",
        "ICategory",
        "IBoolean",
        "IInteger",
        "IString",
        "IRegister",
        "IEnumeration",
        "IEnumEntry",
        "ISelector",
        "ICommand",
        "IFloat",
    ]
    expected = overload_message(
        predicate,
        "Corvex::GenApi::%s(Corvex::GenApi::EAccessMode)" % predicate,
        "Corvex::GenApi::%s(Corvex::GenApi::IBase const *)" % predicate,
        "Corvex::GenApi::%s(Corvex::GenApi::IBase const &)" % predicate,
        *[
            "Corvex::GenApi::%s< %s,IBase >(Corvex::GenApi::CPointer< Corvex::GenApi::%s,Corvex::GenApi::IBase > const &)"
            % (predicate, kind, kind)
            for kind in kinds
        ],
    )
    with pytest.raises(NotImplementedError) as error:
        getattr(m, predicate)(argument)
    assert str(error.value) == expected


@pytest.mark.parametrize(
    "peter, paul, expected",
    [
        (m.RO, m.WO, m.NA),
        (m.WO, m.RO, m.NA),
        (m.RW, m.RO, m.RO),
        (m.RO, m.RW, m.RO),
        (m.WO, m.RW, m.WO),
        (m.RW, m.WO, m.WO),
        (m.RW, m.RW, m.RW),
        (m.RO, m.RO, m.RO),
        (m.NI, m.NA, m.NI),
        (m.NA, m.NI, m.NI),
        (m.NA, m.RW, m.NA),
        (m.RW, m.NA, m.NA),
        (m._UndefinedAccesMode, m._CycleDetectAccesMode, m.RW),
        (m.Guru, m.Beginner, m.NI),  # visibilities combine as access modes: 2 and 0
    ],
)
def test_combine(peter, paul, expected):
    assert m.Combine(peter, paul) == expected


def test_combine_overload_message():
    with pytest.raises(NotImplementedError) as error:
        m.Combine("RO", m.RW)
    assert str(error.value) == overload_message(
        "Combine",
        "Corvex::GenApi::Combine(Corvex::GenApi::EAccessMode,Corvex::GenApi::EAccessMode)",
        "Corvex::GenApi::Combine(Corvex::GenApi::EVisibility,Corvex::GenApi::EVisibility)",
        "Corvex::GenApi::Combine(Corvex::GenApi::ECachingMode,Corvex::GenApi::ECachingMode)",
    )


@pytest.mark.parametrize(
    "visibility, limit, expected",
    [
        (m.Guru, m.Expert, False),
        (m.Expert, m.Guru, True),
        (m.Expert, m.Expert, True),
        (m.Invisible, m.Guru, False),
        (m.Beginner, m.Invisible, True),
    ],
)
def test_is_visible(visibility, limit, expected):
    assert m.IsVisible(visibility, limit) is expected


@pytest.mark.parametrize(
    "mode, expected",
    [
        (m.NoCache, False),
        (m.WriteThrough, True),
        (m.WriteAround, True),
        (m._UndefinedCachingMode, True),
    ],
)
def test_is_cacheable(mode, expected):
    assert m.IsCacheable(mode) is expected


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda: m.IsVisible(m.Guru, "Expert"),
            TypeError,
            "in method 'IsVisible', argument 2 of type 'Corvex::GenApi::EVisibility'",
        ),
        (
            lambda: m.IsVisible(2**31, 0),
            OverflowError,
            "in method 'IsVisible', argument 1 of type 'Corvex::GenApi::EVisibility'",
        ),
        (
            lambda: m.IsCacheable(1.0),
            TypeError,
            "in method 'IsCacheable', argument 1 of type 'Corvex::GenApi::ECachingMode'",
        ),
        (
            lambda: m.IsCacheable(-(2**31) - 1),
            OverflowError,
            "in method 'IsCacheable', argument 1 of type 'Corvex::GenApi::ECachingMode'",
        ),
        (
            lambda: m.GetInterfaceName(5),
            TypeError,
            "in method 'GetInterfaceName', argument 1 of type 'Corvex::GenApi::IBase *'",
        ),
        (
            lambda: m.GetInterfaceName(PyCorv.CIntegerPtr()),
            TypeError,
            "in method 'GetInterfaceName', argument 1 of type 'Corvex::GenApi::IBase *'",
        ),
    ],
)
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "node, name",
    [
        ("Gain", "IInteger"),
        ("Width", "IInteger"),
        ("Exposure", "IFloat"),
        ("Temperature", "IFloat"),
        ("Label", "IString"),
        ("Name", "IString"),
        ("Flag", "IBoolean"),
        ("Start", "ICommand"),
        ("Mode", "IEnumeration"),
        ("EnumEntry_Mode_On", "IEnumEntry"),
        ("Blob", "IRegister"),
        ("Root", "ICategory"),
        ("Device", "IPort"),
    ],
)
def test_interface_name(bench, node, name):
    assert m.GetInterfaceName(bench.node(node)) == name
    assert m.GetInterfaceName(bench.iface(node, "IBase")) == name


def test_interface_name_of_a_non_node():
    with pytest.raises(CorvexException) as error:
        m.GetInterfaceName(None)
    assert (error.value.errorcode, error.value.message) == (
        -2005,
        "LogicalErrorException NULL pointer dereferenced",
    )
    assert (
        "Corvex::GenApi::CPointer<struct Corvex::GenApi::INode,struct Corvex::GenApi::IBase>::operator ->"
        in CorvexException.fullmessage
        and "160" in CorvexException.fullmessage
    )
