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


def test_pointer_slots_of_derived_nodes_are_known_by_their_mangled_names(fresh_python):
    """`INode **` and `IValue **` accept the slots of every derived node type;
    those slots appear in no declaration and so have no readable names."""
    result = fresh_python(
        textwrap.dedent("""
        import ctypes
        import _PyCorv, swig_runtime_data4

        class Descriptor(ctypes.Structure):
            _fields_ = [("name", ctypes.c_char_p), ("str", ctypes.c_char_p), ("dcast", ctypes.c_void_p),
                        ("cast", ctypes.c_void_p), ("clientdata", ctypes.c_void_p), ("owndata", ctypes.c_int)]

        class CastEntry(ctypes.Structure):
            pass
        CastEntry._fields_ = [("type", ctypes.POINTER(Descriptor)), ("converter", ctypes.c_void_p),
                              ("next", ctypes.POINTER(CastEntry)), ("prev", ctypes.POINTER(CastEntry))]

        class Table(ctypes.Structure):
            _fields_ = [("types", ctypes.POINTER(ctypes.POINTER(Descriptor))), ("size", ctypes.c_size_t)]

        get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
        get_pointer.restype, get_pointer.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
        capsule = swig_runtime_data4.type_pointer_capsule
        table = Table.from_address(get_pointer(capsule, b"swig_runtime_data4.type_pointer_capsule"))
        descriptors = {table.types[i].contents.name.decode(): table.types[i].contents for i in range(table.size)}
        unnamed = sorted(name for name, d in descriptors.items() if d.str is None)
        print(len(unnamed), all(n.startswith("_p_p_Corvex__GenApi__") for n in unnamed))
        print(sum("IEnumerationT" in n for n in unnamed), "_p_p_Corvex__GenApi__FloatRegNode" in unnamed)
        print(descriptors["_p_p_Corvex__GenApi__INode"].str.decode())

        def accepted(name):
            out, entry = set(), ctypes.cast(descriptors[name].cast, ctypes.POINTER(CastEntry))
            while entry:
                out.add(entry.contents.type.contents.name.decode())
                entry = entry.contents.next
            return out
        slots = {n for n in descriptors if n.startswith("_p_p_Corvex__GenApi__")}
        print(accepted("_p_p_Corvex__GenApi__INode") == slots)
        print(accepted("_p_p_Corvex__GenApi__IValue") == slots - {
            "_p_p_Corvex__GenApi__INode", "_p_p_Corvex__GenApi__Node", "_p_p_Corvex__GenApi__CSelectorSet"})
        print(accepted("_p_p_Corvex__GenApi__IFloat") == {"_p_p_Corvex__GenApi__IFloat"})
    """)
    )
    assert result.stdout == "220 True\n196 True\nCorvex::GenApi::INode **\nTrue\nTrue\nTrue\n", (
        result.stderr
    )
