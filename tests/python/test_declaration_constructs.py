"""Each construct of the declaration language, end to end through the
generator's test module."""

import sys

import _PyCorv
import _PyCorvPeer as p
import PyCorvPeer as P
import pytest

CorvexException = P.CorvexException


# ---- smart pointers forwarding to their pointee -------------------------------


def test_smart_pointer_forwards_the_pointee_members():
    pointer = P.MakeSquare(2.0)
    assert type(pointer) is P.SquarePtr and pointer.thisown is True
    assert pointer.IsValid() is True
    assert pointer.Area() == p._SWIG_SqPtr_Area(pointer) == 4.0
    assert pointer.Kind() == "square"  # a member of the pointee's base
    pointer.side = 3.0
    pointer.Grow(1.0)
    assert (pointer.side, pointer.Area()) == (4.0, 16.0)


def test_empty_smart_pointer():
    empty = P.SquarePtr()
    assert empty.IsValid() is False
    with pytest.raises(CorvexException):
        empty.Area()
    with pytest.raises(
        TypeError,
        match="^in method '_SWIG_SqPtr_Area', argument 1 of type "
        "'Corvex::BasePtr< Square,Shape > const \\*'$",
    ):
        p._SWIG_SqPtr_Area(P.Square(1.0))


# ---- class hierarchies --------------------------------------------------------


def test_upcast_to_a_second_base_moves_the_address():
    both = P.TaggedSquare(3)
    assert P.TagOf(both) == both.Tag() == 42
    assert P.AreaOf(both) == both.Area() == 9.0
    assert P.TagOf(None) == -1  # a plain pointer parameter takes None
    with pytest.raises(
        TypeError, match="^in method 'TagOf', argument 1 of type 'Peer::Tagged const \\*'$"
    ):
        P.TagOf(P.Square(2))


def test_classes_without_constructor_are_abstract():
    for cls in [P.Shape, P.Tagged]:
        with pytest.raises(AttributeError, match="^No constructor defined - class is abstract$"):
            cls()


# ---- data members -------------------------------------------------------------


def test_class_member_by_value_is_a_view_into_its_object():
    record = P.Record()
    view = record.version
    assert view.thisown is False and int(view.this) == int(record.this) + 16
    view.major = 5
    assert record.versionRef.major == 5
    source = P.LibraryVersion()
    source.major = 99
    record.version = source  # copies
    source.major = 1
    assert (view.major, record.version.major) == (99, 99)
    with pytest.raises(
        ValueError,
        match="^invalid null reference in method 'Record_version_set', "
        "argument 2 of type 'Corvex::LibraryVersion'$",
    ):
        record.version = None


def test_reference_member_cannot_be_rebound():
    record = P.Record()
    record.version.major = 5
    other = P.LibraryVersion()
    other.major = 7
    assert p.Record_versionRef_set(record, other) is None
    assert (record.versionRef.major, other.major) == (5, 7)
    assert int(record.versionRef.this) == int(record.version.this)
    with pytest.raises(
        ValueError,
        match="^invalid null reference in method 'Record_versionRef_set', "
        "argument 2 of type 'Corvex::LibraryVersion &'$",
    ):
        record.versionRef = None


def test_array_member():
    record, copy = P.Record(), P.Record()
    words = record.reserved
    assert (
        repr(words).startswith("<Swig Object of type 'unsigned int *' at ") and words.own() is False
    )
    assert int(words) == int(record.this) and record.Sum() == 0
    record.reserved = P.CountingWords()
    assert record.Sum() == 10
    copy.reserved = record.reserved
    assert copy.Sum() == 10 and int(copy.reserved) != int(record.reserved)
    with pytest.raises(ValueError) as error:
        record.reserved = None
    assert (
        str(error.value)
        == "invalid null reference in variable 'reserved' of type 'unsigned int [4]'"
    )
    with pytest.raises(
        TypeError,
        match="^in method 'Record_reserved_set', argument 2 of type 'unsigned int \\[4\\]'$",
    ):
        record.reserved = P.LibraryVersion()
    assert record.Sum() == 10


def test_standard_string_member():
    record, other = P.Record(), P.Record()
    label = record.label
    assert (
        repr(label).startswith("<Swig Object of type 'std::string *' at ") and label.own() is False
    )
    record.label = "a\x00b"
    other.label = record.label  # a string object is used directly
    # The setter takes a `std::string const &`: None is a null reference.
    with pytest.raises(
        ValueError,
        match="^invalid null reference in method 'Record_label_set', "
        "argument 2 of type 'std::string const &'$",
    ):
        record.label = None
    for bad in [b"x", 5]:
        with pytest.raises(
            TypeError,
            match="^in method 'Record_label_set', argument 2 of type 'std::string const &'$",
        ):
            record.label = bad


def test_python_object_member():
    """The record holds a reference of its own to the object it was given."""
    holder, value = P.Holder(), object()
    assert holder.value is None
    before = sys.getrefcount(value)
    holder.value = value
    assert sys.getrefcount(value) == before + 1
    assert holder.value is value
    holder.value = [1]
    assert sys.getrefcount(value) == before
    assert holder.value == [1]
    holder.value = value
    del holder
    assert sys.getrefcount(value) == before
    assert p.Holder_value_get.__doc__.startswith("\nHolder_value_get(self) -> PyObject *\n")
    assert "\nvalue: PyObject *\n" in p.Holder_value_set.__doc__


def test_argument_vector_pair():
    """A count and a `char **` filled from one list: copies of the texts, None
    as a null entry, and a null entry after the last."""
    assert P.JoinArguments("|", ["a", "", None, "d\u00e9"]) == "a||(null)|d\u00e9"
    assert P.JoinArguments("|", ()) == ""
    for bad in (5, "ab", None, ["a", 5], [b"a"], ["\ud800"]):
        with pytest.raises(
            TypeError,
            match=r"^in method 'JoinArguments', argument 2 of type 'int ARGC, char \*\*ARGV'$",
        ):
            P.JoinArguments("|", bad)
    doc = p.JoinArguments.__doc__
    assert doc.startswith("\nJoinArguments(separator, count) -> std::string\n")
    assert "\nseparator: char const *\ncount: int\n" in doc


def test_array_member_docstrings():
    assert p.Record_reserved_get.__doc__.startswith(
        "\nRecord_reserved_get(self) -> unsigned int *\n"
    )
    # The value travels as an element pointer; the setter names the array it fills.
    assert "\nreserved: unsigned int [4]\n" in p.Record_reserved_set.__doc__


# ---- results ------------------------------------------------------------------


@pytest.mark.parametrize(
    "args, result", [((7, 2), [True, 3, 1]), ((-7, 2), [True, -3, -1]), ((7, 0), [False, 0, 0])]
)
def test_output_parameters_are_appended_to_the_result(args, result):
    assert P.Table(1).Divide(*args) == result


def test_list_results():
    assert P.Table(0).Words() == ["alpha", "beta"]


def test_getitem_ends_iteration_with_index_error():
    table = P.Table(3)
    assert list(table) == [0, 10, 20] and len(table) == 3 and table[2] == 20
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        table[3]
    with pytest.raises(CorvexException) as error:
        table.At(3)  # the same failure outside __getitem__
    assert error.value.errorcode == _PyCorv.CORVEX_ERR_INVALID_INDEX
    with pytest.raises(OverflowError, match="^in method 'Table_At', argument 2 of type 'size_t'$"):
        table.At(-1)


# ---- templates, directors, hand-written bodies -------------------------------


@pytest.mark.parametrize(
    "cls, value, bad, type_text",
    [
        (P.Box_int, -5, 2**31, "int"),
        (P.Box_double, 2.5, "2.5", "double"),
    ],
)
def test_template_instances(cls, value, bad, type_text):
    box = cls()
    assert box.Get() == 0
    box.Set(value)
    assert box.Get() == value
    with pytest.raises(
        (TypeError, OverflowError),
        match="^in method '%s_Set', argument 2 of type '%s'$" % (cls.__name__, type_text),
    ):
        box.Set(bad)


class Subclass(P.Visitor):
    pass


@pytest.mark.parametrize(
    "make, holds",
    [(P.Visitor, True), (Subclass, True), (P.Plain, False)],
    ids=["director", "director subclass", "plain"],
)
def test_interpreter_lock_during_member_calls(make, holds):
    assert make().HoldsInterpreterLock() is holds


def test_director_constructor_takes_the_python_object_first():
    assert (
        p.new_Visitor.__doc__
        == "\nnew_Visitor(arg2) -> Visitor\n\nParameters\n----------\nself: PyObject *\n\n"
    )
    with pytest.raises(TypeError, match="^new_Visitor expected 1 argument, got 0$"):
        p.new_Visitor()
    assert p.disown_Visitor.__doc__ is None


def test_hand_written_body():
    table = P.Table(1)
    marker = object()
    result = table.Echo(marker)
    assert result == (marker, marker) and result[0] is marker


# ---- overload forms, static members, raw parameters ----------------------------


@pytest.mark.parametrize(
    "argument, index", [(20, 2), ("20", 2), ("10", 1), ("7", -1), ("ten", -1), ("", -1)]
)
def test_text_form_of_an_overload_is_converted_by_the_dispatcher(argument, index):
    assert P.Table(3).IndexOf(argument) == index


@pytest.mark.parametrize("argument", [None, 2.5, b"20"])
def test_no_overload_form_takes_the_argument(argument):
    with pytest.raises(
        NotImplementedError, match="Peer::Table::IndexOf\\(std::string const &\\) const\n$"
    ):
        P.Table(3).IndexOf(argument)


def test_static_member_is_forwarded_through_the_smart_pointer():
    assert P.Square.Corners() == p.Square_Corners() == 4
    assert P.MakeSquare(2.0).Corners() == 4
    # `self` is converted but not used: an empty pointer will do.
    assert p._SWIG_SqPtr_Corners(P.SquarePtr()) == 4
    with pytest.raises(
        TypeError,
        match="^in method '_SWIG_SqPtr_Corners', argument 1 of type "
        "'Corvex::BasePtr< Square,Shape > \\*'$",
    ):
        p._SWIG_SqPtr_Corners(P.Square(1.0))
    assert "self: Corvex::BasePtr< Square,Shape > *\n" in p._SWIG_SqPtr_Corners.__doc__


def test_raw_parameter_keeps_its_declared_type_in_the_docstring():
    assert P.Table.TypeName(3) == "int" and P.Table.TypeName(P.Square(1.0)) == "Square"
    assert p.Table_TypeName.__doc__ == (
        "\nTable_TypeName(object) -> char const *\n\nParameters\n----------\nobject: void *\n\n"
    )
