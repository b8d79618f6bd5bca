"""Save one camera frame in every file format the SDK writes and load each
file back, printing the file's size, what the loaded image holds and how far
its pixels are from the frame's on average (0: the format kept them exactly).

A colour frame is demosaiced to RGB8 first, so that every colour format can
take it; PGM, a grey format, gets the frame's Mono8 version. A RAW file holds
only pixels, so it is read back as bytes and made an image with the frame's
geometry. CORVEX_SIM_CAMERAS chooses the simulated cameras.
"""

import os
import sys
import tempfile

import numpy
import PyCorv

# file name, option record (None: the format follows from the extension), grey or not
TARGETS = [
    ("frame.png", PyCorv.PNGOption, False),
    ("frame.ppm", PyCorv.PPMOption, False),
    ("frame.pgm", PyCorv.PGMOption, True),
    ("frame.tif", PyCorv.TIFFOption, False),
    ("frame.jpg", PyCorv.JPEGOption, False),
    ("frame.jp2", PyCorv.JPG2Option, False),
    ("frame.j2k", None, False),  # a bare JPEG 2000 codestream
    ("frame.bmp", PyCorv.BMPOption, False),
    ("frame.cvxi", PyCorv.SIOption, False),
    ("frame.raw", None, False),
]


def grab_frame(camera):
    colour = camera.PixelFormat.GetEntry(PyCorv.PixelFormat_BayerRG8) is not None
    camera.PixelFormat.SetValue(PyCorv.PixelFormat_BayerRG8 if colour else PyCorv.PixelFormat_Mono8)
    camera.BeginAcquisition()
    try:
        image = camera.GetNextImage(2000)
        # A copy outlives the stream buffer, which goes back at once.
        frame = image.Convert(PyCorv.PixelFormat_RGB8) if colour else PyCorv.Image.Create(image)
        image.Release()
        return frame
    finally:
        camera.EndAcquisition()


def load(path, like):
    """The file as an image; a RAW file through its bytes and the geometry of `like`."""
    if not path.endswith(".raw"):
        return PyCorv.Image.Load(path)
    data = numpy.fromfile(path, dtype=numpy.uint8)
    return PyCorv.Image.Create(like.GetWidth(), like.GetHeight(), 0, 0, like.GetPixelFormat(), data)


def mean_difference(loaded, saved):
    """The mean absolute pixel difference once the loaded image is in the saved one's format."""
    if loaded.GetPixelFormat() != saved.GetPixelFormat():
        loaded = loaded.Convert(saved.GetPixelFormat())
    difference = loaded.GetNDArray().astype(int) - saved.GetNDArray()
    return numpy.abs(difference).mean()


def main(directory):
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    try:
        if not len(cameras):
            print("no camera found")
            return
        camera = cameras.GetByIndex(len(cameras) - 1)
        camera.Init()
        try:
            frame = grab_frame(camera)
        finally:
            camera.DeInit()
            del camera
        grey = frame.Convert(PyCorv.PixelFormat_Mono8)
        print(
            "frame: %d x %d %s" % (frame.GetWidth(), frame.GetHeight(), frame.GetPixelFormatName())
        )
        for name, record, is_grey in TARGETS:
            path = os.path.join(directory, name)
            saved = grey if is_grey else frame
            try:
                if record is None:
                    saved.Save(path)
                else:
                    saved.Save(path, record())
            except PyCorv.CorvexException as error:
                print("%-11s not written: %s" % (name, error.message))
                continue
            try:
                loaded = load(path, saved)
            except PyCorv.CorvexException as error:
                print("%-11s not loaded: %s" % (name, error.message))
                continue
            print(
                "%-11s %8d bytes, loaded %d x %d %s, mean difference %.2f"
                % (
                    name,
                    os.path.getsize(path),
                    loaded.GetWidth(),
                    loaded.GetHeight(),
                    loaded.GetPixelFormatName(),
                    mean_difference(loaded, saved),
                )
            )
    finally:
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    if len(sys.argv) > 1:
        main(sys.argv[1])
    else:
        with tempfile.TemporaryDirectory() as directory:
            main(directory)
