"""Update a camera's firmware and show the progress as a bar.

The update library reports through native hooks; ctypes turns Python
functions into such hooks, and the module takes their addresses as integers.
The update itself runs in the calling thread with the interpreter lock
released, so the hooks run there too, taking the lock for each call.

    python update_firmware.py [SERIAL] [FIRMWARE_FILE]

Without arguments it makes a firmware file for the simulated cameras (with
tools/make_firmware.py) and installs it on the first camera.
"""

import ctypes
import os
import sys
import tempfile

import PyCorv

PROGRESS = ctypes.CFUNCTYPE(
    ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int
)
MESSAGE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)


@PROGRESS
def show_progress(stage, percent, step, total):
    bar = "#" * (percent // 5)
    sys.stdout.write("\r[%d/%d] %-18s |%-20s| %3d%%" % (step, total, stage.decode(), bar, percent))
    if percent == 100:
        sys.stdout.write("\n")
    sys.stdout.flush()
    return 0  # anything else cancels the update


@MESSAGE
def show_message(text):
    print(text.decode(errors="replace"))
    return 0


def first_camera():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    if len(cameras) == 0:
        sys.exit("no camera found")
    serial = cameras[0].TLDevice.DeviceSerialNumber.GetValue()
    cameras.Clear()
    return serial


def make_demo_firmware(directory):
    """A firmware file one major version ahead of what the simulated camera runs."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
    import make_firmware

    path = os.path.join(directory, "demo.cvxfw")
    payload = make_firmware.pattern_payload(256 * 1024)
    with open(path, "wb") as file:
        file.write(make_firmware.build_firmware("3.0.0.0", payload))
    return path


def main():
    # The hooks must stay alive while the library may call them: module-level objects do.
    PyCorv.CorvUpdate_SetProgCallback(ctypes.cast(show_progress, ctypes.c_void_p).value)
    PyCorv.CorvUpdate_SetMsgCallback(ctypes.cast(show_message, ctypes.c_void_p).value)
    with tempfile.TemporaryDirectory() as directory:
        serial = sys.argv[1] if len(sys.argv) > 1 else first_camera()
        path = sys.argv[2] if len(sys.argv) > 2 else make_demo_firmware(directory)
        # Each argument is one list item: paths with blanks or shell characters need no quoting.
        result = PyCorv.UpdateFirmwareConsole(
            ["update_firmware", "--serial", serial, "--file", path, "--force"]
        )
    PyCorv.CorvUpdate_SetProgCallback(0)
    PyCorv.CorvUpdate_SetMsgCallback(0)
    if result != 0:
        sys.exit("update failed (%d): %s" % (result, PyCorv.GetErrorMessage()))
    print("camera %s updated" % serial)


if __name__ == "__main__":
    main()
