"""An exception raised in a Python handler that the SDK calls on its own thread
reaches no Python caller; it is reported to sys.unraisablehook (with the
handler and the method named) in addition to the SDK's own error log entry,
and the SDK goes on calling the handler. Raised on a Python thread inside a
call, it stays that call's RuntimeError and is not reported twice."""

import json
import os
import subprocess
import sys
import textwrap

import pytest
from conftest import PYTHON_DIR

PRELUDE = textwrap.dedent(
    """
    import json, sys, threading, time
    import PyCorv

    reports = []
    def hook(args):
        reports.append({
            "type": args.exc_type.__name__,
            "text": str(args.exc_value),
            "handler": args.object is globals().get("handler"),
            "message": args.err_msg,
            "traceback": args.exc_traceback is not None,
            "thread": threading.current_thread() is not threading.main_thread(),
        })
    sys.unraisablehook = hook

    def wait_for_reports(count):
        deadline = time.monotonic() + 10
        while len(reports) < count and time.monotonic() < deadline:
            time.sleep(0.01)

    class SdkErrors(PyCorv.LoggingEventHandler):
        def __init__(self):
            super().__init__()
            self.messages = []
        def OnLogEvent(self, event):
            if "handler failed" in event.GetLogMessage():
                self.messages.append(event.GetLogMessage())

    system = PyCorv.System.GetInstance()
    sdk_errors = SdkErrors()
    system.RegisterLoggingEventHandler(sdk_errors)
    cameras = system.GetCameras()
    camera = cameras[0]
    """
)

EPILOGUE = textwrap.dedent(
    """
    deadline = time.monotonic() + 5
    while expect_log and not sdk_errors.messages and time.monotonic() < deadline:
        time.sleep(0.01)
    system.UnregisterLoggingEventHandler(sdk_errors)
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    print(json.dumps({"reports": reports, "log": sdk_errors.messages}))
    """
)

CASES = {
    "image": (
        "OnImageEvent",
        """
        class Handler(PyCorv.ImageEventHandler):
            def OnImageEvent(self, image):
                image.Release()
                raise ValueError("bad frame")
        handler = Handler()
        camera.Init()
        camera.RegisterEventHandler(handler)
        camera.BeginAcquisition()
        wait_for_reports(3)  # the stream goes on after a failure
        camera.EndAcquisition()
        camera.UnregisterEventHandler(handler)
        camera.DeInit()
        """,
    ),
    "device event": (
        "OnDeviceEvent",
        """
        class Handler(PyCorv.DeviceEventHandler):
            def OnDeviceEvent(self, name):
                raise ValueError("bad frame")
        handler = Handler()
        camera.Init()
        camera.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
        camera.EventNotification.SetValue(PyCorv.EventNotification_On)
        camera.RegisterEventHandler(handler, "EventExposureEnd")
        camera.BeginAcquisition()
        for _ in range(3):
            camera.GetNextImage(5000).Release()
        wait_for_reports(3)
        camera.EndAcquisition()
        camera.UnregisterEventHandler(handler)
        camera.DeInit()
        """,
    ),
    "interface event": (
        "OnDeviceArrival",
        """
        class Handler(PyCorv.InterfaceEventHandler):
            def OnDeviceArrival(self, serial):
                raise ValueError("bad frame")
            def OnDeviceRemoval(self, serial):
                pass
        handler = Handler()
        system.RegisterInterfaceEventHandler(handler)
        interfaces = system.GetInterfaces()
        nodemap = interfaces[0].GetTLNodeMap()
        PyCorv.CCommandPtr(nodemap.GetNode("SimulatedDeviceAdd")).Execute()
        wait_for_reports(1)
        system.UnregisterInterfaceEventHandler(handler)
        del nodemap
        interfaces.Clear()
        """,
    ),
    "system event": (
        "OnInterfaceArrival",
        """
        class Handler(PyCorv.SystemEventHandler):
            def OnInterfaceArrival(self, interface_id):
                raise ValueError("bad frame")
            def OnInterfaceRemoval(self, interface_id):
                pass
        handler = Handler()
        system.RegisterEventHandler(handler)
        nodemap = system.GetTLNodeMap()
        PyCorv.CCommandPtr(nodemap.GetNode("SimulatedInterfaceAdd")).Execute()
        wait_for_reports(1)
        system.UnregisterEventHandler(handler)
        del nodemap
        """,
    ),
    "logging event": (
        "OnLogEvent",
        """
        class Handler(PyCorv.LoggingEventHandler):
            def OnLogEvent(self, event):
                raise ValueError("bad frame")
        handler = Handler()
        system.SetLoggingEventPriorityLevel(PyCorv.LOG_LEVEL_DEBUG)
        system.RegisterLoggingEventHandler(handler)
        camera.Init()
        camera.DeInit()
        wait_for_reports(1)
        system.UnregisterLoggingEventHandler(handler)
        """,
    ),
    "node callback": (
        "CallbackFunction",
        """
        class Frames(PyCorv.ImageEventHandler):  # images go to handlers on the SDK's thread
            def OnImageEvent(self, image):
                image.Release()
        class Handler(PyCorv.NodeCallback):
            def CallbackFunction(self, node):
                raise ValueError("bad frame")
        frames = Frames()
        handler = Handler()
        camera.Init()
        camera.ChunkModeActive.SetValue(True)
        camera.ChunkSelector.SetValue(PyCorv.ChunkSelector_FrameID)
        camera.ChunkEnable.SetValue(True)
        PyCorv.RegisterNodeCallback(camera.GetNodeMap().GetNode("ChunkFrameID"), handler)
        camera.RegisterEventHandler(frames)
        camera.BeginAcquisition()
        wait_for_reports(2)
        camera.EndAcquisition()
        camera.UnregisterEventHandler(frames)
        PyCorv.DeregisterNodeCallback(handler)
        camera.ChunkModeActive.SetValue(False)
        camera.DeInit()
        """,
    ),
}

# Whether the SDK also logs the failure ("An event handler failed: ...").
LOGGED = {"image", "device event", "interface event", "system event"}


def run_case(body, expect_log):
    code = PRELUDE + "expect_log = %r\n" % expect_log + textwrap.dedent(body) + EPILOGUE
    env = dict(os.environ, PYTHONPATH=PYTHON_DIR, CORVEX_SIM_CAMERAS="mono:320x240")
    result = subprocess.run(
        [sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120
    )
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.splitlines()[-1])


@pytest.mark.parametrize("case", CASES, ids=CASES.keys())
def test_a_handler_error_on_an_sdk_thread_reaches_the_unraisable_hook(case):
    method, body = CASES[case]
    result = run_case(body, case in LOGGED)
    reports = result["reports"]
    assert reports, result
    for report in reports:
        assert report["type"] == "ValueError"
        assert report["text"] == "bad frame"
        assert report["handler"], "the hook's object is the handler"
        assert report["traceback"]
        assert report["thread"]  # reported on the SDK's thread, where it happened
        assert report["message"].startswith("Exception ignored in '%s' of an object" % method)
        assert "called on a native thread" in report["message"]
    if case in LOGGED:  # what the SDK did before is still done
        assert any(
            "SWIG director method error. In method '%s': ValueError: bad frame" % method in text
            for text in result["log"]
        ), result["log"]


def test_an_error_raised_on_the_callers_thread_is_only_raised(bench):
    import PyCorv

    class Raises(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            raise ValueError("no %s today" % node.GetName())

    reports = []
    previous, sys.unraisablehook = sys.unraisablehook, reports.append
    callback = Raises()
    try:
        PyCorv.RegisterNodeCallback(bench.node("Gain"), callback)
        with pytest.raises(RuntimeError, match="In method 'CallbackFunction': ValueError: no Gain"):
            PyCorv.CIntegerPtr(bench.node("Gain")).SetValue(6)
        PyCorv.DeregisterNodeCallback(callback)
    finally:
        sys.unraisablehook = previous
    assert reports == []
