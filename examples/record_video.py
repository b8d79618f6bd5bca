"""Record camera frames to video files: uncompressed AVI, Motion JPEG and
H.264. The files go into the directory given as the first argument, or into
a new temporary directory."""

import os
import sys
import tempfile

import PyCorv

FRAMES = 30


def record(camera, path, option):
    recorder = PyCorv.CorvVideo()
    recorder.Open(path, option)  # the option record's type chooses the encoding
    try:
        camera.BeginAcquisition()
        for _ in range(FRAMES):
            image = camera.GetNextImage(2000)
            recorder.Append(image)  # copies the pixels: the buffer may go back at once
            image.Release()
    finally:
        if camera.IsStreaming():
            camera.EndAcquisition()
        recorder.Close()
    print("%s: %d frames, %d bytes" % (path, FRAMES, os.path.getsize(path)))


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="corvex-video-")
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    if cameras.GetSize() == 0:
        print("no camera found")
        cameras.Clear()
        system.ReleaseInstance()
        return
    camera = cameras[0]
    camera.Init()
    camera.Width.SetValue(320)
    camera.Height.SetValue(240)
    try:
        avi = PyCorv.AVIOption()
        avi.frameRate = 30.0
        record(camera, os.path.join(directory, "frames.avi"), avi)

        mjpg = PyCorv.MJPGOption()
        mjpg.frameRate = 30.0
        mjpg.quality = 90
        record(camera, os.path.join(directory, "frames-mjpeg.avi"), mjpg)

        h264 = PyCorv.H264Option()
        h264.frameRate = 30.0
        h264.bitrate = 2000000
        record(camera, os.path.join(directory, "frames.mp4"), h264)
    finally:
        camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
