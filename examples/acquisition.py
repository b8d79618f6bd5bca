"""Acquire images from the simulated camera: enumerate the cameras, print
their device information, set exposure and pixel format, grab frames and show
the mean intensity of each, then save one frame as a PNG picture through the
SDK (a colour frame is demosaiced to RGB8 first).

Run it with ./scripts/demo.sh. CORVEX_SIM_CAMERAS chooses the simulated
cameras, e.g. CORVEX_SIM_CAMERAS="mono:1280x1024,color:640x480".
"""

import os
import sys

import PyCorv


def is_colour(camera):
    return camera.PixelFormat.GetEntry(PyCorv.PixelFormat_BayerRG8) is not None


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

    for listed in cameras:
        device = listed.TLDevice
        print(
            "  %s %s, serial %s"
            % (
                device.DeviceVendorName.GetValue(),
                device.DeviceModelName.GetValue(),
                device.DeviceSerialNumber.GetValue(),
            )
        )
    del listed  # a camera still referenced would keep the system from being released

    # A colour camera is preferred: its last frame is demosaiced before saving.
    camera = candidate = None
    for candidate in cameras:
        candidate.Init()
        if is_colour(candidate):
            camera = candidate
            break
        candidate.DeInit()
    if camera is None:
        camera = cameras.GetByIndex(0)
        camera.Init()
    try:
        camera.AcquisitionMode.SetValue(PyCorv.AcquisitionMode_Continuous)
        camera.ExposureAuto.SetValue(PyCorv.ExposureAuto_Off)
        camera.ExposureTime.SetValue(10000.0)
        # A colour sensor offers its Bayer formats, a mono sensor Mono8.
        colour = is_colour(camera)
        camera.PixelFormat.SetValue(
            PyCorv.PixelFormat_BayerRG8 if colour else PyCorv.PixelFormat_Mono8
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
                    if colour:
                        image.Convert(PyCorv.PixelFormat_RGB8, PyCorv.HQ_LINEAR).Save(picture)
                    else:
                        image.Save(picture)
                    print("saved %s" % os.path.abspath(picture))
                image.Release()
        finally:
            camera.EndAcquisition()
    finally:
        camera.DeInit()
        del camera, candidate
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main(picture=sys.argv[1] if len(sys.argv) > 1 else "frame.png")
