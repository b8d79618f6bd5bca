"""Python subclasses of native classes: overrides reached from native code on
any thread, upcalls, errors carried back, abstract classes and disowning."""

import gc
import sys

import pytest

P = pytest.importorskip("PyCorvPeer")


class Times10(P.Visitor):
    def Visit(self, value):
        return value * 10


class Raises(P.Visitor):
    def Visit(self, value):
        raise ValueError("bad frame")


class WrongType(P.Visitor):
    def Visit(self, value):
        return "x"


class TooBig(P.Visitor):
    def Visit(self, value):
        return 2**70


class Inherits(P.Visitor):
    pass


@pytest.mark.parametrize(
    "call", [P.VisitTwice, P.VisitOnThread], ids=["caller thread", "native thread"]
)
def test_override_is_reached_from_native_code(call):
    expected = {P.VisitTwice: 200, P.VisitOnThread: 20}[call]
    assert call(Times10(), 2) == expected


def test_a_subclass_without_override_runs_the_native_implementation():
    visitor = Inherits()
    assert P.VisitTwice(visitor, 2) == 4
    assert visitor.Visit(7) == 8  # upcall: no recursion into Python


def test_plain_object_when_the_class_itself_is_instantiated():
    assert P.VisitTwice(P.Visitor(), 1) == 3


@pytest.mark.parametrize(
    "cls, error, text",
    [
        (
            Raises,
            RuntimeError,
            "SWIG director method error. In method 'Visit': ValueError: bad frame",
        ),
        (WrongType, TypeError, "SWIG director type mismatch in output value of type 'int64_t'"),
        (TooBig, OverflowError, "SWIG director type mismatch in output value of type 'int64_t'"),
    ],
)
def test_python_errors_come_back_through_the_wrapper(cls, error, text):
    with pytest.raises(error) as info:
        P.VisitTwice(cls(), 1)
    assert str(info.value) == text


def test_error_on_a_native_thread_reaches_the_native_caller():
    # The thread's own Python error is discarded; the native caller sees the exception.
    with pytest.raises(P.CorvexException, match="In method 'Visit': ValueError: bad frame"):
        P.VisitOnThread(Raises(), 1)


def test_abstract_class_and_pure_virtual_upcalls():
    with pytest.raises(RuntimeError, match="^accessing abstract class or protected constructor$"):
        P.Listener()

    class Forgets(P.Listener):
        pass

    with pytest.raises(RuntimeError) as info:
        P.Fire(Forgets(), 1)
    assert str(info.value) == (
        "SWIG director method error. In method 'OnEvent': RuntimeError: "
        "SWIG director pure virtual method called Peer::Listener::OnEvent"
    )
    with pytest.raises(
        RuntimeError, match="^SWIG director pure virtual method called Peer::Listener::OnEvent$"
    ):
        Forgets().OnEvent(3)


def test_uninitialised_subclass_is_refused():
    class NoInit(P.Listener):
        def __init__(self):
            pass

    with pytest.raises(TypeError):
        P.Fire(NoInit(), 1)  # no native object behind it


def test_disown_keeps_the_python_object_alive_once():
    events = []

    class Recorder(P.Listener):
        def OnEvent(self, code):
            events.append(code)

    listener = Recorder()
    refs = sys.getrefcount(listener)
    proxy = listener.__disown__()
    _PyCorvPeer = sys.modules["_PyCorvPeer"]
    _PyCorvPeer.disown_Listener(listener)  # a second disown adds nothing
    assert sys.getrefcount(listener) == refs + 1
    assert not listener.thisown
    P.Fire(proxy, 4)
    assert events == [4]
    gc.collect()
