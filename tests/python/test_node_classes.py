"""The engine's node classes, reached from node objects through Cast: the
class relations, their own members, and their argument and overload texts."""

import _PyCorv as m
import PyCorv
import pytest
from genapi_support import overload_message

CLASSES = [
    "Node",
    "ValueNode",
    "IntegerNode",
    "FloatNode",
    "BooleanNode",
    "StringNode",
    "CommandNode",
    "EnumNode",
    "EnumEntryNode",
    "CategoryNode",
    "RegisterNode",
    "IntRegNode",
    "FloatRegNode",
    "StringRegNode",
]


@pytest.mark.parametrize(
    "node, classes",
    [
        ("Gain", {"Node", "ValueNode", "IntegerNode"}),
        ("Width", {"Node", "ValueNode", "IntegerNode", "RegisterNode", "IntRegNode"}),
        ("Exposure", {"Node", "ValueNode", "FloatNode"}),
        ("Temperature", {"Node", "ValueNode", "FloatNode", "RegisterNode", "FloatRegNode"}),
        ("Label", {"Node", "ValueNode", "StringNode"}),
        ("Name", {"Node", "ValueNode", "StringNode", "RegisterNode", "StringRegNode"}),
        ("Flag", {"Node", "ValueNode", "BooleanNode"}),
        ("Start", {"Node", "ValueNode", "CommandNode"}),
        ("Mode", {"Node", "ValueNode", "EnumNode"}),
        ("EnumEntry_Mode_On", {"Node", "ValueNode", "EnumEntryNode"}),
        ("Root", {"Node", "ValueNode", "CategoryNode"}),
        ("Blob", {"Node", "ValueNode", "RegisterNode"}),
        ("Device", {"Node"}),
    ],
)
def test_cast_to_each_class(bench, node, classes):
    for name in CLASSES:
        cls = getattr(PyCorv, name)
        cast = cls.Cast(bench.node(node))
        if name in classes:
            assert type(cast) is cls and cast.thisown is False and m.INode_GetName(cast) == node
        else:
            assert cast is None, name
    assert m.Node_Cast(bench.iface(node, "INode" if node == "Device" else None)) is not None


def test_cast_arguments(bench):
    assert PyCorv.Node.Cast(None) is None
    for wrong in (5, bench.map, PyCorv.CIntegerPtr(bench.node("Gain"))):
        with pytest.raises(TypeError) as error:
            PyCorv.IntegerNode.Cast(wrong)
        assert (
            str(error.value)
            == "in method 'IntegerNode_Cast', argument 1 of type 'Corvex::GenApi::INode *'"
        )


def test_class_relations():
    assert all(issubclass(getattr(PyCorv, name), PyCorv.Node) for name in CLASSES)
    for derived, bases in [
        ("IntRegNode", ("IntegerNode", "RegisterNode", "IInteger", "IRegister")),
        ("FloatRegNode", ("FloatNode", "RegisterNode", "IFloat", "IRegister")),
        ("StringRegNode", ("StringNode", "RegisterNode", "IString", "IRegister")),
        ("ValueNode", ("Node", "IValue", "INode", "ISelector", "IReference", "IBase")),
    ]:
        assert all(issubclass(getattr(PyCorv, derived), getattr(PyCorv, base)) for base in bases)
    assert not [n for n in CLASSES if hasattr(m, "new_" + n)] and all(
        hasattr(m, "delete_" + n) for n in CLASSES
    )


def test_int_register_as_integer_and_register(bench):
    width = PyCorv.IntRegNode.Cast(bench.node("Width"))
    bench.memory[0:4] = b"\0\0\2\0"
    assert (
        m.IntegerNode_GetValue(width, True),
        m.RegisterNode_GetLength(width),
        m.RegisterNode_GetAddress(width),
    ) == (512, 4, 0)
    assert m.RegisterNode_Get(width, 4).tolist() == [0, 0, 2, 0]
    m.RegisterNode_Set(width, [0, 0, 1, 0], True)
    assert (
        m.IntegerNode_GetValue(width) == 256 and m.IInteger_GetValue(width) == 256
    )  # interfaces take it too
    m.IntegerNode_SetValue(width, 7)
    assert (bytes(bench.memory[0:4]), width.GetValue(), width.GetLength(), width.GetName()) == (
        b"\0\0\0\7",
        7,
        4,
        "Width",
    )
    with pytest.raises(
        TypeError, match="Array must have 1 dimensions.  Given array has 2 dimensions"
    ):
        m.RegisterNode_Set(width, [[1]])


def test_own_members(bench):
    gain = PyCorv.IntegerNode.Cast(bench.node("Gain"))
    assert (m.IntegerNode_GetMin(gain), m.IntegerNode_GetMax(gain), m.IntegerNode_GetInc(gain)) == (
        0,
        20,
        2,
    )
    assert (
        m.IntegerNode___call__(gain),
        m.IntegerNode___ref__(gain),
        m.IntegerNode_GetUnit(gain),
    ) == (4, 4, "dB")
    assert m.IntegerNode_GetFloatAlias(gain) is None
    exposure = PyCorv.FloatNode.Cast(bench.node("Exposure"))
    assert m.INode_GetName(m.FloatNode_GetIntAlias(exposure)) == "ExposureRaw"
    assert (
        type(m.FloatNode_GetIntAlias(exposure)) is PyCorv.IInteger
        and m.FloatNode_GetEnumAlias(exposure) is None
    )
    ratio = PyCorv.FloatNode.Cast(bench.node("Ratio"))
    assert (
        type(m.FloatNode_GetEnumAlias(ratio)) is PyCorv.IEnumeration
        and m.FloatNode_GetIntAlias(ratio) is None
    )
    assert m.BooleanNode_GetValue(PyCorv.BooleanNode.Cast(bench.node("Flag")), False, True) is True
    mode = PyCorv.EnumNode.Cast(bench.node("Mode"))
    assert [m.INode_GetName(e) for e in m.EnumNode_GetEntries(mode)] == [
        "EnumEntry_Mode_Off",
        "EnumEntry_Mode_On",
        "EnumEntry_Mode_Hidden",
    ]
    assert (
        m.EnumEntryNode_GetSymbolic(PyCorv.EnumEntryNode.Cast(bench.node("EnumEntry_Mode_On")))
        == "On"
    )
    assert len(m.CategoryNode_GetFeatures(PyCorv.CategoryNode.Cast(bench.node("Root")))) == 8
    assert m.ValueNode_ToString(PyCorv.ValueNode.Cast(bench.node("Label"))) == "bench"
    m.CommandNode_Execute(PyCorv.CommandNode.Cast(bench.node("Start")))
    assert bench.memory[0x43] == 1
    assert m.StringNode_GetMaxLength(PyCorv.StringRegNode.Cast(bench.node("Name"))) == 8


def test_node_lists(bench):
    flag = PyCorv.Node.Cast(bench.node("Flag"))
    for children in (m.Node_GetChildren(flag), m.Node_GetChildren(flag, m.ctReadingChildren)):
        assert [type(c) for c in children] == [PyCorv.INode] and m.INode_GetName(
            children[0]
        ) == "FlagValue"
    assert [
        m.INode_GetName(p) for p in m.Node_GetParents(PyCorv.Node.Cast(bench.node("FlagValue")))
    ] == ["Flag"]
    selected = m.Node_GetSelectedFeatures(PyCorv.Node.Cast(bench.node("Gain")))
    assert [type(f) for f in selected] == [PyCorv.IValue] and m.INode_GetName(
        selected[0]
    ) == "Boost"
    assert [
        m.INode_GetName(f)
        for f in m.Node_GetSelectingFeatures(PyCorv.Node.Cast(bench.node("Boost")))
    ] == ["Gain"]
    assert m.Node_GetSelectedFeatures(flag) == [] and m.Node_IsSelector(flag) is False
    assert m.Node_GetPropertyNames(flag)[:2] == ["Name", "NameSpace"]
    assert (m.Node___eq__(flag, 0), m.Node___ne__(flag, 0), m.Node_GetAccessMode(flag)) == (
        False,
        True,
        m.RW,
    )


def test_set_reference_overloads(bench):
    node = PyCorv.Node.Cast(bench.node("Gain"))
    assert m.Node_SetReference(node, bench.node("Boost")) is None  # the INode form
    assert (
        m.Node_SetReference(node, bench.iface("Boost", "ISelector")) is None
    )  # only the ISelector form fits
    assert (
        m.IntegerNode_SetReference(PyCorv.IntegerNode.Cast(bench.node("Gain")), bench.node("Boost"))
        is None
    )
    with pytest.raises(NotImplementedError) as error:
        m.Node_SetReference(node, 5)
    assert str(error.value) == overload_message(
        "Node_SetReference",
        "Corvex::GenApi::Node::SetReference(Corvex::GenApi::INode *)",
        "Corvex::GenApi::Node::SetReference(Corvex::GenApi::ISelector *)",
    )


@pytest.mark.parametrize(
    "call, name, prototypes",
    [
        (
            lambda b: m.IntegerNode_GetValue(PyCorv.IntegerNode.Cast(b.node("Gain")), 1),
            "IntegerNode_GetValue",
            [
                "Corvex::GenApi::IntegerNode::GetValue(bool,bool)",
                "Corvex::GenApi::IntegerNode::GetValue(bool)",
                "Corvex::GenApi::IntegerNode::GetValue()",
            ],
        ),
        (
            lambda b: m.BooleanNode_GetValue(PyCorv.BooleanNode.Cast(b.node("Flag")), 0),
            "BooleanNode_GetValue",
            [
                "Corvex::GenApi::BooleanNode::GetValue(bool,bool) const",
                "Corvex::GenApi::BooleanNode::GetValue(bool) const",
                "Corvex::GenApi::BooleanNode::GetValue() const",
            ],
        ),
        (
            lambda b: m.ValueNode_ToString(PyCorv.ValueNode.Cast(b.node("Gain")), 1),
            "ValueNode_ToString",
            [
                "Corvex::GenApi::ValueNode::ToString(bool,bool)",
                "Corvex::GenApi::ValueNode::ToString(bool)",
                "Corvex::GenApi::ValueNode::ToString()",
            ],
        ),
        (
            lambda b: m.RegisterNode_Get(PyCorv.RegisterNode.Cast(b.node("Blob")), 8, 1),
            "RegisterNode_Get",
            [
                "Corvex::GenApi::RegisterNode::Get(uint8_t *,int64_t,bool,bool)",
                "Corvex::GenApi::RegisterNode::Get(uint8_t *,int64_t,bool)",
                "Corvex::GenApi::RegisterNode::Get(uint8_t *,int64_t)",
            ],
        ),
        (
            lambda b: m.Node_GetChildren(PyCorv.Node.Cast(b.node("Flag")), "x"),
            "Node_GetChildren",
            [
                "Corvex::GenApi::Node::GetChildren(Corvex::GenApi::NodeList_t &,Corvex::GenApi::ELinkType) const",
                "Corvex::GenApi::Node::GetChildren(Corvex::GenApi::NodeList_t &) const",
            ],
        ),
    ],
    ids=["IntegerNode", "BooleanNode", "ValueNode", "RegisterNode", "Node"],
)
def test_overload_messages_name_the_class(bench, call, name, prototypes):
    with pytest.raises(NotImplementedError) as error:
        call(bench)
    assert str(error.value) == overload_message(name, *prototypes)


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda b: m.BooleanNode_GetValue(None),
            TypeError,
            "in method 'BooleanNode_GetValue', argument 1 of type 'Corvex::GenApi::BooleanNode const *'",
        ),
        (
            lambda b: m.IntegerNode_GetMin(PyCorv.FloatNode.Cast(b.node("Exposure"))),
            TypeError,
            "in method 'IntegerNode_GetMin', argument 1 of type 'Corvex::GenApi::IntegerNode *'",
        ),
        (
            lambda b: m.IntegerNode_GetMin(b.iface("Gain")),
            TypeError,  # no downcast from the interface
            "in method 'IntegerNode_GetMin', argument 1 of type 'Corvex::GenApi::IntegerNode *'",
        ),
        (
            lambda b: m.Node_SetNodeHandle(PyCorv.Node.Cast(b.node("Gain")), None),
            ValueError,
            "invalid null reference in method 'Node_SetNodeHandle', argument 2 of type "
            "'std::shared_ptr< Corvex::GenApi::Node::NodeImpl >'",
        ),
        (
            lambda b: m.Node_SetNodeMap(PyCorv.Node.Cast(b.node("Gain")), 5),
            TypeError,
            "in method 'Node_SetNodeMap', argument 2 of type 'Corvex::GenApi::INodeMap *'",
        ),
        (
            lambda b: m.Node___eq__(PyCorv.Node.Cast(b.node("Gain")), "x"),
            TypeError,
            "in method 'Node___eq__', argument 2 of type 'int'",
        ),
    ],
)
def test_argument_errors(bench, call, error, message):
    with pytest.raises(error) as info:
        call(bench)
    assert str(info.value) == message
