"""Routes the camera SDK's log events to Python's `logging` module.

    route = route_logging_to_python(logging.INFO)
    ...                      # SDK messages arrive on the "PyCorv" logger
    route.close()            # or: with route_logging_to_python(): ...

The SDK delivers log events on a thread of its own; each becomes a record of
the logger "PyCorv" with the SDK's priority mapped to a `logging` level and the
SDK's details in the record's attributes `sdk_category`, `sdk_priority`,
`sdk_priority_name`, `sdk_thread` and `sdk_timestamp`.
"""

import logging
import threading

LOGGER_NAME = "PyCorv"

# SDK priorities: lower is more severe (FATAL 0 ... DEBUG 700, NOTSET 800).
_SDK_TO_PYTHON = (
    (200, logging.CRITICAL),  # FATAL, ALERT, CRIT
    (300, logging.ERROR),
    (400, logging.WARNING),
    (600, logging.INFO),  # NOTICE, INFO
)


def python_level(sdk_priority):
    """The `logging` level of an SDK priority (LOG_LEVEL_* value)."""
    for most, level in _SDK_TO_PYTHON:
        if sdk_priority <= most:
            return level
    return logging.DEBUG


def _level_number(level):
    if isinstance(level, str):
        named = logging.getLevelName(level.upper())
        if not isinstance(named, int):
            raise ValueError("unknown logging level %r" % level)
        return named
    if isinstance(level, bool) or not isinstance(level, int):
        raise TypeError("level must be a logging level (an int or a name), not %r" % (level,))
    return level


def sdk_priority(level):
    """The SDK priority threshold that lets records of `level` and above through."""
    import PyCorv

    level = _level_number(level)
    if level >= logging.CRITICAL:
        return PyCorv.LOG_LEVEL_CRIT
    if level >= logging.ERROR:
        return PyCorv.LOG_LEVEL_ERROR
    if level >= logging.WARNING:
        return PyCorv.LOG_LEVEL_WARN
    if level >= logging.INFO:
        return PyCorv.LOG_LEVEL_INFO
    return PyCorv.LOG_LEVEL_DEBUG


def _handler_class():
    import PyCorv

    class _ToLogging(PyCorv.LoggingEventHandler):
        def __init__(self, logger):
            super().__init__()
            self.logger = logger

        def OnLogEvent(self, event):
            priority = event.GetPriority()
            level = python_level(priority)
            if not self.logger.isEnabledFor(level):
                return
            self.logger.log(
                level,
                "%s",
                event.GetLogMessage(),
                extra={
                    "sdk_category": event.GetCategoryName(),
                    "sdk_priority": priority,
                    "sdk_priority_name": event.GetPriorityName(),
                    "sdk_thread": event.GetThreadName(),
                    "sdk_timestamp": event.GetTimestamp(),
                },
            )

    return _ToLogging


class LoggingRoute:
    """What route_logging_to_python set up; close() undoes it (once)."""

    def __init__(self, system, handler, previous_priority, logger_level_set):
        self._system = system
        self._handler = handler  # the SDK holds only a reference: keep it alive
        self._previous_priority = previous_priority
        self._logger_level_set = logger_level_set
        self._lock = threading.Lock()

    @property
    def active(self):
        return self._handler is not None

    @property
    def logger(self):
        return logging.getLogger(LOGGER_NAME)

    def close(self):
        """Stops the routing and gives the system back its previous threshold."""
        with self._lock:
            handler, self._handler = self._handler, None
        if handler is None:
            return
        self._system.UnregisterLoggingEventHandler(handler)
        self._system.SetLoggingEventPriorityLevel(self._previous_priority)
        self._system = None
        if self._logger_level_set:
            self.logger.setLevel(logging.NOTSET)

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __repr__(self):
        return "<LoggingRoute to %r, %s>" % (LOGGER_NAME, "active" if self.active else "closed")


def route_logging_to_python(level=logging.INFO, system=None):
    """Sends the SDK's log events of `level` and above to the logger "PyCorv".

    `level` is a `logging` level (number or name); the SDK's threshold is set
    to match, so less severe events are not even made, and so is the logger's
    own level when it has none. `system` defaults to System.GetInstance().
    Returns a LoggingRoute whose close() (or the end of a `with` block)
    unregisters the handler and restores both thresholds.
    """
    threshold = sdk_priority(level)
    if system is None:
        import PyCorv

        system = PyCorv.System.GetInstance()
    logger = logging.getLogger(LOGGER_NAME)
    handler = _handler_class()(logger)
    previous = system.GetLoggingEventPriorityLevel()
    system.RegisterLoggingEventHandler(handler)
    system.SetLoggingEventPriorityLevel(threshold)
    logger_level_set = logger.level == logging.NOTSET
    if logger_level_set:
        logger.setLevel(_level_number(level))
    return LoggingRoute(system, handler, previous, logger_level_set)
