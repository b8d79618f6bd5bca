"""Save one camera frame in every file format the SDK writes and load each
file back, printing the file's size and what the loaded image holds.

A colour frame is demosaiced to RGB8 first, so that every format can take it.
CORVEX_SIM_CAMERAS chooses the simulated cameras.
"""

import os
import sys
import tempfile

import PyCorv

# file name, option record (None: the format follows from the extension)
TARGETS = [
    ("frame.png", PyCorv.PNGOption),
    ("frame.ppm", PyCorv.PPMOption),
    ("frame.tif", PyCorv.TIFFOption),
    ("frame.jpg", PyCorv.JPEGOption),
    ("frame.jp2", PyCorv.JPG2Option),
    ("frame.bmp", PyCorv.BMPOption),
    ("frame.cvxi", PyCorv.SIOption),
    ("frame.raw", None),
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
        print(
            "frame: %d x %d %s" % (frame.GetWidth(), frame.GetHeight(), frame.GetPixelFormatName())
        )
        for name, record in TARGETS:
            path = os.path.join(directory, name)
            try:
                if record is None:
                    frame.Save(path)
                else:
                    frame.Save(path, record())
                loaded = PyCorv.Image.Load(path)
            except PyCorv.CorvexException as error:
                print("%-11s not written: %s" % (name, error.message))
                continue
            print(
                "%-11s %8d bytes, loaded %d x %d %s"
                % (
                    name,
                    os.path.getsize(path),
                    loaded.GetWidth(),
                    loaded.GetHeight(),
                    loaded.GetPixelFormatName(),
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
