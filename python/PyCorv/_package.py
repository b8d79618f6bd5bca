"""The hand-written part of the PyCorv package, imported last by the generated
__init__: its version, and the camera classes' feature members with errors a
user can act on."""

import importlib.util

from . import Camera, _additions, _SWIG_CamPtr
from ._version import __version__

__all__ = ["__version__"]  # what the generated __init__ takes from here

for _camera_class in (Camera, _SWIG_CamPtr):
    _additions.check_features(_camera_class)

# SDK log messages into Python's logging, where the package has it.
if importlib.util.find_spec(__package__ + "._sdk_logging") is not None:
    from ._sdk_logging import route_logging_to_python  # noqa: F401

    __all__ += ["route_logging_to_python"]
