"""Read per-frame metadata that the camera appends to each image (chunk
data): turn chunk mode on, choose the chunks, and read the Chunk features
after each GetNextImage; they describe the image handed out last."""

import PyCorv


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    if cameras.GetSize() == 0:
        print("no camera found")
        cameras.Clear()
        system.ReleaseInstance()
        return
    camera = cameras[0]
    camera.Init()
    camera.ChunkModeActive.SetValue(True)
    for chunk in (
        PyCorv.ChunkSelector_FrameID,
        PyCorv.ChunkSelector_Timestamp,
        PyCorv.ChunkSelector_ExposureTime,
    ):
        camera.ChunkSelector.SetValue(chunk)
        camera.ChunkEnable.SetValue(True)
    camera.BeginAcquisition()
    try:
        for exposure in (2000.0, 4000.0, 8000.0):
            camera.ExposureTime.SetValue(exposure)
            image = camera.GetNextImage(2000)
            while camera.ChunkExposureTime.GetValue() != exposure:  # frames already on their way
                image.Release()
                image = camera.GetNextImage(2000)
            print(
                "frame %d at %d ns: exposure %.0f us, mean %.1f"
                % (
                    camera.ChunkFrameID.GetValue(),
                    camera.ChunkTimestamp.GetValue(),
                    camera.ChunkExposureTime.GetValue(),
                    image.GetNDArray().mean(),
                )
            )
            image.Release()
    finally:
        camera.EndAcquisition()
        camera.ChunkModeActive.SetValue(False)
        camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
