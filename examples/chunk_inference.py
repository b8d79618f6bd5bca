"""Read the result of the camera's on-board inference from each image's chunk
data: the detected class, its confidence, the frame it belongs to and the
list of bounding boxes (rectangles, circles and rotated rectangles)."""

import PyCorv

INFERENCE_CHUNKS = (
    "FrameID",
    "InferenceFrameId",
    "InferenceResult",
    "InferenceConfidence",
    "InferenceBoundingBoxResult",
)


def describe(box):
    if box.boxType == PyCorv.INFERENCE_BOX_TYPE_RECTANGLE:
        r = box.rect
        shape = "rectangle (%d, %d)-(%d, %d)" % (
            r.topLeftXCoord,
            r.topLeftYCoord,
            r.bottomRightXCoord,
            r.bottomRightYCoord,
        )
    elif box.boxType == PyCorv.INFERENCE_BOX_TYPE_CIRCLE:
        c = box.circle
        shape = "circle at (%d, %d), radius %d" % (c.centerXCoord, c.centerYCoord, c.radius)
    else:
        r = box.rotatedRect
        shape = "rectangle (%d, %d)-(%d, %d) turned %d degrees" % (
            r.topLeftXCoord,
            r.topLeftYCoord,
            r.bottomRightXCoord,
            r.bottomRightYCoord,
            r.rotationAngle,
        )
    return "class %d, confidence %.2f: %s" % (box.classId, box.confidence, shape)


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
    for chunk in INFERENCE_CHUNKS:
        camera.ChunkSelector.FromString(chunk)  # the inference chunks are entries by name
        camera.ChunkEnable.SetValue(True)
    camera.BeginAcquisition()
    try:
        for _ in range(4):
            image = camera.GetNextImage(2000)
            chunks = image.GetChunkData()  # valid while the image lives
            print(
                "frame %d: inference of frame %d found class %d (confidence %.2f)"
                % (
                    chunks.GetFrameID(),
                    chunks.GetInferenceFrameId(),
                    chunks.GetInferenceResult(),
                    chunks.GetInferenceConfidence(),
                )
            )
            boxes = chunks.GetInferenceBoundingBoxResult()  # a copy of its own
            for index in range(boxes.GetBoxCount()):
                print("  box %d: %s" % (index, describe(boxes.GetBoxAt(index))))
            image.Release()
    finally:
        camera.EndAcquisition()
        for chunk in INFERENCE_CHUNKS:
            camera.ChunkSelector.FromString(chunk)
            camera.ChunkEnable.SetValue(False)
        camera.ChunkModeActive.SetValue(False)
        camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
