"""The module's method table holds exactly the listed flat functions
(flat_names.txt), besides a few additions of this implementation; a name
gone or a name added by accident shows here, family by family."""

import os
import types

import _PyCorv

LIST = os.path.join(os.path.dirname(__file__), "flat_names.txt")

NODE_CLASSES = (
    "Node ValueNode BooleanNode CategoryNode CommandNode EnumEntryNode EnumNode FloatNode "
    "IntegerNode RegisterNode StringNode FloatRegNode IntRegNode StringRegNode"
).split()
# Offered beyond the list: how a program reaches the node classes from a node
# object (no other wrapper returns one), and the feature bag's text form (its
# stream operators need native streams that Python cannot make).
ADDITIONS = {c + "_Cast" for c in NODE_CLASSES} | {"CFeatureBag_ToText", "CFeatureBag_FromText"}


def module_names():
    return {
        name
        for name, value in vars(_PyCorv).items()
        if isinstance(value, types.BuiltinFunctionType) and value.__self__ is _PyCorv
    }


def listed_names():
    with open(LIST, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def test_every_listed_name_is_there_and_nothing_else():
    names, listed = module_names(), listed_names()
    assert len(listed) == 6291
    assert sorted(listed - names) == []
    assert sorted(names - listed - ADDITIONS) == []


def test_registration_and_release_entries_carry_no_docstring():
    names = module_names()
    for name in names:
        if name.endswith("_swigregister") or name.startswith("disown_"):
            assert getattr(_PyCorv, name).__doc__ is None, name
    assert len([n for n in names if n.endswith("_swigregister")]) == 352
    assert len([n for n in names if n.startswith("disown_")]) == 15
