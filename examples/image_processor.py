"""Convert a camera frame with an image processor whose Python subclass adds a
gamma curve to every conversion.

The subclass replaces Convert: it lets the library convert (through the base
class) and then brightens the result with the processor's own ApplyGamma.
CORVEX_SIM_CAMERAS chooses the simulated cameras; a colour one is needed.
"""

import PyCorv


class GammaProcessor(PyCorv.ImageProcessor):
    """An image processor that applies a gamma curve after each conversion."""

    def __init__(self, gamma):
        super().__init__()
        self.gamma = gamma
        self.conversions = 0

    def Convert(self, *args):
        self.conversions += 1
        converted = PyCorv.ImageProcessor.Convert(self, *args)
        if converted is None:  # the destination forms fill the image they are given
            destination = args[1]
            destination.DeepCopy(self.ApplyGamma(destination, self.gamma))
            return None
        return self.ApplyGamma(converted, self.gamma)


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
                frame = PyCorv.Image.Create(image)  # a copy: the stream gets its buffer back
                image.Release()
                return frame
            finally:
                camera.EndAcquisition()
        finally:
            camera.DeInit()
    return None


def channel_means(image):
    pixels = image.GetNDArray()
    return [float(pixels[..., channel].mean()) for channel in range(pixels.shape[2])]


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
        plain = PyCorv.ImageProcessor()
        plain.SetColorProcessing(PyCorv.BILINEAR)
        brightening = GammaProcessor(2.2)
        brightening.SetColorProcessing(PyCorv.BILINEAR)

        linear = plain.Convert(frame, PyCorv.PixelFormat_RGB8)
        corrected = brightening.Convert(frame, PyCorv.PixelFormat_RGB8)
        destination = PyCorv.Image.Create()
        brightening.Convert(frame, destination, PyCorv.PixelFormat_RGB8)
        for name, image in (("plain", linear), ("gamma 2.2", corrected), ("into", destination)):
            print(
                "%-9s %d x %d %s, channel means %s"
                % (
                    name,
                    image.GetWidth(),
                    image.GetHeight(),
                    image.GetPixelFormatName(),
                    " ".join("%.1f" % mean for mean in channel_means(image)),
                )
            )
        print("conversions through the subclass: %d" % brightening.conversions)
    finally:
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
