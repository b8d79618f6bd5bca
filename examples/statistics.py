"""Print the statistics of a camera frame and a text histogram of its grey levels.

CORVEX_SIM_CAMERAS chooses the simulated cameras; the first one is used.
"""

import PyCorv

BINS = 16  # histogram rows; each gathers 256 / BINS grey levels
BAR = 50  # characters of the longest bar


def grab_frame(camera):
    camera.Init()
    try:
        camera.PixelFormat.SetValue(PyCorv.PixelFormat_Mono8)
        camera.BeginAcquisition()
        try:
            image = camera.GetNextImage(2000)
            frame = PyCorv.Image.Create(image)  # a copy: the stream gets its buffer back
            image.Release()
            return frame
        finally:
            camera.EndAcquisition()
    finally:
        camera.DeInit()


def main():
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    try:
        if cameras.GetSize() == 0:
            print("no camera found")
            return
        frame = grab_frame(cameras[0])
        print(
            "frame: %d x %d %s, %d pixels"
            % (
                frame.GetWidth(),
                frame.GetHeight(),
                frame.GetPixelFormatName(),
                frame.GetWidth() * frame.GetHeight(),
            )
        )
        grey = frame.CalculateChannelStatistics(PyCorv.GREY)
        print("range: %d to %d" % (grey.range_min, grey.range_max))
        print(
            "min %d  max %d  mean %.2f"
            % (grey.pixel_value_min, grey.pixel_value_max, grey.pixel_value_mean)
        )

        histogram = grey.histogram
        width = grey.num_pixel_values // BINS
        counts = [
            int(histogram[start : start + width].sum()) for start in range(0, len(histogram), width)
        ]
        largest = max(counts) or 1
        for row, count in enumerate(counts):
            bar = "#" * round(BAR * count / largest)
            print("%3d-%3d %8d %s" % (row * width, row * width + width - 1, count, bar))
    finally:
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
