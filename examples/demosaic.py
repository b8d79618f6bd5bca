"""Demosaic a colour frame with each colour processing algorithm and print how
long each conversion to RGB8 takes and how close it comes to the truth.

The colour camera delivers its scene as RGB8 as well as a Bayer mosaic. Its
RGB8 frame is the truth: the example keeps, at each pixel, the one colour that
a BayerRG filter passes there, demosaics that mosaic back with every algorithm
and reports the peak signal-to-noise ratio against the truth (higher is
closer; a border of 8 pixels is left out).

CORVEX_SIM_CAMERAS chooses the simulated cameras; a colour one is needed.
"""

import time

import numpy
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

BORDER = 8


def rgb_frame(cameras):
    """An RGB8 frame of the first camera that delivers one, as an array."""
    for camera in cameras:
        camera.Init()
        try:
            if camera.PixelFormat.GetEntry(PyCorv.PixelFormat_RGB8) is None:
                continue
            camera.PixelFormat.SetValue(PyCorv.PixelFormat_RGB8)
            camera.BeginAcquisition()
            try:
                image = camera.GetNextImage(2000)
                truth = image.GetNDArray()  # a copy: the buffer can go back at once
                image.Release()
                return truth
            finally:
                camera.EndAcquisition()
                camera.PixelFormat.SetValue(PyCorv.PixelFormat_BayerRG8)
        finally:
            camera.DeInit()
    return None


def bayer_rg_mosaic(rgb):
    """What a sensor behind a BayerRG filter records of an RGB image."""
    mosaic = numpy.empty(rgb.shape[:2], dtype=rgb.dtype)
    mosaic[0::2, 0::2] = rgb[0::2, 0::2, 0]  # red
    mosaic[0::2, 1::2] = rgb[0::2, 1::2, 1]  # green on red rows
    mosaic[1::2, 0::2] = rgb[1::2, 0::2, 1]  # green on blue rows
    mosaic[1::2, 1::2] = rgb[1::2, 1::2, 2]  # blue
    return mosaic


def psnr(result, truth):
    inner = (slice(BORDER, -BORDER), slice(BORDER, -BORDER))
    error = result[inner].astype(numpy.float64) - truth[inner]
    return 10 * numpy.log10(255.0**2 / numpy.mean(error**2))


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    try:
        truth = rgb_frame(cameras)
        if truth is None:
            print("no colour camera found (none delivers RGB8)")
            return
        height, width = truth.shape[:2]
        mosaic = bayer_rg_mosaic(truth)
        frame = PyCorv.Image.Create(width, height, 0, 0, PyCorv.PixelFormat_BayerRG8, mosaic)
        print("frame: %d x %d %s" % (width, height, frame.GetPixelFormatName()))
        for name in ALGORITHMS:
            start = time.perf_counter()
            try:
                result = frame.Convert(PyCorv.PixelFormat_RGB8, getattr(PyCorv, name))
            except PyCorv.CorvexException as error:
                print("%-28s not available: %s" % (name, error.message))
                continue
            elapsed = time.perf_counter() - start
            print(
                "%-28s %7.2f ms %6.2f dB" % (name, elapsed * 1000, psnr(result.GetNDArray(), truth))
            )
    finally:
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
