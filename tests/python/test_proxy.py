"""The proxy module: classes over the flat functions, registered for results."""

import re

import _PyCorv
import PyCorv
import pytest


def test_results_come_back_as_registered_classes():
    text = PyCorv.gcstring("abcdef")
    part = text.substr(1, 2)
    assert type(part) is PyCorv.gcstring and part.thisown is True and part.c_str() == "bc"
    same = text.assign("xyz")
    assert type(same) is PyCorv.gcstring and same.thisown is False and same.this == text.this
    bare = _PyCorv.new_gcstring("x")  # constructors hand the proxy a bare pointer object
    assert type(bare).__name__ == "SwigPyObject"


@pytest.mark.parametrize(
    "cls, fields",
    [
        (PyCorv.LibraryVersion, ["major", "minor", "type", "build"]),
        (PyCorv.ActionCommandResult, ["DeviceAddress", "Status"]),
        (PyCorv.Version_t, ["Major", "Minor", "SubMinor"]),
    ],
)
def test_data_members_are_properties(cls, fields):
    obj = cls()
    assert [getattr(obj, field) for field in fields] == [0] * len(fields)
    for number, field in enumerate(fields, 1):
        setattr(obj, field, number)
    assert [getattr(obj, field) for field in fields] == list(range(1, len(fields) + 1))
    obj.thisown = False  # Version_t has no destructor: keep the leak report quiet


def test_thisown_reads_and_sets_the_flag():
    obj = PyCorv.LibraryVersion()
    assert obj.thisown is True
    obj.thisown = False
    assert obj.this.own() is False
    obj.thisown = 1
    assert obj.thisown is True


def test_static_members():
    assert PyCorv.gcstring._npos() == 2**64 - 1
    assert PyCorv.EAccessModeClass.ToString(PyCorv.RW) == "RW"


def test_representation():
    obj = PyCorv.LibraryVersion()
    assert repr(obj) == "<PyCorv.LibraryVersion; proxy of %r >" % obj.this
    assert re.fullmatch(
        r"<PyCorv\.LibraryVersion; proxy of <Swig Object of type 'Corvex::LibraryVersion \*' "
        r"at 0x[0-9a-f]+> >",
        repr(obj),
    )
    assert repr(PyCorv.gcstring("text")) == "text"


def test_module_level_names():
    assert PyCorv.UrlEncode is _PyCorv.UrlEncode
    assert PyCorv.cvar is _PyCorv.cvar and PyCorv.CorvexException is _PyCorv.CorvexException
    assert PyCorv.GENICAM_ERR_TIMEOUT == -2007


def test_methods_reach_their_flat_wrapper_every_way():
    import _PyCorv

    s = PyCorv.gcstring("abc")
    unbound = PyCorv.gcstring.size
    assert s.size() == unbound(s) == s.size.__call__() == 3
    assert unbound.__doc__ == _PyCorv.gcstring_size.__doc__ and unbound.__name__ == "gcstring_size"
    assert s.size.__self__ is s
    with pytest.raises(TypeError, match="keyword arguments"):
        s.size(offset=1)
    with pytest.raises(TypeError, match=r"in method 'gcstring_size', argument 1 of type"):
        unbound(5)

    # A subclass method calling the base class's still reaches the wrapper.
    class Longer(PyCorv.gcstring):
        def size(self):
            return PyCorv.gcstring.size(self) + 1

    assert Longer("abc").size() == 4


def test_generated_iteration_goes_by_index_until_index_error():
    import PyCorvPeer

    table = PyCorvPeer.Table(3)
    assert PyCorvPeer.Table.__iter__ is not None and iter(table) is not iter(table)
    assert list(iter(table)) == [0, 10, 20]


def test_subclass_that_skips_the_base_init_is_told_at_construction():
    import PyCorvPeer

    class Quiet(PyCorvPeer.Listener):
        def __init__(self, noise):
            self.noise = noise

    with pytest.raises(TypeError) as info:
        Quiet(3)
    assert str(info.value) == (
        "test_subclass_that_skips_the_base_init_is_told_at_construction.<locals>.Quiet.__init__ "
        "did not call the base class's __init__: call super().__init__() "
        "(or PyCorvPeer.Listener.__init__(self)) in it first"
    )

    class Loud(PyCorvPeer.Listener):
        def __init__(self, noise):
            super().__init__()
            self.noise = noise

    class Louder(Loud):  # inherits the checked __init__: checked once, for the instance's class
        pass

    assert Louder(5).noise == 5 and Louder.__init__.__wrapped__ is Loud.__init__.__wrapped__

    class Both(PyCorvPeer.Listener, PyCorvPeer.Visitor):  # two subclassable bases: checked once
        def __init__(self):
            pass

    with pytest.raises(TypeError, match=r"Both\.__init__ did not call the base class's __init__"):
        Both()


def test_module_names_public_and_enumerations():
    assert "LibraryVersion" in PyCorv.__all__ and "_set_this" not in PyCorv.__all__
    assert all(not name.startswith("_") for name in PyCorv.__all__)
    assert issubclass(PyCorv.EAccessMode, int) and PyCorv.EAccessMode(PyCorv.RW).name == "RW"
