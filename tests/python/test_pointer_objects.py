"""Pointer objects: representation, comparison, ownership and destruction."""

import sys

import _PyCorv
import PyCorv
import PyCorvPeer
import pytest

LEAK = "swig/python detected a memory leak of type '%s', no destructor found.\n"


def expected_repr(pointer, type_name):
    return "<Swig Object of type '%s' at %s>" % (type_name, hex(id(pointer)))


def test_type_of_pointer_objects():
    pointer_type = type(PyCorv.LibraryVersion().this)
    assert pointer_type.__name__ == "SwigPyObject"
    assert pointer_type.__doc__ == "Swig object carries a C/C++ instance pointer"
    docs = {
        name: getattr(pointer_type, name).__doc__
        for name in ["disown", "acquire", "own", "append", "next"]
    }
    assert docs == {
        "disown": "releases ownership of the pointer",
        "acquire": "acquires ownership of the pointer",
        "own": "returns/sets ownership of the pointer",
        "append": "appends another 'this' object",
        "next": "returns the next 'this' object",
    }
    with pytest.raises(TypeError):
        type("Derived", (pointer_type,), {})


@pytest.mark.parametrize(
    "make, type_name",
    [
        (lambda: PyCorv.LibraryVersion().this, "Corvex::LibraryVersion *"),
        (lambda: _PyCorv.new_gcstring("x"), "Corvex::GenICam::gcstring *"),
        (lambda: PyCorvPeer.Record().reserved, "unsigned int *"),
        (lambda: _PyCorv.node_vector_at(_PyCorv.new_node_vector(1), 0), "Corvex::GenApi::INode **"),
    ],
)
def test_representation_shows_display_name_and_own_address(make, type_name):
    pointer = make()
    assert repr(pointer) == str(pointer) == pointer.__repr__() == expected_repr(pointer, type_name)


def test_representation_of_a_chain():
    first, second = _PyCorv.new_LibraryVersion(), _PyCorv.new_gcstring()
    alone = repr(first)
    assert first.append(second) is None
    assert first.next() is second and second.next() is None
    assert repr(first) == alone + repr(second)


def test_append_takes_pointer_objects_only():
    pointer = _PyCorv.new_LibraryVersion()
    for other in [5, None, PyCorv.LibraryVersion()]:
        with pytest.raises(TypeError, match="^Attempt to append a non SwigPyObject$"):
            pointer.append(other)
    assert pointer.next() is None


def test_comparison_by_address():
    text = _PyCorv.new_gcstring("abc")
    same = _PyCorv.gcstring_assign(text, "xyz").this  # a second object for the same string
    other = _PyCorv.new_gcstring("xyz")
    assert same is not text
    assert (same == text, same != text) == (True, False)
    assert (other == text, other != text) == (False, True)
    assert text != 5 and not text == int(text)
    for compare in [
        lambda: text < same,
        lambda: text <= same,
        lambda: text > other,
        lambda: text >= other,
    ]:
        with pytest.raises(TypeError):
            compare()


def test_pointer_objects_are_unhashable():
    pointer = _PyCorv.new_gcstring()
    with pytest.raises(TypeError):
        hash(pointer)
    with pytest.raises(TypeError):
        {pointer: 1}


def test_int_gives_the_native_address():
    record = PyCorvPeer.Record()
    assert int(record.reserved) == int(record.this)  # the first member
    assert int(record.version.this) == int(record.this) + 16
    text = _PyCorv.new_gcstring()
    assert int(_PyCorv.gcstring_append(text, 1, "x").this) == int(text) > 0


def test_ownership_flag():
    pointer = _PyCorv.new_gcstring()
    assert pointer.own() is True
    assert pointer.own(False) is True
    assert pointer.own() is False
    assert pointer.acquire() is None and pointer.own() is True
    assert pointer.disown() is None and pointer.own() is False
    assert pointer.own(1) is False and pointer.own("") is True and pointer.own() is False
    pointer.acquire()


@pytest.mark.parametrize(
    "call",
    [
        lambda p: p.own(True, False),
        lambda p: p.disown(1),
        lambda p: p.acquire(1),
        lambda p: p.next(1),
        lambda p: p.append(),
    ],
)
def test_ownership_methods_check_their_arguments(call):
    with pytest.raises(TypeError):
        call(_PyCorv.new_gcstring())


@pytest.mark.parametrize(
    "make, type_name",
    [
        (PyCorv.Version_t, "Corvex::GenICam::Version_t *"),
        (_PyCorv.new_Version_t, "Corvex::GenICam::Version_t *"),
        (PyCorv.EAccessModeClass, "Corvex::GenApi::EAccessModeClass *"),
    ],
)
def test_owned_object_without_destructor_reports_a_leak(capfd, make, type_name):
    capfd.readouterr()
    obj = make()
    del obj
    assert capfd.readouterr().out == LEAK % type_name
    kept = make()
    (kept.this if hasattr(kept, "this") else kept).disown()
    del kept
    assert capfd.readouterr().out == ""


def test_objects_owned_elsewhere_report_nothing(capfd):
    capfd.readouterr()
    vector = _PyCorv.new_node_vector(1)
    slot = _PyCorv.node_vector_at(vector, 0)
    assert slot.own() is False
    del slot, vector
    assert capfd.readouterr().out == ""


@pytest.fixture
def destroy_calls():
    """Registers a probe class for Version_t whose destroy function records its calls."""
    calls = []

    class Probe:
        @staticmethod
        def __swig_destroy__(pointer):
            calls.append((int(pointer), pointer.own(), repr(pointer).split(" at ")[0]))

    _PyCorv.Version_t_swigregister(Probe)
    yield calls
    _PyCorv.Version_t_swigregister(PyCorv.Version_t)


def test_dropping_an_owner_destroys_once(destroy_calls):
    pointer = _PyCorv.new_Version_t()
    address = int(pointer)
    del pointer
    assert destroy_calls == [
        (address, False, "<Swig Object of type 'Corvex::GenICam::Version_t *'")
    ]
    disowned = _PyCorv.new_Version_t()
    disowned.disown()
    del disowned
    assert len(destroy_calls) == 1


def test_failing_destroy_is_reported_as_unraisable(monkeypatch):
    reports = []
    monkeypatch.setattr(sys, "unraisablehook", reports.append)

    class Failing:
        @staticmethod
        def __swig_destroy__(pointer):
            raise ValueError("destroy failed")

    _PyCorv.Version_t_swigregister(Failing)
    try:
        pointer = _PyCorv.new_Version_t()
        del pointer
    finally:
        _PyCorv.Version_t_swigregister(PyCorv.Version_t)
    assert len(reports) == 1
    assert isinstance(reports[0].exc_value, ValueError)
    assert reports[0].object is Failing.__swig_destroy__


def test_delete_disowns_its_argument():
    pointer = _PyCorv.new_LibraryVersion()
    assert _PyCorv.delete_LibraryVersion(pointer) is None
    assert pointer.own() is False  # dropping it now deletes nothing a second time
    assert _PyCorv.delete_LibraryVersion(None) is None


def test_unregistered_types_come_back_bare():
    iterator = _PyCorv.node_vector_begin(_PyCorv.new_node_vector())
    assert type(iterator).__name__ == "SwigPyObject" and iterator.own() is True
    iterator.disown()
