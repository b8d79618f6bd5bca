"""The hand-written part of the PyCorv package, imported last by the generated
__init__: its version, and the camera classes' feature members with errors a
user can act on."""

import sys

from . import Camera, _additions, _SWIG_CamPtr
from ._version import __version__

__all__ = ["__version__"]  # what the generated __init__ takes from here

sys.modules[__package__].__doc__ += """

Start with:

    with PyCorv.System.GetInstance() as system:      # released at the end
        cameras = system.GetCameras()
        with cameras[0] as camera:                   # Init() ... DeInit()
            camera.ExposureTime.value = 5000.0       # microseconds
            for image in camera.frames(10, timeout=1000):   # ms; each image released
                print(image, image.GetNDArray().mean())

help(PyCorv.CameraPtr), help(PyCorv.ImagePtr) and help(PyCorv.SystemPtr) list
the main members; SDK errors raise PyCorv.CorvexException (errorcode, message).
"""

for _camera_class in (Camera, _SWIG_CamPtr):
    _additions.check_features(_camera_class)

# SDK log messages into Python's logging.
from ._sdk_logging import route_logging_to_python  # noqa: E402

__all__ += ["route_logging_to_python"]
