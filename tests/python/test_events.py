"""Event handlers written in Python: what each callback receives, on which
objects, and the handlers' own members."""

import threading
import time

import _PyCorv
import PyCorv as _module
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)

HANDLERS = [
    "DeviceArrivalEventHandler",
    "DeviceRemovalEventHandler",
    "InterfaceEventHandler",
    "InterfaceArrivalEventHandler",
    "InterfaceRemovalEventHandler",
    "SystemEventHandler",
    "DeviceEventHandler",
    "ImageEventHandler",
    "ImageListEventHandler",
    "LoggingEventHandler",
]


@pytest.mark.parametrize("name", HANDLERS)
def test_only_subclasses_can_be_created(PyCorv, name):
    with pytest.raises(RuntimeError, match="^accessing abstract class or protected constructor$"):
        getattr(PyCorv, name)()
    subclass = type("Sub" + name, (getattr(PyCorv, name),), {})
    handler = subclass()
    assert isinstance(handler, PyCorv.EventHandler) and handler.thisown
    handler.SetEventType(PyCorv.CORVEX_EVENT_NEW_BUFFER_LIST)
    assert handler.GetEventType() == PyCorv.CORVEX_EVENT_NEW_BUFFER_LIST
    assert handler.GetEventPayloadDataSize() == 0 and handler.GetEventPayloadData().shape == (0,)


@pytest.mark.parametrize(
    "wrapper, args, qualified",
    [
        (
            "DeviceArrivalEventHandler_OnDeviceArrival",
            (1,),
            "Corvex::DeviceArrivalEventHandler::OnDeviceArrival",
        ),
        (
            "SystemEventHandler_OnInterfaceRemoval",
            ("x",),
            "Corvex::SystemEventHandler::OnInterfaceRemoval",
        ),
        (
            "DeviceEventHandler_OnDeviceEvent",
            (_module.gcstring("x"),),
            "Corvex::DeviceEventHandler::OnDeviceEvent",
        ),
        ("LoggingEventHandler_OnLogEvent", (None,), None),
    ],
)
def test_upcalls_of_pure_callbacks(PyCorv, wrapper, args, qualified):
    cls = getattr(PyCorv, wrapper.split("_")[0])
    handler = type("Sub", (cls,), {})()
    if qualified is None:  # a null smart pointer argument is refused before the call
        with pytest.raises(ValueError, match=r"argument 2 of type 'Corvex::LoggingEventDataPtr'"):
            getattr(_PyCorv, wrapper)(handler, *args)
        return
    with pytest.raises(Exception, match="SWIG director pure virtual method called " + qualified):
        getattr(_PyCorv, wrapper)(handler, *args)


def test_device_event_data_records(PyCorv):
    inference = PyCorv.DeviceEventInferenceData()
    assert (inference.frameID, inference.confidence, inference.result) == (0, 0.0, 0)
    inference.confidence, inference.result, inference.frameID = 0.5, 7, 2**64 - 1
    assert (inference.frameID, inference.confidence, inference.result) == (2**64 - 1, 0.5, 7)
    with pytest.raises(
        TypeError, match=r"DeviceEventInferenceData_confidence_set', argument 2 of type 'float'"
    ):
        inference.confidence = "high"
    exposure = PyCorv.DeviceEventExposureEndData()
    exposure.frameID = 12
    assert exposure.frameID == 12


def test_image_events_keep_their_images(PyCorv, mono):
    class Keeper(PyCorv.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.images, self.threads = [], set()
            self.done = threading.Event()

        def OnImageEvent(self, image):
            self.threads.add(threading.get_ident())
            if len(self.images) < 3:
                self.images.append(image)  # kept: its buffer stays with us
            else:
                image.Release()
                self.done.set()

    keeper = Keeper()
    with pytest.raises(RuntimeError, match="^accessing protected member OnImageEvent$"):
        _PyCorv.ImageEventHandler_OnImageEvent(keeper, PyCorv.ImagePtr())
    mono.RegisterEventHandler(keeper)
    mono.BeginAcquisition()
    try:
        assert keeper.done.wait(10)
    finally:
        mono.EndAcquisition()
        mono.UnregisterEventHandler(keeper)
    assert threading.get_ident() not in keeper.threads
    frames = [image.GetFrameID() for image in keeper.images]
    assert frames == sorted(frames) and len(set(frames)) == 3
    assert all(image.GetNDArray().shape == (480, 640) for image in keeper.images)
    for image in keeper.images:
        image.Release()


def test_image_list_events(PyCorv, mono):
    class Lists(PyCorv.ImageListEventHandler):
        def __init__(self):
            super().__init__()
            self.sizes = []
            self.done = threading.Event()

        def OnImageListEvent(self, imageList):
            self.sizes.append(len(imageList))
            imageList.Release()
            if len(self.sizes) >= 3:
                self.done.set()

    lists = Lists()
    with pytest.raises(RuntimeError, match="^accessing protected member OnImageListEvent$"):
        _PyCorv.ImageListEventHandler_OnImageListEvent(lists, PyCorv.ImageList())
    mono.RegisterEventHandler(lists)
    mono.BeginAcquisition()
    try:
        assert lists.done.wait(10)
    finally:
        mono.EndAcquisition()
        mono.UnregisterEventHandler(lists)
    assert set(lists.sizes) == {1}


def test_device_events_with_their_payload(PyCorv, mono):
    class ExposureEnd(PyCorv.DeviceEventHandler):
        def __init__(self):
            super().__init__()
            self.seen = []
            self.done = threading.Event()

        def OnDeviceEvent(self, eventName):
            payload = self.GetEventPayloadData()
            payload[0] ^= 0xFF  # writeable: the array owns a copy
            self.seen.append(
                (
                    str(eventName),
                    self.GetDeviceEventName(),
                    self.GetDeviceEventId(),
                    self.GetEventType(),
                    payload.shape,
                    payload.flags.writeable,
                    self.GetEventPayloadDataSize(),
                )
            )
            self.done.set()

    handler = ExposureEnd()
    mono.EventSelector.SetValue(PyCorv.EventSelector_ExposureEnd)
    mono.EventNotification.SetValue(PyCorv.EventNotification_On)
    mono.RegisterEventHandler(handler, "EventExposureEnd")
    mono.BeginAcquisition()
    try:
        mono.GetNextImage(2000).Release()
        assert handler.done.wait(10)
    finally:
        mono.EndAcquisition()
        mono.UnregisterEventHandler(handler)
        mono.EventNotification.SetValue(PyCorv.EventNotification_Off)
    name, sdk_name, event_id, event_type, shape, writeable, size = handler.seen[0]
    assert name == sdk_name == "EventExposureEnd" and event_id != 0
    assert (
        event_type == PyCorv.CORVEX_EVENT_DEVICE and writeable and shape == (size,) and size >= 16
    )


def test_callback_errors_stay_out_of_python_threads(PyCorv, mono):
    class Failing(PyCorv.ImageEventHandler):
        calls = 0

        def OnImageEvent(self, image):
            Failing.calls += 1
            image.Release()
            raise ValueError("from the callback")

    failing = Failing()
    mono.RegisterEventHandler(failing)
    mono.BeginAcquisition()
    try:
        deadline = time.monotonic() + 10
        while Failing.calls < 3 and time.monotonic() < deadline:
            time.sleep(0.01)
    finally:
        mono.EndAcquisition()
        mono.UnregisterEventHandler(failing)
    assert Failing.calls >= 3
    assert mono.GetNumImagesInUse() == 0


def test_logging_events(PyCorv, system, mono):
    class Log(PyCorv.LoggingEventHandler):
        def __init__(self):
            super().__init__()
            self.records = []
            self.started = threading.Event()

        def OnLogEvent(self, eventPtr):
            self.records.append(eventPtr)  # kept beyond the callback
            if "Acquisition started" in eventPtr.GetLogMessage():
                self.started.set()

    log = Log()
    level = system.GetLoggingEventPriorityLevel()
    system.SetLoggingEventPriorityLevel(PyCorv.LOG_LEVEL_INFO)
    system.RegisterLoggingEventHandler(log)
    try:
        mono.BeginAcquisition()
        mono.EndAcquisition()
        assert log.started.wait(10)  # log messages are delivered on the SDK's event thread
    finally:
        system.UnregisterLoggingEventHandler(log)
        system.SetLoggingEventPriorityLevel(level)
    record = next(r for r in log.records if "Acquisition started" in r.GetLogMessage())
    assert isinstance(record, PyCorv.LoggingEventDataPtr) and record.IsValid()
    texts = [
        record.GetCategoryName(),
        record.GetPriorityName(),
        record.GetTimestamp(),
        record.GetThreadName(),
        record.GetLogMessage(),
    ]
    assert all(isinstance(text, str) for text in texts)
    assert (
        record.GetPriority() == PyCorv.LOG_LEVEL_INFO
        and "Acquisition started" in record.GetLogMessage()
    )
    assert _PyCorv.LoggingEventData_GetLogMessage(record.__deref__()) == record.GetLogMessage()


def test_device_arrival_and_removal_on_an_interface(PyCorv, fresh_python):
    # Plugging a device changes the camera set, so it runs in its own interpreter.
    result = fresh_python("""
import threading
import PyCorv

class Devices(PyCorv.InterfaceEventHandler):
    def __init__(self):
        super().__init__()
        self.arrived, self.removed = [], []
        self.changed = threading.Event()
    def OnDeviceArrival(self, serialNumber):
        self.arrived.append(serialNumber)
        self.changed.set()
    def OnDeviceRemoval(self, serialNumber):
        self.removed.append(serialNumber)
        self.changed.set()

system = PyCorv.System.GetInstance()
interfaces = system.GetInterfaces()
interface = interfaces[0]
handler = Devices()
interface.RegisterEventHandler(handler)
nodes = interface.GetTLNodeMap()
PyCorv.CStringPtr(nodes.GetNode("SimulatedDeviceSpec")).SetValue("mono:64x48")
PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceAdd")).Execute()
assert handler.changed.wait(10)
handler.changed.clear()
cameras = system.GetCameras()
assert len(cameras) == 3
serial = int(cameras[2].TLDevice.DeviceSerialNumber.GetValue())
cameras.Clear()
PyCorv.CIntegerPtr(nodes.GetNode("SimulatedDeviceSelector")).SetValue(2)
PyCorv.CCommandPtr(nodes.GetNode("SimulatedDeviceRemove")).Execute()
assert handler.changed.wait(10)
interface.UnregisterEventHandler(handler)
assert handler.arrived == [serial] and handler.removed == [serial], (handler.arrived, handler.removed, serial)
del interface, nodes
interfaces.Clear()
system.ReleaseInstance()
print("ok")
""")
    assert result.returncode == 0 and result.stdout.strip() == "ok", result.stderr
