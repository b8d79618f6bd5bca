"""Receive the SDK's log messages at a chosen level."""

import PyCorv


class Printer(PyCorv.LoggingEventHandler):
    def __init__(self):
        super().__init__()
        self.messages = 0

    def OnLogEvent(self, event):
        self.messages += 1
        if self.messages <= 5:
            print("[%s] %s" % (event.GetPriorityName(), event.GetLogMessage()))


def main():
    system = PyCorv.System.GetInstance()
    handler = Printer()
    system.SetLoggingEventPriorityLevel(PyCorv.LOG_LEVEL_DEBUG)
    system.RegisterLoggingEventHandler(handler)
    cameras = system.GetCameras()
    for camera in cameras:
        camera.Init()
        camera.DeInit()
    del camera
    cameras.Clear()
    system.UnregisterLoggingEventHandler(handler)
    print("%d log message(s) at level DEBUG and above" % handler.messages)
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
