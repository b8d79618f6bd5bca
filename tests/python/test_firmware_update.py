"""Firmware updates from Python: the six functions of the update library with
native hooks made by ctypes, and the camera's file-access features by hand.

The updates run on a camera plugged in for this module, so that the resets
leave the cameras of the other tests alone."""

import ctypes
import os
import sys
import threading

import _PyCorv
import numpy as np
import pytest
from camera_support import PyCorv, system  # noqa: F401  (fixtures)

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_firmware  # noqa: E402

PROGRESS = ctypes.CFUNCTYPE(
    ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int
)
MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)

USAGE, UNREADABLE, NOT_FIRMWARE, TRUNCATED, CHECKSUM = 1, 2, 3, 4, 5
NO_CAMERA, WRONG_MODEL, DOWNGRADE, BUSY, CANCELLED = 6, 7, 8, 9, 12


def address(function):
    return ctypes.cast(function, ctypes.c_void_p).value


class Hooks:
    """Native progress and message hooks that record their calls; cancel_at stops the transfer there."""

    def __init__(self, PyCorv):
        self.progress, self.messages, self.threads = [], [], set()
        self.cancel_at = None
        self._progress = PROGRESS(self.on_progress)
        self._message = MESSAGE(self.on_message)
        PyCorv.CorvUpdate_SetProgCallback(address(self._progress))
        PyCorv.CorvUpdate_SetMsgCallback(address(self._message))

    def on_progress(self, stage, percent, step, total):
        self.progress.append((stage.decode(), percent, step, total))
        self.threads.add(threading.get_ident())
        return int(
            self.cancel_at is not None
            and stage == b"Writing firmware"
            and percent >= self.cancel_at
        )

    def on_message(self, text):
        self.messages.append(text.decode())
        self.threads.add(threading.get_ident())
        return 0


@pytest.fixture
def hooks(PyCorv):
    recorder = Hooks(PyCorv)
    yield recorder
    PyCorv.CorvUpdate_SetProgCallback(0)
    PyCorv.CorvUpdate_SetMsgCallback(0)


@pytest.fixture(scope="module")
def spare(PyCorv, system):
    """Serial number of a mono camera plugged in for this module (and unplugged after it)."""
    interfaces = system.GetInterfaces()
    nodes = interfaces[0].GetTLNodeMap()
    PyCorv.CStringPtr(nodes.GetNode("SimulatedDeviceSpec")).SetValue("mono:64x48")
    PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceAdd")).Execute()
    selector = PyCorv.CIntegerPtr(nodes.GetNode("SimulatedDeviceSelector"))
    position = selector.GetMax()
    cameras = system.GetCameras()
    serial = cameras[len(cameras) - 1].TLDevice.DeviceSerialNumber.GetValue()
    cameras.Clear()
    yield serial
    selector.SetValue(position)
    PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceRemove")).Execute()
    del selector, nodes
    interfaces.Clear()


def open_camera(system, serial):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(serial)
    cameras.Clear()
    assert camera.IsValid(), serial
    camera.Init()
    return camera


def firmware_and_a_frame(system, serial):
    """The camera's firmware version, after checking that it still delivers an image."""
    camera = open_camera(system, serial)
    try:
        camera.BeginAcquisition()
        image = camera.GetNextImage(2000)
        assert not image.IsIncomplete()
        image.Release()
        camera.EndAcquisition()
        return camera.DeviceFirmwareVersion.GetValue()
    finally:
        camera.DeInit()


def write(tmp_path, name, data):
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


def current_plus(version, step):
    numbers = [int(n) for n in version.split(".")]
    numbers[0] += step
    return ".".join(map(str, numbers))


def test_update_reports_progress_on_the_calling_thread(PyCorv, system, spare, hooks, tmp_path):
    before = firmware_and_a_frame(system, spare)
    target = current_plus(before, 1)
    path = write(
        tmp_path,
        "next.cvxfw",
        make_firmware.build_firmware(target, make_firmware.pattern_payload(40000)),
    )

    assert PyCorv.UpdateFirmwareConsole(["update", "--serial", spare, "--file", path]) == 0, (
        PyCorv.GetErrorMessage()
    )

    assert PyCorv.GetErrorMessage() is None
    assert firmware_and_a_frame(system, spare) == target
    assert hooks.threads == {threading.get_ident()}
    steps = [step for _, _, step, _ in hooks.progress]
    assert steps == sorted(steps) and steps[-1] == 5
    assert {total for _, _, _, total in hooks.progress} == {5}
    stages = list(dict.fromkeys(stage for stage, _, _, _ in hooks.progress))
    assert stages == [
        "Checking file",
        "Opening camera",
        "Writing firmware",
        "Resetting camera",
        "Done",
    ]
    writing = [percent for stage, percent, _, _ in hooks.progress if stage == "Writing firmware"]
    assert writing == sorted(writing) and writing[-1] == 100 and len(writing) > 5
    assert hooks.messages[0].startswith("Updating camera %s" % spare)
    assert hooks.messages[-1] == "Camera %s now runs firmware %s." % (spare, target)


def _streaming(system, serial):
    camera = open_camera(system, serial)
    camera.BeginAcquisition()

    def stop():
        camera.EndAcquisition()
        camera.DeInit()

    return stop


FAILURES = [
    # (case, file kind, extra arguments, result, part of the message)
    ("wrong model", "colour only", [], WRONG_MODEL, "not for the Corvex Corvex Virtual M64x48"),
    ("bad checksum", "corrupt", [], CHECKSUM, "checksum"),
    ("truncated file", "truncated", [], TRUNCATED, "truncated"),
    ("not a firmware file", "text", [], NOT_FIRMWARE, "not a Corvex firmware file"),
    ("missing file", "missing", [], UNREADABLE, "Cannot open"),
    ("no such camera", "good", ["--serial", "1"], NO_CAMERA, "no camera with serial number 1"),
    ("no such index", "good", ["--index", "999"], NO_CAMERA, "no camera at index 999"),
    ("older without --force", "older", [], DOWNGRADE, "--force"),
    ("camera busy streaming", "good", [], BUSY, "streaming"),
    ("unknown option", "good", ["--fast"], USAGE, 'Unknown option "--fast"'),
]


@pytest.mark.parametrize(
    "kind, extra, result, text", [case[1:] for case in FAILURES], ids=[case[0] for case in FAILURES]
)
def test_failures_leave_the_old_firmware(
    PyCorv, system, spare, hooks, tmp_path, kind, extra, result, text
):
    before = firmware_and_a_frame(system, spare)
    good = make_firmware.build_firmware(
        current_plus(before, 1), make_firmware.pattern_payload(20000)
    )
    corrupt = bytearray(good)
    corrupt[len(good) // 2] ^= 0x01
    files = {
        "good": good,
        "colour only": make_firmware.build_firmware(
            current_plus(before, 1), b"x" * 100, [("Corvex", "Corvex Virtual C*")]
        ),
        "corrupt": bytes(corrupt),
        "truncated": good[: len(good) - 1000],
        "text": b"release notes\n" * 100,
        "older": make_firmware.build_firmware("0.1", b"x" * 100),
    }
    path = write(tmp_path, "fw.bin", files[kind]) if kind in files else str(tmp_path / "absent.bin")
    camera_choice = (
        ["--serial", spare] if not any(a in extra for a in ("--serial", "--index")) else []
    )
    stop = _streaming(system, spare) if kind == "good" and result == BUSY else None
    try:
        assert PyCorv.UpdateFirmwareConsole(["update", *camera_choice, *extra, path]) == result
    finally:
        if stop:
            stop()
    message = PyCorv.GetErrorMessage()
    assert text in message, message
    assert hooks.messages[-1] == message
    assert firmware_and_a_frame(system, spare) == before


def test_cancelled_transfer_is_not_installed(PyCorv, system, spare, hooks, tmp_path):
    before = firmware_and_a_frame(system, spare)
    path = write(
        tmp_path,
        "big.cvxfw",
        make_firmware.build_firmware(
            current_plus(before, 1), make_firmware.pattern_payload(300000)
        ),
    )
    hooks.cancel_at = 40
    assert PyCorv.UpdateFirmwareGUI('--serial %s "%s"' % (spare, path)) == CANCELLED
    assert PyCorv.GetErrorMessage() == "The update was cancelled."
    assert firmware_and_a_frame(system, spare) == before


def test_forced_downgrade_through_the_command_line_text(PyCorv, system, spare, hooks, tmp_path):
    path = write(
        tmp_path, "old version; rm -rf ~.cvxfw", make_firmware.build_firmware("1.2.3", b"\0" * 5000)
    )
    command = "--force --serial=%s --file '%s'" % (spare, path)
    assert PyCorv.UpdateFirmwareGUI(command) == 0, PyCorv.GetErrorMessage()
    assert firmware_and_a_frame(system, spare) == "1.2.3"


def test_argument_conversions(PyCorv, hooks):
    console = "in method 'UpdateFirmwareConsole', argument 1 of type 'int ARGC, char **ARGV'"
    for bad in (5, "update --serial 1", ["update", 5], ("update", b"bytes")):
        with pytest.raises(TypeError) as info:
            PyCorv.UpdateFirmwareConsole(bad)
        assert str(info.value) == console
    with pytest.raises(TypeError) as info:
        PyCorv.UpdateFirmware(["--serial", "1", "fw.bin"])
    assert (
        str(info.value)
        == "in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'"
    )
    with pytest.raises(ValueError) as info:
        PyCorv.UpdateFirmware(None)
    assert str(info.value) == (
        "invalid null reference in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'"
    )
    with pytest.raises(TypeError) as info:
        PyCorv.UpdateFirmwareGUI(5)
    assert str(info.value) == "in method 'UpdateFirmwareGUI', argument 1 of type 'std::string'"
    for setter in (PyCorv.CorvUpdate_SetProgCallback, PyCorv.CorvUpdate_SetMsgCallback):
        with pytest.raises(TypeError):
            setter("not an address")
        with pytest.raises(TypeError):
            setter()
    # The string form kept the recording hooks: nothing was replaced by the failed calls.
    assert PyCorv.UpdateFirmwareConsole([]) == USAGE
    assert hooks.messages[-1] == "No firmware file given (--file PATH)."


@pytest.mark.parametrize(
    "argv, message",
    [
        # An empty string is an argument of its own, None ends the vector.
        (
            ["update", "--serial", "1", "", "b.bin"],
            'Give one firmware file only ("b.bin" is a second one).',
        ),
        (["update", "--serial", "1", None, "b.bin"], "No firmware file given (--file PATH)."),
        (("update", "--serial", "1"), "No firmware file given (--file PATH)."),
        (["update", "--serial", "1", "--file"], "The option --file needs a value."),
    ],
)
def test_console_vector(PyCorv, argv, message):
    assert PyCorv.UpdateFirmwareConsole(argv) == USAGE
    assert PyCorv.GetErrorMessage() == message


def test_file_access_by_hand(PyCorv, system, spare, tmp_path):
    class Devices(PyCorv.InterfaceEventHandler):
        def __init__(self):
            super().__init__()
            self.events = []
            self.back = threading.Event()

        def OnDeviceArrival(self, serialNumber):
            self.events.append(("arrival", str(serialNumber)))
            self.back.set()

        def OnDeviceRemoval(self, serialNumber):
            self.events.append(("removal", str(serialNumber)))

    camera = open_camera(system, spare)
    nodes = camera.GetNodeMap()
    selector = PyCorv.CEnumerationPtr(nodes.GetNode("FileSelector"))
    operation = PyCorv.CEnumerationPtr(nodes.GetNode("FileOperationSelector"))
    mode = PyCorv.CEnumerationPtr(nodes.GetNode("FileOpenMode"))
    execute = PyCorv.CCommandPtr(nodes.GetNode("FileOperationExecute"))
    buffer = PyCorv.CRegisterPtr(nodes.GetNode("FileAccessBuffer"))
    offset = PyCorv.CIntegerPtr(nodes.GetNode("FileAccessOffset"))
    length = PyCorv.CIntegerPtr(nodes.GetNode("FileAccessLength"))
    result = PyCorv.CIntegerPtr(nodes.GetNode("FileOperationResult"))
    status = PyCorv.CEnumerationPtr(nodes.GetNode("FileOperationStatus"))
    size = PyCorv.CIntegerPtr(nodes.GetNode("FileSize"))

    def choose(enumeration, name):
        enumeration.SetIntValue(enumeration.GetEntryByName(name).GetValue())

    def run(name):
        choose(operation, name)
        execute.Execute()
        assert status.GetCurrentEntry().GetSymbolic() == "Success"

    def send(data):
        block = buffer.GetLength()
        for start in range(0, len(data), block):
            chunk = np.frombuffer(data[start : start + block], dtype=np.uint8)
            buffer.Set(chunk)
            offset.SetValue(start)
            length.SetValue(len(chunk))
            run("Write")
            assert result.GetValue() == len(chunk)

    interfaces = system.GetInterfaces()
    interface = interfaces[0]
    devices = Devices()
    interface.RegisterEventHandler(devices)
    try:
        # A user file goes in and comes back.
        choose(selector, "UserFile1")
        choose(mode, "Write")
        run("Open")
        send(b"calibration table\n" * 10)
        run("Close")
        assert size.GetValue() == 180
        choose(mode, "Read")
        run("Open")
        offset.SetValue(0)
        length.SetValue(100)
        run("Read")
        assert result.GetValue() == 100
        assert bytes(buffer.Get(100)) == (b"calibration table\n" * 10)[:100]
        run("Close")

        # A refused operation says so in its status and raises.
        choose(operation, "Read")
        with pytest.raises(PyCorv.CorvexException) as info:
            execute.Execute()
        assert "not open" in info.value.message
        assert status.GetCurrentEntry().GetSymbolic() == "Failure"

        # Firmware, sent by hand: the camera resets and comes back with it.
        before = camera.DeviceFirmwareVersion.GetValue()
        target = current_plus(before, 1)
        choose(selector, "Firmware")
        choose(mode, "Write")
        run("Open")
        send(make_firmware.build_firmware(target, make_firmware.pattern_payload(10000)))
        assert camera.DeviceFirmwareVersion.GetValue() == before
        run("Close")
        camera.DeInit()
        assert devices.back.wait(10)
    finally:
        if camera.IsInitialized():
            camera.DeInit()
        interface.UnregisterEventHandler(devices)
        del interface
        interfaces.Clear()
    assert devices.events == [("removal", spare), ("arrival", spare)]
    assert firmware_and_a_frame(system, spare) == target


@pytest.mark.parametrize(
    "name, signature, parameters, prototype",
    [
        (
            "UpdateFirmwareConsole",
            "UpdateFirmwareConsole(numArgs) -> int",
            ["numArgs: unsigned int"],
            "int\nCorvUpdate::UpdateFirmwareConsole(unsigned int,char **)",
        ),
        (
            "UpdateFirmware",
            "UpdateFirmware(args) -> int",
            ["args: std::vector< std::string >"],
            "int\nCorvUpdate::UpdateFirmware(std::vector< std::string >)",
        ),
        (
            "UpdateFirmwareGUI",
            "UpdateFirmwareGUI(args) -> int",
            ["args: std::string"],
            "int\nCorvUpdate::UpdateFirmwareGUI(std::string)",
        ),
        (
            "CorvUpdate_SetProgCallback",
            "CorvUpdate_SetProgCallback(progressCallbackFunction)",
            ["progressCallbackFunction: CorvUpdate::UpdatorProgressCallback"],
            "CorvUpdate::SetProgressCallback(CorvUpdate::UpdatorProgressCallback)",
        ),
        (
            "CorvUpdate_SetMsgCallback",
            "CorvUpdate_SetMsgCallback(messageCallbackFunction)",
            ["messageCallbackFunction: CorvUpdate::UpdatorMessageCallback"],
            "CorvUpdate::SetMessageCallback(CorvUpdate::UpdatorMessageCallback)",
        ),
        (
            "GetErrorMessage",
            "GetErrorMessage() -> char const *",
            [],
            "char const *\nCorvUpdate::GetErrorMessage()",
        ),
    ],
)
def test_docstrings(name, signature, parameters, prototype):
    doc = getattr(_PyCorv, name).__doc__
    block = "\n%s\n" % signature
    if parameters:
        block += "\nParameters\n----------\n" + "".join(p + "\n" for p in parameters) + "\n"
    assert doc.startswith(block + "\n" + prototype + "\n\n"), doc
