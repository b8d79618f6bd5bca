"""Node vectors, number autovectors and the enumeration name classes."""

import _PyCorv as m
import PyCorv
import PyCorvPeer
import pytest

VECTORS = [
    ("node_vector", "Corvex::GenApi::INode **"),
    ("value_vector", "Corvex::GenApi::IValue **"),
]


def flat(cls, member):
    return getattr(m, "%s_%s" % (cls, member))


@pytest.mark.parametrize("cls, slot_type", VECTORS)
def test_vector_lifecycle(cls, slot_type):
    vector = getattr(m, "new_" + cls)()
    assert vector.own() is True
    assert (flat(cls, "size")(vector), flat(cls, "empty")(vector)) == (0, True)
    assert flat(cls, "push_back")(vector, None) is None
    flat(cls, "push_back")(vector, None)
    assert (flat(cls, "size")(vector), flat(cls, "empty")(vector)) == (2, False)
    flat(cls, "reserve")(vector, 10)
    assert flat(cls, "capacity")(vector) >= 10 and flat(cls, "max_size")(vector) >= 10
    assert flat(cls, "insert")(vector, 0, None) is None and flat(cls, "size")(vector) == 3
    assert flat(cls, "erase")(vector, 0) is None and flat(cls, "size")(vector) == 2
    assert flat(cls, "pop_back")(vector) is None and flat(cls, "size")(vector) == 1
    flat(cls, "assign")(vector, 4, None)
    assert flat(cls, "size")(vector) == 4
    assert flat(cls, "clear")(vector) is None and flat(cls, "size")(vector) == 0


@pytest.mark.parametrize("cls, slot_type", VECTORS)
def test_element_access_gives_element_slots(cls, slot_type):
    vector = getattr(m, "new_" + cls)(3)
    slots = [
        flat(cls, "at")(vector, 0),
        flat(cls, "front")(vector),
        flat(cls, "at")(vector, 2),
        flat(cls, "back")(vector),
    ]
    for slot in slots:
        assert type(slot).__name__ == "SwigPyObject" and slot.own() is False
        assert repr(slot).startswith("<Swig Object of type '%s' at " % slot_type)
    assert slots[0] == slots[1] and slots[2] == slots[3] and int(slots[2]) - int(slots[0]) == 16
    with pytest.raises(m.CorvexException):
        flat(cls, "at")(vector, 3)


@pytest.mark.parametrize("cls, slot_type", VECTORS)
def test_vector_constructors(cls, slot_type):
    new = getattr(m, "new_" + cls)
    sized = new(2)
    copy = new(sized)
    assert flat(cls, "size")(copy) == 2 and copy != sized
    for bad in [-1, "2", 2.0]:
        with pytest.raises(
            NotImplementedError,
            match="^Wrong number or type of arguments for overloaded function 'new_%s'" % cls,
        ):
            new(bad)


def test_vector_iterators_are_owned_opaque_objects():
    vector = m.new_node_vector(2)
    begin = m.node_vector_begin(vector)
    assert repr(begin).startswith(
        "<Swig Object of type 'Corvex::GenApi::node_vector::iterator *' at "
    )
    position = m.node_vector_insert(vector, begin, None)  # the iterator form is tried first
    assert m.node_vector_size(vector) == 3 and position.own() is True
    for iterator in [begin, position]:
        iterator.disown()  # opaque: no destructor to run


def test_vector_elements_take_matching_node_pointers():
    with pytest.raises(
        TypeError,
        match="^in method 'value_vector_push_back', argument 2 of type "
        "'Corvex::GenApi::value_vector::T const &'$",
    ):
        m.value_vector_push_back(m.new_value_vector(), m.new_node_vector())
    m.value_vector_resize(vector := m.new_value_vector(), 2, None)
    assert m.value_vector_size(vector) == 2


def test_vectors_are_not_python_sequences():
    with pytest.raises(TypeError):
        len(PyCorv.node_vector(2))


@pytest.mark.parametrize(
    "cls, kind", [(PyCorv.int64_autovector_t, int), (PyCorv.double_autovector_t, float)]
)
def test_autovectors_are_sequences(cls, kind):
    name = cls.__name__
    vector = cls(3)
    assert len(vector) == vector.size() == flat(name, "__len__")(vector) == 3
    assert list(vector) == [0, 0, 0] and all(type(value) is kind for value in vector)
    assert list(cls(cls(2))) == [0, 0] and len(cls()) == 0
    with pytest.raises(
        OverflowError, match="^in method '%s___getitem__', argument 2 of type 'size_t'$" % name
    ):
        flat(name, "__getitem__")(vector, -1)
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        vector[3]


NAME_CLASSES = [
    ("EAccessModeClass", "RO", "RO"),
    ("ECachingModeClass", "WriteAround", "WriteAround"),
    ("EDisplayNotationClass", "fnScientific", "Scientific"),
    ("EEndianessClass", "LittleEndian", "LittleEndian"),
    ("EGenApiSchemaVersionClass", "_Undefined", "_Undefined"),
    ("EInputDirectionClass", "idTo", "To"),
    ("ENameSpaceClass", "Standard", "Standard"),
    ("ERepresentationClass", "HexNumber", "HexNumber"),
    ("ESignClass", "Unsigned", "Unsigned"),
    ("ESlopeClass", "Automatic", "Automatic"),
    ("EStandardNameSpaceClass", "GEV", "GEV"),
    ("EVisibilityClass", "_UndefinedVisibility", "_UndefinedVisibility"),
    ("EYesNoClass", "Yes", "Yes"),
]


@pytest.mark.parametrize("cls, constant, name", NAME_CLASSES)
def test_name_classes_turn_values_into_names(cls, constant, name):
    assert getattr(m, cls + "_ToString")(getattr(m, constant)) == name
    assert getattr(PyCorv, cls).ToString(getattr(PyCorv, constant)) == name
    assert not hasattr(m, "delete_" + cls)
    assert getattr(m, cls + "_FromString")(name, None) is False  # nowhere to store the value


def test_name_class_round_trip_through_an_enumeration_slot():
    slot = PyCorvPeer.ModeSlot()
    for value in [m.RW, m.NA, m.RO]:
        name = m.EAccessModeClass_ToString(value)
        assert m.EAccessModeClass_FromString(name, slot) is True
        assert PyCorvPeer.ModeValue() == value
        filled = PyCorv.gcstring()
        assert m.EAccessModeClass_ToString(filled, slot) is None
        assert filled.c_str() == name
    assert m.EAccessModeClass_FromString(b"WO", slot) is True and PyCorvPeer.ModeValue() == m.WO
    assert m.EAccessModeClass_FromString("Bogus", slot) is False and PyCorvPeer.ModeValue() == m.WO


def test_name_class_argument_errors():
    with pytest.raises(ValueError, match="^Input not of type str.$"):
        m.EAccessModeClass_FromString(3, None)
    with pytest.raises(NotImplementedError, match="ToString\\(Corvex::GenApi::ESign\\)\n"):
        m.ESignClass_ToString(2**31)  # out of the enumeration's range: no form fits
    with pytest.raises(m.CorvexException):
        m.EAccessModeClass_ToString(PyCorv.gcstring(), None)
    with pytest.raises(
        NotImplementedError,
        match="Corvex::GenApi::EGenApiSchemaVersionClass::ToString"
        "\\(Corvex::GenICam::gcstring &,Corvex::GenApi::EGenApiSchemaVersion \\*\\)",
    ):
        m.EGenApiSchemaVersionClass_ToString("v1_0", PyCorvPeer.ModeSlot())
