"""Grab ten frames from the first camera and print each with its mean intensity."""

import PyCorv

with PyCorv.System.GetInstance() as system:  # the system is released at the end
    cameras = system.GetCameras()
    with cameras[0] as camera:  # Init() now, DeInit() at the end
        camera.ExposureTime.value = 5000.0  # microseconds
        for image in camera.frames(10, timeout=1000):  # each image is released in turn
            pixels = image.GetNDArray()  # a NumPy array, height x width
            print(image, "mean %.1f" % pixels.mean())
