"""Acquire images from the simulated camera: enumerate the cameras, print
their device information, set exposure and pixel format, grab frames and show
the mean intensity of each, then save one frame as a PNG picture.

Run it with ./scripts/demo.sh. CORVEX_SIM_CAMERAS chooses the simulated
cameras, e.g. CORVEX_SIM_CAMERAS="mono:1280x1024,color:640x480".
"""

import os
import struct
import sys
import zlib

import PyCorv


def save_png(path, array):
    """A grey-scale PNG written with NumPy and zlib (8-bit rows, filter 0)."""
    height, width = array.shape
    rows = b"".join(b"\x00" + array[row].tobytes() for row in range(height))

    def chunk(kind, data):
        return (
            struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        )

    header = struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(
            b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b"")
        )


def main(frames=10, picture="frame.png"):
    system = PyCorv.System.GetInstance()
    version = system.GetLibraryVersion()
    print(
        "Library version %d.%d.%d.%d" % (version.major, version.minor, version.type, version.build)
    )
    cameras = system.GetCameras()
    print("%d camera(s) found" % len(cameras))
    if not len(cameras):
        cameras.Clear()
        system.ReleaseInstance()
        return

    for camera in cameras:
        device = camera.TLDevice
        print(
            "  %s %s, serial %s"
            % (
                device.DeviceVendorName.GetValue(),
                device.DeviceModelName.GetValue(),
                device.DeviceSerialNumber.GetValue(),
            )
        )

    camera = cameras.GetByIndex(0)
    camera.Init()
    try:
        camera.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
        camera.ExposureAuto.SetValue(PyCorv.ExposureAuto_Off)
        camera.ExposureTime.SetValue(10000.0)
        # A colour sensor offers its Bayer formats, a mono sensor Mono8.
        mono = camera.PixelFormat.GetEntry(PyCorv.PixelFormat_Mono8)
        camera.PixelFormat.SetValue(
            PyCorv.PixelFormat_Mono8 if mono is not None else PyCorv.PixelFormat_BayerRG8
        )
        print(
            "Exposure %.0f us, %s, %d x %d"
            % (
                camera.ExposureTime.GetValue(),
                camera.PixelFormat.GetCurrentEntry().GetSymbolic(),
                camera.Width.GetValue(),
                camera.Height.GetValue(),
            )
        )
        camera.BeginAcquisition()
        try:
            for index in range(frames):
                image = camera.GetNextImage(2000)
                pixels = image.GetNDArray()
                print(
                    "frame %d (ID %d): mean intensity %.1f"
                    % (index, image.GetFrameID(), pixels.mean())
                )
                if index == frames - 1:
                    save_png(picture, pixels)
                    print("saved %s" % os.path.abspath(picture))
                image.Release()
        finally:
            camera.EndAcquisition()
    finally:
        camera.DeInit()
        del camera
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main(picture=sys.argv[1] if len(sys.argv) > 1 else "frame.png")
