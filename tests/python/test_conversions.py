"""Value conversion between Python and native values, through real wrappers."""

import enum
import os

import _PyCorv
import PyCorv
import PyCorvPeer
import pytest

UINT64_MAX = 2**64 - 1
NO_FORM = "^Wrong number or type of arguments for overloaded function '%s'"


class Small(int):
    pass


class Level(enum.IntEnum):
    THREE = 3


# ---- integers -----------------------------------------------------------------

INTEGER_FIELDS = [
    # record, field, native type text, lowest, highest
    (PyCorv.LibraryVersion, "major", "unsigned int", 0, 2**32 - 1),
    (PyCorv.LibraryVersion, "build", "unsigned int", 0, 2**32 - 1),
    (PyCorv.Version_t, "Minor", "uint16_t", 0, 2**16 - 1),
    (PyCorv.ActionCommandResult, "DeviceAddress", "unsigned int", 0, 2**32 - 1),
    (PyCorv.ActionCommandResult, "Status", "Corvex::ActionCommandStatus", -(2**31), 2**31 - 1),
]
FIELD_IDS = ["%s.%s" % (record.__name__, field) for record, field, *_ in INTEGER_FIELDS]


@pytest.mark.parametrize("record, field, type_text, low, high", INTEGER_FIELDS, ids=FIELD_IDS)
def test_integer_range_limits_round_trip(record, field, type_text, low, high):
    obj = record()
    assert getattr(obj, field) == 0
    for value in [low, high, Small(5), Level.THREE, True]:
        setattr(obj, field, value)
        assert getattr(obj, field) == value and type(getattr(obj, field)) is int


@pytest.mark.parametrize("record, field, type_text, low, high", INTEGER_FIELDS, ids=FIELD_IDS)
def test_integer_conversion_failures(record, field, type_text, low, high):
    obj = record()
    setattr(obj, field, 1)
    message = "^in method '%s_%s_set', argument 2 of type '%s'$" % (
        record.__name__,
        field,
        type_text,
    )
    for value in [low - 1, high + 1, 2**64, -(2**64)]:
        with pytest.raises(OverflowError, match=message):
            setattr(obj, field, value)
    for value in [1.0, "1", None, b"1", 1j]:
        with pytest.raises(TypeError, match=message):
            setattr(obj, field, value)
    assert getattr(obj, field) == 1


@pytest.mark.parametrize(
    "value, error", [(-1, OverflowError), (2**64, OverflowError), (1.0, TypeError)]
)
def test_size_t_parameters(value, error):
    with pytest.raises(error, match="^in method 'gcstring_resize', argument 2 of type 'size_t'$"):
        _PyCorv.gcstring_resize(_PyCorv.new_gcstring(), value)


def test_large_unsigned_results_stay_positive():
    text = _PyCorv.new_gcstring("abc")
    assert _PyCorv.gcstring_find(text, "z") == UINT64_MAX
    assert _PyCorv.gcstring_substr(text, 1, UINT64_MAX) == "bc"
    assert _PyCorv.gcstring_max_size(text) > 2**31


# ---- booleans and floating point ----------------------------------------------


@pytest.mark.parametrize("flag", [1, 0, None, 1.0, "True"])
def test_bool_takes_only_true_and_false(tmp_path, flag):
    (tmp_path / "sub").mkdir()
    template = str(tmp_path / "*")
    assert _PyCorv.GetFiles(template, True) == ["sub"]
    assert _PyCorv.GetFiles(template, False) == []
    with pytest.raises(NotImplementedError, match=NO_FORM % "GetFiles"):
        _PyCorv.GetFiles(template, flag)


def test_double_parameters():
    box = PyCorvPeer.Box_double()
    for value, stored in [
        (1.5, 1.5),
        (3, 3.0),
        (True, 1.0),
        (2**70, float(2**70)),
        (float("inf"), float("inf")),
    ]:
        box.Set(value)
        assert box.Get() == stored and type(box.Get()) is float
    for value in [10**400, "1.5", None]:
        with pytest.raises(
            TypeError, match="^in method 'Box_double_Set', argument 2 of type 'double'$"
        ):
            box.Set(value)


# ---- text ---------------------------------------------------------------------


@pytest.mark.parametrize(
    "text, encoded",
    [
        ("a b", "a%20b"),
        (b"a b", "a%20b"),
        ("a b\x00c", "a%20b"),  # up to the first NUL
        (b"a\x00b", "a"),
        ("\u00e9", "%C3%A9"),
        (b"\xff", "%FF"),
    ],
)
def test_text_form_of_genicam_strings(text, encoded):
    assert _PyCorv.UrlEncode(text) == encoded


@pytest.mark.parametrize(
    "make",
    [lambda: 5, lambda: None, lambda: bytearray(b"x"), lambda: PyCorv.gcstring("x")],
    ids=["int", "None", "bytearray", "gcstring"],
)
def test_text_form_refuses_other_objects(make):
    with pytest.raises(ValueError, match="^Input not of type str.$"):
        _PyCorv.UrlEncode(make())


@pytest.mark.parametrize(
    "call, name",
    [
        (lambda: _PyCorv.GetValueOfEnvironmentVariable(b"HOME"), "GetValueOfEnvironmentVariable"),
        (lambda: _PyCorv.Tokenize(b"a b"), "Tokenize"),
        (lambda: _PyCorv.Tokenize("a b", b" "), "Tokenize"),
        (lambda: _PyCorv.GetFiles(b"*"), "GetFiles"),
        (lambda: _PyCorv.new_gcstring(b"abc"), "new_gcstring"),
        (lambda: _PyCorv.gcstring_assign(_PyCorv.new_gcstring(), b"abc"), "gcstring_assign"),
        (lambda: _PyCorv.gcstring_find(_PyCorv.new_gcstring(), b"a"), "gcstring_find"),
    ],
)
def test_bytes_fit_no_form_of_an_overload_set(call, name):
    with pytest.raises(NotImplementedError, match=NO_FORM % name):
        call()


@pytest.mark.parametrize(
    "call",
    [
        lambda: _PyCorv.UrlEncode("\udcff"),
        lambda: _PyCorv.new_gcstring("\udcff"),
        lambda: _PyCorv.gcstring_find(_PyCorv.new_gcstring("x"), "a\udcff"),
        lambda: _PyCorv.EAccessModeClass_FromString("\udcff", None),
    ],
)
def test_text_that_cannot_be_encoded_is_refused(call):
    with pytest.raises((TypeError, UnicodeEncodeError)):
        call()


@pytest.mark.parametrize(
    "args, content",
    [
        ((3, "x"), "xxx"),
        ((3, 120), "xxx"),
        ((2, True), "\x01\x01"),
        ((2, ""), "\x00\x00"),
        ((1, -1), "\udcff"),
        ((1, 127), "\x7f"),
    ],
)
def test_char_parameters(args, content):
    text = _PyCorv.new_gcstring(*args)
    assert _PyCorv.gcstring_size(text) == args[0]
    assert _PyCorv.gcstring_c_str(text) == content.split("\x00")[0]


@pytest.mark.parametrize(
    "args", [(3, "xy"), (3, "\u00e9"), (3, 128), (3, -129), (3, 1.0), (-1, "x")]
)
def test_char_parameters_out_of_range(args):
    with pytest.raises(NotImplementedError, match=NO_FORM % "new_gcstring"):
        _PyCorv.new_gcstring(*args)


def test_char_pointer_parameters():
    assert _PyCorv.gcstring_c_str(_PyCorv.new_gcstring("abc", 2)) == "ab"
    assert _PyCorv.gcstring_c_str(_PyCorv.new_gcstring("a\x00b")) == "a"
    assert _PyCorv.gcstring_c_str(_PyCorv.new_gcstring("\u00e9")) == "\u00e9"


def test_char_pointer_results_escape_invalid_utf8():
    text = _PyCorv.new_gcstring(1, -1)  # the single byte 0xFF
    assert _PyCorv.gcstring_c_str(text) == _PyCorv.gcstring___repr__(text) == "\udcff"
    assert os.fsencode(_PyCorv.gcstring_c_str(text)) == b"\xff"


def test_genicam_string_results_decode_strictly(monkeypatch):
    assert _PyCorv.UrlDecode("%C3%A9") == "\u00e9"
    with pytest.raises(UnicodeDecodeError):
        _PyCorv.UrlDecode("%FF")
    monkeypatch.setenv("PYCORV_TEST_BYTES", os.fsdecode(b"\xff"))
    with pytest.raises(UnicodeDecodeError):
        _PyCorv.GetValueOfEnvironmentVariable("PYCORV_TEST_BYTES")


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: _PyCorv.gcstring_swap(_PyCorv.new_gcstring(), None),
            "invalid null reference in method 'gcstring_swap', argument 2 of type 'Corvex::GenICam::gcstring &'",
        ),
        (
            lambda: _PyCorv.gcstring_compare(_PyCorv.new_gcstring(), None),
            "invalid null reference in method 'gcstring_compare', argument 2 of type 'Corvex::GenICam::gcstring const &'",
        ),
        (
            lambda: _PyCorv.ReplaceEnvironmentVariables(None),
            "invalid null reference in method 'ReplaceEnvironmentVariables', argument 1 of type "
            "'Corvex::GenICam::gcstring &'",
        ),
        (
            lambda: _PyCorv.GetValueOfEnvironmentVariable("HOME", None),
            "invalid null reference in method 'GetValueOfEnvironmentVariable', argument 2 of type "
            "'Corvex::GenICam::gcstring &'",
        ),
        (
            lambda: _PyCorv.new_value_vector(None),
            "invalid null reference in method 'new_value_vector', argument 1 of type "
            "'Corvex::GenApi::value_vector const &'",
        ),
        (
            lambda: PyCorvPeer.AreaOf(None),
            "invalid null reference in method 'AreaOf', argument 1 of type 'Peer::Shape const &'",
        ),
    ],
)
def test_none_for_a_reference(call, message):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == message


def test_untyped_pointers_take_any_pointer_object():
    slot = PyCorvPeer.ModeSlot()
    assert _PyCorv.GetModulePathFromFunction(slot) == _PyCorv.GetModulePathFromFunction(
        PyCorvPeer.CountingWords()
    )
    with pytest.raises(_PyCorv.CorvexException):  # converted; the SDK refuses a heap address
        _PyCorv.GetModulePathFromFunction(PyCorv.LibraryVersion())
    for value in [5, "x", object()]:
        with pytest.raises(
            TypeError,
            match="^in method 'GetModulePathFromFunction', argument 1 of type 'void \\*'$",
        ):
            _PyCorv.GetModulePathFromFunction(value)
