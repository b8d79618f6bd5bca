"""The interpreter-wide type registry shared by every module of the runtime."""

import textwrap

import _PyCorv
import _PyCorvPeer
import PyCorv
import PyCorvPeer
import pytest


def test_registry_capsule_is_published(fresh_python):
    result = fresh_python(
        textwrap.dedent("""
        import sys
        assert "swig_runtime_data4" not in sys.modules
        import _PyCorv
        import swig_runtime_data4
        capsule = swig_runtime_data4.type_pointer_capsule
        print(type(capsule).__name__, '"swig_runtime_data4.type_pointer_capsule"' in repr(capsule))
    """)
    )
    assert result.stdout == "PyCapsule True\n", result.stderr


@pytest.mark.parametrize("first, second", [("_PyCorv", "_PyCorvPeer"), ("_PyCorvPeer", "_PyCorv")])
def test_modules_share_descriptors_in_either_import_order(fresh_python, first, second):
    result = fresh_python(
        textwrap.dedent("""
        import {first}, {second}
        import _PyCorv as m, _PyCorvPeer as p
        ours, theirs = m.new_LibraryVersion(), p.new_LibraryVersion()
        m.LibraryVersion_major_set(theirs, 7)
        p.LibraryVersion_minor_set(ours, 8)
        print(p.LibraryVersion_major_get(theirs), m.LibraryVersion_minor_get(ours))
        print(repr(ours).split(" at ")[0] == repr(theirs).split(" at ")[0])
        ours.disown(), theirs.disown()  # no proxy classes here, so no destructors
    """).format(first=first, second=second)
    )
    assert result.stdout == "7 8\nTrue\n", result.stderr


def test_pointer_objects_cross_modules_both_ways():
    ours = PyCorv.LibraryVersion()
    theirs = PyCorvPeer.LibraryVersion()
    ours.major, theirs.major = 3, 4
    assert _PyCorvPeer.LibraryVersion_major_get(ours) == 3
    assert _PyCorv.LibraryVersion_major_get(theirs) == 4
    # Each module has its own pointer type; the shared name makes them interchangeable.
    assert type(ours.this) is not type(theirs.this)
    assert type(ours.this).__name__ == type(theirs.this).__name__ == "SwigPyObject"


def test_opaque_types_are_shared():
    slot = PyCorvPeer.ModeSlot()
    assert repr(slot).startswith("<Swig Object of type 'Corvex::GenApi::EAccessMode *' at ")
    assert _PyCorv.EAccessModeClass_FromString("WO", slot) is True
    assert PyCorvPeer.ModeValue() == _PyCorv.WO


def test_unrelated_types_stay_apart():
    with pytest.raises(
        TypeError,
        match="^in method 'LibraryVersion_major_get', argument 1 of type "
        "'Corvex::LibraryVersion \\*'$",
    ):
        _PyCorv.LibraryVersion_major_get(PyCorvPeer.Record())
