"""Demosaic one colour frame with each colour processing algorithm and print
how long each conversion to RGB8 takes.

CORVEX_SIM_CAMERAS chooses the simulated cameras; a colour one is needed.
"""

import time

import PyCorv

ALGORITHMS = [
    "NO_COLOR_PROCESSING",
    "NEAREST_NEIGHBOR",
    "NEAREST_NEIGHBOR_AVG",
    "BILINEAR",
    "EDGE_SENSING",
    "HQ_LINEAR",
    "IPP",
    "DIRECTIONAL_FILTER",
    "RIGOROUS",
    "WEIGHTED_DIRECTIONAL_FILTER",
]


def colour_frame(cameras):
    for camera in cameras:
        camera.Init()
        try:
            if camera.PixelFormat.GetEntry(PyCorv.PixelFormat_BayerRG8) is None:
                continue
            camera.PixelFormat.SetValue(PyCorv.PixelFormat_BayerRG8)
            camera.BeginAcquisition()
            try:
                image = camera.GetNextImage(2000)
                frame = PyCorv.Image.Create(image)
                image.Release()
                return frame
            finally:
                camera.EndAcquisition()
        finally:
            camera.DeInit()
    return None


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    try:
        frame = colour_frame(cameras)
        if frame is None:
            print("no colour camera found")
            return
        print(
            "frame: %d x %d %s" % (frame.GetWidth(), frame.GetHeight(), frame.GetPixelFormatName())
        )
        for name in ALGORITHMS:
            start = time.perf_counter()
            try:
                frame.Convert(PyCorv.PixelFormat_RGB8, getattr(PyCorv, name))
            except PyCorv.CorvexException as error:
                print("%-28s not available: %s" % (name, error.message))
                continue
            print("%-28s %7.2f ms" % (name, (time.perf_counter() - start) * 1000))
    finally:
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
