"""The acquisition loop through Python (GetNextImage, GetNDArray, Release) at
640x480 Mono8 with the frame rate unlimited, and GetNDArray of a 1920x1200
Mono8 image against a plain copy of the same bytes.

    PYTHONPATH=build/python .venv/bin/python bench/bench_acquisition.py
"""

import os
import sys
import time

os.environ["CORVEX_SIM_CAMERAS"] = "mono:1920x1200"
build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
sys.path.insert(0, os.path.join(build, "python"))

import numpy  # noqa: E402
import PyCorv  # noqa: E402


def best_of(function, repeat=7):
    return min(function() for _ in range(repeat))


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.AcquisitionFrameRateEnable.SetValue(False)
    camera.PixelFormat.SetValue(PyCorv.PixelFormat_Mono8)

    # GetNDArray of a full 1920x1200 frame against copying its bytes.
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    raw = numpy.frombuffer(image.GetData().tobytes(), numpy.uint8)

    def time_ndarray(n=200):
        start = time.perf_counter()
        for _ in range(n):
            image.GetNDArray()
        return (time.perf_counter() - start) / n

    def time_copy(n=200):
        start = time.perf_counter()
        for _ in range(n):
            raw.copy()
        return (time.perf_counter() - start) / n

    ndarray, copy = best_of(time_ndarray), best_of(time_copy)
    image.Release()
    camera.EndAcquisition()
    size = raw.nbytes / 1e9
    print("GetNDArray 1920x1200 Mono8  %6.2f GB/s" % (size / ndarray))
    print(
        "memcpy of the same bytes    %6.2f GB/s   GetNDArray = %.2f x memcpy (budget >= 0.8)"
        % (size / copy, copy / ndarray)
    )

    camera.Width.SetValue(640)
    camera.Height.SetValue(480)
    camera.BeginAcquisition()
    for _ in range(200):  # warm up the pool
        camera.GetNextImage(2000).Release()
    frames = 5000
    start = time.perf_counter()
    for _ in range(frames):
        image = camera.GetNextImage(2000)
        image.GetNDArray()
        image.Release()
    rate = frames / (time.perf_counter() - start)
    camera.EndAcquisition()
    print("acquisition loop 640x480 Mono8: %.0f frames/s (budget >= 5000)" % rate)

    camera.DeInit()
    del camera, image
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
