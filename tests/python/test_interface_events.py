"""The callbacks of the interface and system handler interfaces, called as flat functions."""

import _PyCorv
import pytest

CASES = [
    # flat function, handler class, callback, argument, type text of the argument
    (
        "IInterfaceEventHandler_OnDeviceArrival",
        "InterfaceEventHandler",
        "OnDeviceArrival",
        42,
        "uint64_t",
    ),
    (
        "IInterfaceEventHandler_OnDeviceRemoval",
        "InterfaceEventHandler",
        "OnDeviceRemoval",
        43,
        "uint64_t",
    ),
    (
        "ISystemEventHandler_OnInterfaceArrival",
        "SystemEventHandler",
        "OnInterfaceArrival",
        "GEV0",
        "std::string",
    ),
    (
        "ISystemEventHandler_OnInterfaceRemoval",
        "SystemEventHandler",
        "OnInterfaceRemoval",
        "GEV1",
        "std::string",
    ),
]
IDS = [case[0] for case in CASES]


@pytest.fixture(scope="module")
def PyCorv():
    import PyCorv

    return PyCorv


def recording_handler(PyCorv, class_name):
    """A subclass whose every callback records (callback, argument)."""
    calls = []

    def make(callback):
        return lambda self, argument: calls.append((callback, argument))

    callbacks = {"OnDeviceArrival", "OnDeviceRemoval", "OnInterfaceArrival", "OnInterfaceRemoval"}
    base = getattr(PyCorv, class_name)
    members = {name: make(name) for name in callbacks if hasattr(base, name)}
    return type("Recording" + class_name, (base,), members)(), calls


@pytest.mark.parametrize("flat, class_name, callback, argument, type_text", CASES, ids=IDS)
def test_the_call_reaches_the_python_override(
    PyCorv, flat, class_name, callback, argument, type_text
):
    handler, calls = recording_handler(PyCorv, class_name)
    assert getattr(_PyCorv, flat)(handler, argument) is None
    assert calls == [(callback, argument)]
    # The interface class offers the same call as a method.
    interface = getattr(PyCorv, "I" + class_name)
    getattr(interface, callback)(handler, argument)
    assert calls == [(callback, argument)] * 2


@pytest.mark.parametrize("flat, class_name, callback, argument, type_text", CASES, ids=IDS)
def test_without_an_override_the_pure_callback_is_reported(
    PyCorv, flat, class_name, callback, argument, type_text
):
    handler = type("Bare", (getattr(PyCorv, class_name),), {})()
    qualified = "Corvex::%s::%s" % (class_name, callback)
    with pytest.raises(Exception, match="SWIG director pure virtual method called " + qualified):
        getattr(_PyCorv, flat)(handler, argument)


@pytest.mark.parametrize("flat, class_name, callback, argument, type_text", CASES, ids=IDS)
def test_argument_errors(PyCorv, flat, class_name, callback, argument, type_text):
    handler, calls = recording_handler(PyCorv, class_name)
    interface = "Corvex::I%s *" % class_name
    wrong_handler, _ = recording_handler(PyCorv, "DeviceArrivalEventHandler")
    with pytest.raises(
        TypeError,
        match=r"^in method '%s', argument 1 of type '%s'$" % (flat, interface.replace("*", r"\*")),
    ):
        getattr(_PyCorv, flat)(wrong_handler, argument)
    wrong_argument = "not a number" if type_text == "uint64_t" else 5
    with pytest.raises(
        TypeError, match=r"^in method '%s', argument 2 of type '%s'$" % (flat, type_text)
    ):
        getattr(_PyCorv, flat)(handler, wrong_argument)
    if type_text == "uint64_t":
        with pytest.raises(OverflowError, match=r"argument 2 of type 'uint64_t'"):
            getattr(_PyCorv, flat)(handler, -1)
    with pytest.raises(TypeError):
        getattr(_PyCorv, flat)(handler)
    assert calls == []
