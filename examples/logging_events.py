"""Receive the SDK's log messages at a chosen level. They arrive on a thread
of the SDK, a little after the calls that caused them."""

import time

import PyCorv


class Printer(PyCorv.LoggingEventHandler):
    def __init__(self):
        super().__init__()
        self.messages = 0
        self.initialized = 0  # cameras reported as initialized

    def OnLogEvent(self, event):
        self.messages += 1
        if event.GetLogMessage().endswith(" initialized"):
            self.initialized += 1
        if self.messages <= 5:
            print("[%s] %s" % (event.GetPriorityName(), event.GetLogMessage()))


def main():
    system = PyCorv.System.GetInstance()
    handler = Printer()
    system.SetLoggingEventPriorityLevel(PyCorv.LOG_LEVEL_DEBUG)
    system.RegisterLoggingEventHandler(handler)
    cameras = system.GetCameras()
    if cameras.GetSize() == 0:
        print("no camera found")
    for camera in cameras:
        camera.Init()
        camera.DeInit()
        del camera  # a camera must not be referenced when the system is released
    # Unregistering drops what has not been delivered yet: wait for the news
    # of each Init first.
    deadline = time.monotonic() + 5.0
    while handler.initialized < cameras.GetSize() and time.monotonic() < deadline:
        time.sleep(0.01)
    cameras.Clear()
    system.UnregisterLoggingEventHandler(handler)
    print("%d log message(s) at level DEBUG and above" % handler.messages)
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
