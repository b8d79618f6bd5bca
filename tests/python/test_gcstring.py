"""The GenICam string class as a wrapped object."""

import _PyCorv as m
import PyCorv
import pytest

NPOS = 2**64 - 1


def text(obj):
    return m.gcstring_c_str(obj)


@pytest.mark.parametrize(
    "args, content",
    [
        ((), ""),
        (("abc",), "abc"),
        (("abcdef", 2), "ab"),
        ((3, "x"), "xxx"),
        ((3, 120), "xxx"),
        ((0, "x"), ""),
    ],
)
def test_constructors(args, content):
    obj = m.new_gcstring(*args)
    assert obj.own() is True
    assert text(obj) == m.gcstring___repr__(obj) == content
    assert m.gcstring_size(obj) == m.gcstring_length(obj) == len(content)
    assert m.gcstring_empty(obj) is (content == "")


def test_copy_constructor_is_tried_first():
    original = m.new_gcstring("abc")
    copy = m.new_gcstring(original)
    assert text(copy) == "abc" and int(copy) != int(original)
    m.gcstring_assign(original, "changed")
    assert text(copy) == "abc"


def test_size_operations():
    obj = m.new_gcstring("abc")
    assert m.gcstring_max_size(obj) >= 3
    assert m.gcstring_resize(obj, 1) is None and text(obj) == "a"
    m.gcstring_resize(obj, 0)
    assert m.gcstring_empty(obj) is True


def test_ordering_takes_gcstring_objects():
    a, b = m.new_gcstring("a"), m.new_gcstring("b")
    assert m.gcstring_compare(a, b) < 0 < m.gcstring_compare(b, a)
    assert m.gcstring_compare(a, m.new_gcstring("a")) == 0
    assert (m.gcstring___lt__(a, b), m.gcstring___gt__(a, b)) == (True, False)
    with pytest.raises(
        TypeError,
        match="^in method 'gcstring___lt__', argument 2 of type "
        "'Corvex::GenICam::gcstring const &'$",
    ):
        m.gcstring___lt__(a, "b")


@pytest.mark.parametrize("other, equal", [("abc", True), ("abd", False), ("", False)])
def test_equality_with_objects_and_text(other, equal):
    obj = m.new_gcstring("abc")
    assert m.gcstring___eq__(obj, other) is equal
    assert m.gcstring___eq__(obj, m.new_gcstring(other)) is equal
    assert m.gcstring___ne__(obj, other) is (not equal)


def test_swap():
    a, b = m.new_gcstring("left"), m.new_gcstring("right")
    assert m.gcstring_swap(a, b) is None
    assert (text(a), text(b)) == ("right", "left")


@pytest.mark.parametrize(
    "args, content", [((), "abcdef"), ((2,), "cdef"), ((2, 3), "cde"), ((6,), "")]
)
def test_substr_forms_and_defaults(args, content):
    obj = m.new_gcstring("abcdef")
    part = m.gcstring_substr(obj, *args)
    assert isinstance(part, PyCorv.gcstring) and part.thisown is True
    assert part.c_str() == content


@pytest.mark.parametrize(
    "args, position",
    [
        (("",), NPOS),  # the empty str is the NUL character: the char form
        (("c",), 2),
        ((99,), 2),  # an int is a char too
        (("ca",), 2),
        (("c", 3), 5),
        (("ca", 3), NPOS),
        (("cax", 0, 2), 2),
        (("z",), NPOS),
    ],
)
def test_find_dispatch(args, position):
    obj = m.new_gcstring("abcabcd")
    assert m.gcstring_find(obj, *args) == position


def test_find_with_gcstring_objects():
    obj = m.new_gcstring("abcabcd")
    needle = m.new_gcstring("bc")
    assert m.gcstring_find(obj, needle) == 1
    assert m.gcstring_find(obj, needle, 2) == 4
    assert m.gcstring_find(obj, m.new_gcstring("bcx"), 2, 2) == 4
    assert m.gcstring_find_first_of(obj, m.new_gcstring("dc")) == 2
    assert m.gcstring_find_first_of(obj, m.new_gcstring("dc"), 3) == 5
    assert m.gcstring_find_first_not_of(obj, m.new_gcstring("ab")) == 2
    assert m.gcstring_find_first_not_of(obj, m.new_gcstring("abcd")) == NPOS


@pytest.mark.parametrize(
    "method, args, content",
    [
        (m.gcstring_assign, ("xyz",), "xyz"),
        (m.gcstring_assign, ("xyz", 2), "xy"),
        (m.gcstring_assign, (2, "q"), "qq"),
        (m.gcstring_append, (2, "q"), "abqq"),
    ],
)
def test_assign_and_append_return_the_same_string(method, args, content):
    obj = PyCorv.gcstring("ab")
    same = method(obj, *args)
    assert isinstance(same, PyCorv.gcstring) and same.thisown is False
    assert same.this == obj.this
    assert obj.c_str() == content


def test_assign_and_append_take_gcstring_objects():
    obj = m.new_gcstring("ab")
    m.gcstring_append(obj, m.new_gcstring("cd"))
    assert text(obj) == "abcd"
    m.gcstring_assign(obj, m.new_gcstring("z"))
    assert text(obj) == "z"


def test_npos():
    assert m.gcstring__npos() == PyCorv.gcstring._npos() == m.cvar.gcstring_npos == NPOS


def test_delete_releases_ownership():
    obj = m.new_gcstring("abc")
    assert m.delete_gcstring(obj) is None
    assert obj.own() is False
