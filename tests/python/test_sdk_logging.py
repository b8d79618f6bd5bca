"""route_logging_to_python: the SDK's log events as records of the "PyCorv"
logger, with levels mapped both ways, and a handle that undoes it all."""

import importlib
import logging
import time

import pytest
from camera_support import PyCorv, system  # noqa: F401  (fixtures)


@pytest.fixture(scope="module")
def sdk_logging(PyCorv):
    module = importlib.import_module("PyCorv._sdk_logging")
    assert PyCorv.route_logging_to_python is module.route_logging_to_python
    return module


class Collect(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.records = []

    def emit(self, record):
        self.records.append(record)

    def wait_for(self, predicate, seconds=5.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = [r for r in self.records if predicate(r)]
            if found:
                return found
            time.sleep(0.01)
        return []


@pytest.fixture
def collected():
    logger = logging.getLogger("PyCorv")
    handler = Collect()
    logger.addHandler(handler)
    yield handler
    logger.removeHandler(handler)


def init_camera_once(system):
    cameras = system.GetCameras()
    camera = cameras[0]
    serial = camera.TLDevice.DeviceSerialNumber.GetValue()
    camera.Init()
    camera.DeInit()
    del camera
    cameras.Clear()
    return "Camera VCAM-%s initialized" % serial


@pytest.mark.parametrize(
    "sdk, python",
    [
        ("LOG_LEVEL_FATAL", logging.CRITICAL),
        ("LOG_LEVEL_ALERT", logging.CRITICAL),
        ("LOG_LEVEL_CRIT", logging.CRITICAL),
        ("LOG_LEVEL_ERROR", logging.ERROR),
        ("LOG_LEVEL_WARN", logging.WARNING),
        ("LOG_LEVEL_NOTICE", logging.INFO),
        ("LOG_LEVEL_INFO", logging.INFO),
        ("LOG_LEVEL_DEBUG", logging.DEBUG),
        ("LOG_LEVEL_NOTSET", logging.DEBUG),
    ],
)
def test_sdk_priorities_map_to_logging_levels(sdk_logging, PyCorv, sdk, python):
    assert sdk_logging.python_level(getattr(PyCorv, sdk)) == python


@pytest.mark.parametrize(
    "level, sdk",
    [
        (logging.DEBUG, "LOG_LEVEL_DEBUG"),
        (logging.INFO, "LOG_LEVEL_INFO"),
        ("warning", "LOG_LEVEL_WARN"),
        (logging.ERROR, "LOG_LEVEL_ERROR"),
        ("CRITICAL", "LOG_LEVEL_CRIT"),
        (5, "LOG_LEVEL_DEBUG"),
    ],
)
def test_logging_levels_set_the_sdk_threshold(sdk_logging, PyCorv, level, sdk):
    assert sdk_logging.sdk_priority(level) == getattr(PyCorv, sdk)
    # whatever passes the threshold maps back to at least the level asked for
    assert sdk_logging.python_level(getattr(PyCorv, sdk)) >= logging._checkLevel(
        level.upper() if isinstance(level, str) else level
    )


@pytest.mark.parametrize(
    "level, error", [("LOUD", ValueError), (2.5, TypeError), (True, TypeError)]
)
def test_a_bad_level_is_refused_before_anything_changes(sdk_logging, system, level, error):
    before = system.GetLoggingEventPriorityLevel()
    with pytest.raises(error):
        sdk_logging.route_logging_to_python(level, system=system)
    assert system.GetLoggingEventPriorityLevel() == before


def test_sdk_events_become_records_of_the_pycorv_logger(sdk_logging, system, PyCorv, collected):
    before = system.GetLoggingEventPriorityLevel()
    route = sdk_logging.route_logging_to_python(logging.DEBUG, system=system)
    try:
        assert route.active
        assert system.GetLoggingEventPriorityLevel() == PyCorv.LOG_LEVEL_DEBUG
        message = init_camera_once(system)
        records = collected.wait_for(lambda r: r.getMessage() == message)
        assert records, [r.getMessage() for r in collected.records]
        record = records[0]
        assert record.name == "PyCorv"
        assert record.levelno == logging.INFO
        assert record.sdk_priority == PyCorv.LOG_LEVEL_INFO
        assert record.sdk_priority_name == "INFO"
        assert isinstance(record.sdk_category, str) and isinstance(record.sdk_thread, str)
        assert record.sdk_timestamp
    finally:
        route.close()
    assert not route.active
    assert system.GetLoggingEventPriorityLevel() == before
    assert logging.getLogger("PyCorv").level == logging.NOTSET  # given back as found

    # Undone: the next Init is not routed; closing twice is harmless.
    collected.records.clear()
    init_camera_once(system)
    time.sleep(0.2)
    assert collected.records == []
    route.close()


def test_a_threshold_above_info_keeps_info_out(sdk_logging, system, collected):
    with sdk_logging.route_logging_to_python("WARNING", system=system) as route:
        assert route.active
        message = init_camera_once(system)
        time.sleep(0.2)
    assert not route.active
    assert [r for r in collected.records if r.getMessage() == message] == []
