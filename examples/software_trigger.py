"""Take pictures on demand: trigger mode on, source Software, one
TriggerSoftware command per frame."""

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
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_Off)
    camera.TriggerSelector.SetValue(PyCorv.TriggerSelector_FrameStart)
    camera.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    camera.BeginAcquisition()
    try:
        for shot in range(3):
            camera.TriggerSoftware.Execute()
            image = camera.GetNextImage(2000)
            print(
                "shot %d: frame ID %d, %d x %d"
                % (shot, image.GetFrameID(), image.GetWidth(), image.GetHeight())
            )
            image.Release()
        try:
            camera.GetNextImage(100)  # no trigger: nothing arrives
        except PyCorv.CorvexException as error:
            print("without a trigger: error %d (timeout)" % error.errorcode)
    finally:
        camera.EndAcquisition()
        camera.TriggerMode.SetValue(PyCorv.TriggerMode_Off)
        camera.DeInit()
        del camera
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
