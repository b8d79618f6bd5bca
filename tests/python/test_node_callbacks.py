"""Node callbacks: Python subclasses of NodeCallback told of node changes on the
thread that made them, registration and last-in-first-out deregistration,
errors raised in the callback, and callbacks that go away while registered."""

import gc
import threading

import _PyCorv as m
import PyCorv
import pytest

CorvexException = m.CorvexException


class Recorder(PyCorv.NodeCallback):
    def __init__(self):
        super().__init__()
        self.calls = []

    def CallbackFunction(self, node):
        self.calls.append((type(node), node.thisown, m.INode_GetName(node), threading.get_ident()))

    def names(self):
        names = [call[2] for call in self.calls]
        self.calls.clear()
        return names


def test_told_of_writes_and_invalidation(bench):
    recorder = Recorder()
    assert PyCorv.RegisterNodeCallback(bench.node("Gain"), recorder) is None
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(6)
    assert recorder.calls == [(PyCorv.INode, False, "Gain", threading.get_ident())]
    recorder.calls.clear()
    m.IValue_FromString(bench.iface("Gain"), "8")
    bench.node("Gain").InvalidateNode()
    assert recorder.names() == ["Gain", "Gain"]
    PyCorv.CIntegerPtr(bench.node("Boost")).SetValue(1)
    assert recorder.names() == []
    PyCorv.DeregisterNodeCallback(recorder)


def test_told_on_the_thread_that_writes(bench):
    recorder = Recorder()
    PyCorv.RegisterNodeCallback(bench.iface("Width"), recorder)  # any node interface converts
    writer = threading.Thread(target=lambda: PyCorv.CIntegerPtr(bench.node("Width")).SetValue(640))
    writer.start()
    writer.join()
    assert [(name, thread) for _, _, name, thread in recorder.calls] == [("Width", writer.ident)]
    assert writer.ident != threading.get_ident() and bench.memory[0:4] == (640).to_bytes(4, "big")
    PyCorv.DeregisterNodeCallback(recorder)


def test_callbacks_read_nodes_while_threads_write(bench):
    seen = []

    class Reads(PyCorv.NodeCallback):
        def CallbackFunction(
            self, node
        ):  # calls back into the node map from inside its notification
            seen.append(
                (
                    PyCorv.CIntegerPtr(node).GetValue(),
                    PyCorv.CIntegerPtr(bench.node("Width")).GetValue(),
                )
            )

    callback = Reads()
    PyCorv.RegisterNodeCallback(bench.node("Boost"), callback)

    def write(name):
        for i in range(50):
            PyCorv.CIntegerPtr(bench.node(name)).SetValue(i % 10)

    writers = [threading.Thread(target=write, args=(name,)) for name in ("Boost", "Boost", "Width")]
    for writer in writers:
        writer.start()
    write("Boost")
    for writer in writers:
        writer.join()
    PyCorv.DeregisterNodeCallback(callback)
    assert len(seen) == 150 and all(
        boost in range(10) and width in range(10) for boost, width in seen
    )


def test_a_change_of_an_input_reaches_the_dependent_node(bench):
    recorder = Recorder()
    PyCorv.RegisterNodeCallback(bench.node("Flag"), recorder)
    PyCorv.CIntegerPtr(bench.node("FlagValue")).SetValue(3)
    assert recorder.names() == ["Flag"]
    PyCorv.DeregisterNodeCallback(recorder)


def test_deregistration_is_last_in_first_out(bench):
    recorder = Recorder()
    gain, label = PyCorv.CIntegerPtr(bench.node("Gain")), PyCorv.CStringPtr(bench.node("Label"))
    PyCorv.RegisterNodeCallback(bench.node("Gain"), recorder)
    PyCorv.RegisterNodeCallback(bench.node("Label"), recorder)
    gain.SetValue(2)
    label.SetValue("a")
    assert recorder.names() == ["Gain", "Label"]
    PyCorv.DeregisterNodeCallback(recorder)  # the Label registration
    gain.SetValue(4)
    label.SetValue("b")
    assert recorder.names() == ["Gain"]
    PyCorv.DeregisterNodeCallback(recorder)
    gain.SetValue(6)
    assert recorder.names() == []
    with pytest.raises(CorvexException) as error:
        PyCorv.DeregisterNodeCallback(recorder)
    assert (error.value.errorcode, error.value.message) == (
        m.CORVEX_ERR_NOT_INITIALIZED,
        "Callback function already deregistered.",
    )
    assert (
        CorvexException.errorcode == -1002
        and "NodeCallback::GetCallbackAddr" in CorvexException.fullmessage
    )
    with pytest.raises(CorvexException):
        PyCorv.DeregisterNodeCallback(recorder)  # still nothing to remove


def test_each_registration_on_one_node_counts(bench):
    recorder = Recorder()
    for _ in range(2):
        PyCorv.RegisterNodeCallback(bench.node("Gain"), recorder)
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(2)
    assert recorder.names() == ["Gain", "Gain"]
    PyCorv.DeregisterNodeCallback(recorder)
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(4)
    assert recorder.names() == ["Gain"]
    PyCorv.DeregisterNodeCallback(recorder)


class Raises(PyCorv.NodeCallback):
    def CallbackFunction(self, node):
        raise ValueError("no %s today" % node.GetName())


@pytest.mark.parametrize(
    "write",
    [
        lambda b: PyCorv.CIntegerPtr(b.node("Gain")).SetValue(6),
        lambda b: m.IInteger_SetValue(b.iface("Gain"), 6, True),
        lambda b: m.INode_InvalidateNode(b.node("Gain")),
    ],
    ids=["pointer", "interface", "invalidate"],
)
def test_an_error_in_the_callback_fails_the_write(bench, write):
    callback = Raises()
    PyCorv.RegisterNodeCallback(bench.node("Gain"), callback)
    for _ in range(2):  # the registration stays in place
        with pytest.raises(RuntimeError) as error:
            write(bench)
        assert str(error.value) == (
            "SWIG director method error. In method 'CallbackFunction': ValueError: no Gain today"
        )
    PyCorv.DeregisterNodeCallback(callback)
    write(bench)


def test_an_upcall_reaches_the_pure_virtual_method(bench):
    class Upcall(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            PyCorv.NodeCallback.CallbackFunction(self, node)

    callback = Upcall()
    with pytest.raises(
        RuntimeError,
        match="^SWIG director pure virtual method called NodeCallback::CallbackFunction$",
    ):
        callback.CallbackFunction(bench.node("Gain"))
    PyCorv.RegisterNodeCallback(bench.node("Gain"), callback)
    with pytest.raises(RuntimeError) as error:
        PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(6)
    assert str(error.value) == (
        "SWIG director method error. In method 'CallbackFunction': RuntimeError: "
        "SWIG director pure virtual method called NodeCallback::CallbackFunction"
    )
    PyCorv.DeregisterNodeCallback(callback)


def test_a_deleted_callback_is_not_called(bench):
    calls = []

    class Counts(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            calls.append(node.GetName())

    callback = Counts()
    PyCorv.RegisterNodeCallback(bench.node("Gain"), callback)
    PyCorv.RegisterNodeCallback(bench.node("Label"), callback)
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(2)
    del callback
    gc.collect()
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(4)
    PyCorv.CStringPtr(bench.node("Label")).SetValue("x")
    bench.node("Label").InvalidateNode()
    assert calls == ["Gain"]


def test_a_disowned_callback_lives_on(bench):
    recorder = Recorder()
    PyCorv.RegisterNodeCallback(bench.node("Gain"), recorder)
    proxy = recorder.__disown__()
    calls = recorder.calls
    del recorder
    gc.collect()
    PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(2)
    assert [call[2] for call in calls] == ["Gain"]
    PyCorv.DeregisterNodeCallback(proxy)


def test_the_base_class_is_abstract():
    for make in (PyCorv.NodeCallback, lambda: m.new_NodeCallback(None)):
        with pytest.raises(RuntimeError) as error:
            make()
        assert str(error.value) == "accessing abstract class or protected constructor"


class SkipsInit(PyCorv.NodeCallback):
    def __init__(self):
        pass

    def CallbackFunction(self, node):
        pass


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda b: PyCorv.RegisterNodeCallback(None, Recorder()),
            TypeError,
            "in method 'RegisterNodeCallback', argument 1 of type 'Corvex::GenApi::INode *'",
        ),
        (
            lambda b: PyCorv.RegisterNodeCallback(b.map, Recorder()),
            TypeError,
            "in method 'RegisterNodeCallback', argument 1 of type 'Corvex::GenApi::INode *'",
        ),
        (
            lambda b: PyCorv.RegisterNodeCallback(b.node("Gain"), 5),
            TypeError,
            "in method 'RegisterNodeCallback', argument 2 of type 'NodeCallback &'",
        ),
        (
            # An object whose base __init__ never ran (constructing one says so at once,
            # test_pythonic_access.py); the flat function refuses it.
            lambda b: PyCorv.RegisterNodeCallback(b.node("Gain"), SkipsInit.__new__(SkipsInit)),
            TypeError,
            "in method 'RegisterNodeCallback', argument 2 of type 'NodeCallback &'",
        ),
        (
            lambda b: PyCorv.RegisterNodeCallback(b.node("Gain"), None),
            ValueError,
            "invalid null reference in method 'RegisterNodeCallback', argument 2 of type 'NodeCallback &'",
        ),
        (
            lambda b: PyCorv.DeregisterNodeCallback(None),
            ValueError,
            "invalid null reference in method 'DeregisterNodeCallback', argument 1 of type 'NodeCallback &'",
        ),
        (
            lambda b: PyCorv.DeregisterNodeCallback(b.node("Gain")),
            TypeError,
            "in method 'DeregisterNodeCallback', argument 1 of type 'NodeCallback &'",
        ),
    ],
)
def test_argument_errors(bench, call, error, message):
    with pytest.raises(error) as info:
        call(bench)
    assert str(info.value) == message


def test_deregistering_after_the_node_map_is_gone(bench):
    # The map takes its registrations with it; deregistering later touches nothing of it.
    recorder = Recorder()
    PyCorv.RegisterNodeCallback(bench.node("Gain"), recorder)
    PyCorv.RegisterNodeCallback(bench.node("Label"), recorder)
    del bench.map
    gc.collect()
    PyCorv.DeregisterNodeCallback(recorder)
    PyCorv.DeregisterNodeCallback(recorder)
    with pytest.raises(CorvexException, match="already deregistered"):
        PyCorv.DeregisterNodeCallback(recorder)
