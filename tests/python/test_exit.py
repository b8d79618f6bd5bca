"""A program that ends without cleaning up exits quietly: threads still inside a
wrapper call, or inside a handler the SDK is calling, are ended by the
interpreter without aborting the process."""

import os
import subprocess
import sys
import textwrap

import pytest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
BUILD_PYTHON = os.path.join(
    os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build")), "python"
)

PROLOGUE = """
import os, threading, time
os.environ["CORVEX_SIM_CAMERAS"] = "mono:64x48"
import PyCorv
system = PyCorv.System.GetInstance()
camera = system.GetCameras()[0]
camera.Init()
"""

# Each program leaves work running and falls off its end.
PROGRAMS = {
    "daemon threads grabbing": """
        camera.BeginAcquisition()
        def grab():
            while True:
                camera.GetNextImage(1000).Release()
        for _ in range(2):
            threading.Thread(target=grab, daemon=True).start()
    """,
    "daemon threads reading a node": """
        def read():
            while True:
                camera.Width.GetValue()
        for _ in range(2):
            threading.Thread(target=read, daemon=True).start()
    """,
    "image handler running": """
        class Slow(PyCorv.ImageEventHandler):
            def OnImageEvent(self, image):
                time.sleep(0.05)
                image.Release()
        handler = Slow()
        camera.RegisterEventHandler(handler)
        camera.BeginAcquisition()
    """,
    "device event handler running": """
        class Slow(PyCorv.DeviceEventHandler):
            def OnDeviceEvent(self, eventName):
                time.sleep(0.05)
        handler = Slow()
        camera.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
        camera.EventNotification.SetValue(PyCorv.EventNotification_On)
        camera.RegisterEventHandler(handler, "EventExposureEnd")
        camera.BeginAcquisition()
    """,
}


# At exit the interpreter ends these threads by unwinding their stacks. The
# AddressSanitizer runtime of GCC 12 then checks its own sigaltstack query
# against the stale frames being unwound and reports a stack-buffer-overflow
# inside itself (__asan_handle_no_return -> sigaltstack), with no access of ours.
UNDER_ADDRESS_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.skipif(UNDER_ADDRESS_SANITIZER, reason="the sanitizer misreads forced unwinds at exit")
@pytest.mark.parametrize("name", sorted(PROGRAMS))
def test_exit_without_cleanup_is_quiet(name, tmp_path):
    script = tmp_path / "program.py"
    body = textwrap.dedent(PROGRAMS[name])
    script.write_text(PROLOGUE + body + "\ntime.sleep(0.2)\nprint('done')\n")
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON)
    for _ in range(3):  # the race with the exiting interpreter is not always the same
        result = subprocess.run(
            [sys.executable, str(script)], env=env, capture_output=True, text=True, timeout=60
        )
        assert result.returncode == 0, result.stderr
        assert result.stdout.strip() == "done"
        assert "terminate" not in result.stderr and "Fatal" not in result.stderr
