"""The call protocol every wrapper follows: argument counts, argument errors,
overload resolution, and SDK failures as CorvexException."""

import _PyCorv
import PyCorv
import PyCorvPeer
import pytest

CorvexException = _PyCorv.CorvexException


@pytest.mark.parametrize(
    "name, args, expected",
    [
        ("gcstring_size", (), "gcstring_size expected 1 argument, got 0"),
        (
            "LibraryVersion_major_set",
            (None,),
            "LibraryVersion_major_set expected 2 arguments, got 1",
        ),
        ("UrlEncode", ("a", "b"), "UrlEncode expected 1 argument, got 2"),
        ("new_LibraryVersion", (1,), "new_LibraryVersion expected 0 arguments, got 1"),
        ("ThrowBadAlloc", (1,), "ThrowBadAlloc expected 0 arguments, got 1"),
        ("gcstring___gt__", (None, "a", "b"), "gcstring___gt__ expected 2 arguments, got 3"),
    ],
)
def test_wrong_argument_count(name, args, expected):
    with pytest.raises(TypeError) as error:
        getattr(_PyCorv, name)(*args)
    assert str(error.value) == expected


def test_keywords_are_not_accepted():
    with pytest.raises(TypeError):
        _PyCorv.UrlEncode(Input="x")


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: _PyCorv.gcstring_size(5),
            "in method 'gcstring_size', argument 1 of type 'Corvex::GenICam::gcstring const *'",
        ),
        (
            lambda: _PyCorv.gcstring_size(None),
            "in method 'gcstring_size', argument 1 of type 'Corvex::GenICam::gcstring const *'",
        ),
        (
            lambda: _PyCorv.gcstring_resize(PyCorv.LibraryVersion(), 1),
            "in method 'gcstring_resize', argument 1 of type 'Corvex::GenICam::gcstring *'",
        ),
        (
            lambda: _PyCorv.gcstring_resize(_PyCorv.new_gcstring(), "1"),
            "in method 'gcstring_resize', argument 2 of type 'size_t'",
        ),
        (
            lambda: _PyCorv.LibraryVersion_major_get(_PyCorv.new_gcstring()),
            "in method 'LibraryVersion_major_get', argument 1 of type 'Corvex::LibraryVersion *'",
        ),
        (
            lambda: _PyCorv.int64_autovector_t___getitem__(_PyCorv.new_int64_autovector_t(), "0"),
            "in method 'int64_autovector_t___getitem__', argument 2 of type 'size_t'",
        ),
        (
            lambda: _PyCorv.GetModulePathFromFunction(1),
            "in method 'GetModulePathFromFunction', argument 1 of type 'void *'",
        ),
    ],
)
def test_argument_errors_name_wrapper_position_and_type(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: _PyCorv.gcstring_substr(_PyCorv.new_gcstring("abc"), 1, 2, 3),
            "Wrong number or type of arguments for overloaded function 'gcstring_substr'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    Corvex::GenICam::gcstring::substr(size_t,size_t) const\n"
            "    Corvex::GenICam::gcstring::substr(size_t) const\n"
            "    Corvex::GenICam::gcstring::substr() const\n",
        ),
        (
            lambda: _PyCorv.GetValueOfEnvironmentVariable(5),
            "Wrong number or type of arguments for overloaded function 'GetValueOfEnvironmentVariable'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    Corvex::GenICam::GetValueOfEnvironmentVariable(Corvex::GenICam::gcstring const &)\n"
            "    Corvex::GenICam::GetValueOfEnvironmentVariable(Corvex::GenICam::gcstring const &,"
            "Corvex::GenICam::gcstring &)\n",
        ),
        (
            lambda: _PyCorv.ReplaceEnvironmentVariables(),
            "Wrong number or type of arguments for overloaded function 'ReplaceEnvironmentVariables'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    Corvex::GenICam::ReplaceEnvironmentVariables(Corvex::GenICam::gcstring &,bool)\n"
            "    Corvex::GenICam::ReplaceEnvironmentVariables(Corvex::GenICam::gcstring &)\n",
        ),
        (
            lambda: _PyCorv.EAccessModeClass_ToString("RO"),
            "Wrong number or type of arguments for overloaded function 'EAccessModeClass_ToString'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    Corvex::GenApi::EAccessModeClass::ToString(Corvex::GenApi::EAccessMode)\n"
            "    Corvex::GenApi::EAccessModeClass::ToString(Corvex::GenICam::gcstring &,Corvex::GenApi::EAccessMode *)\n",
        ),
    ],
)
def test_no_matching_form(call, message):
    with pytest.raises(NotImplementedError) as error:
        call()
    assert str(error.value) == message


@pytest.mark.parametrize("operator", [_PyCorv.gcstring___eq__, _PyCorv.gcstring___ne__])
@pytest.mark.parametrize("other", [5, 1.5, b"abc", PyCorv.LibraryVersion])
def test_overloaded_comparisons_answer_not_implemented(operator, other):
    assert operator(_PyCorv.new_gcstring("abc"), other) is NotImplemented


def test_comparison_falls_back_to_the_interpreter():
    text = PyCorv.gcstring("abc")
    assert (text == 5, text != 5) == (False, True)
    assert (text == "abc", text != "abc", text == "abd") == (True, False, False)


def test_sdk_failure_sets_the_class_attributes():
    with pytest.raises(CorvexException) as error:
        _PyCorv.ThrowBadAlloc()
    raised = error.value
    assert raised.args == (str(raised),) and str(raised)
    assert CorvexException.errorcode == raised.errorcode == _PyCorv.GENICAM_ERR_BAD_ALLOCATION
    assert CorvexException.message == raised.message and CorvexException.message
    assert CorvexException.message in CorvexException.fullmessage
    assert "errorcode" not in vars(raised)  # attributes of the class, not of the instance
    state = (CorvexException.errorcode, CorvexException.message, CorvexException.fullmessage)

    assert _PyCorv.UrlEncode("ok") == "ok"
    with pytest.raises(TypeError):
        _PyCorv.UrlEncode()
    assert (
        CorvexException.errorcode,
        CorvexException.message,
        CorvexException.fullmessage,
    ) == state

    with pytest.raises(CorvexException):
        _PyCorv.GetModulePathFromFunction(None)
    assert CorvexException.errorcode == _PyCorv.GENICAM_ERR_INVALID_ARGUMENT
    assert CorvexException.message != state[1]


def test_sdk_failures_are_catchable_as_exception():
    with pytest.raises(Exception) as error:
        _PyCorv.node_vector_at(_PyCorv.new_node_vector(), 0)
    assert type(error.value) is CorvexException
    assert error.value.errorcode == _PyCorv.GENICAM_ERR_OUT_OF_RANGE


@pytest.mark.parametrize(
    "make, holds",
    [(PyCorvPeer.Plain, False), (PyCorvPeer.Visitor, True)],
    ids=["plain class", "director class"],
)
def test_native_call_runs_without_the_interpreter_lock(make, holds):
    assert make().HoldsInterpreterLock() is holds


def test_setters_skip_a_null_object_after_checking_the_value():
    assert _PyCorv.LibraryVersion_major_set(None, 5) is None
    with pytest.raises(
        OverflowError,
        match="^in method 'LibraryVersion_major_set', argument 2 of type 'unsigned int'$",
    ):
        _PyCorv.LibraryVersion_major_set(None, -1)
    with pytest.raises(
        TypeError,
        match="^in method 'LibraryVersion_major_get', argument 1 of type "
        "'Corvex::LibraryVersion \\*'$",
    ):
        _PyCorv.LibraryVersion_major_get(None)
