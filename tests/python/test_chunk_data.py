"""Chunk data of grabbed images, the inference result and its box records."""

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)

CHUNKS = ("FrameID", "Timestamp", "ExposureTime", "Gain", "Width", "Height", "OffsetX", "OffsetY")
CHUNKS += ("BlackLevel", "PixelFormat")
INFERENCE = ("InferenceFrameId", "InferenceResult", "InferenceConfidence")
INFERENCE += ("InferenceBoundingBoxResult",)


def enable_chunks(camera, names, on=True):
    camera.ChunkModeActive.SetValue(True)
    for name in names:
        camera.ChunkSelector.FromString(name)
        camera.ChunkEnable.SetValue(on)


@pytest.fixture
def chunky(PyCorv, mono):
    """The mono camera with every chunk on, small and at a known exposure and gain."""
    mono.Width.SetValue(64)
    mono.Height.SetValue(48)
    mono.ExposureTime.SetValue(2500.0)
    mono.Gain.SetValue(3.0)
    enable_chunks(mono, CHUNKS + INFERENCE)
    yield mono
    if mono.IsStreaming():
        mono.EndAcquisition()
    enable_chunks(mono, CHUNKS + INFERENCE, on=False)
    mono.ChunkModeActive.SetValue(False)
    mono.Width.SetValue(640)
    mono.Height.SetValue(480)
    mono.Gain.SetValue(0.0)


def grab(camera, count):
    camera.BeginAcquisition()
    images = [camera.GetNextImage(5000) for _ in range(count)]
    camera.EndAcquisition()
    return images


def test_values_match_the_image(PyCorv, chunky):
    for image in grab(chunky, 3):
        chunks = image.GetChunkData()
        assert isinstance(chunks, PyCorv.ChunkData)
        assert chunks.GetFrameID() == image.GetFrameID()
        assert chunks.GetTimestamp() == image.GetTimeStamp()
        assert (chunks.GetWidth(), chunks.GetHeight()) == (64, 48)
        assert (chunks.GetOffsetX(), chunks.GetOffsetY()) == (0, 0)
        assert chunks.GetExposureTime() == pytest.approx(2500.0)
        assert chunks.GetGain() == pytest.approx(3.0)
        assert isinstance(chunks.GetBlackLevel(), float)
        assert isinstance(chunks.GetExposureTime(), float)
        assert isinstance(chunks.GetFrameID(), int)
        # The flat functions of both classes reach the same record.
        assert _PyCorv.IChunkData_GetFrameID(chunks) == image.GetFrameID()
        assert _PyCorv.ChunkData_GetWidth(chunks) == 64
        image.Release()


def test_inference_values_and_boxes(PyCorv, chunky):
    seen_counts = set()
    for image in grab(chunky, 5):
        chunks = image.GetChunkData()
        frame = image.GetFrameID()
        assert chunks.GetInferenceFrameId() == frame
        assert chunks.GetInferenceResult() == frame % 4
        assert chunks.GetInferenceConfidence() == pytest.approx(0.5 + 0.1 * (frame % 5))
        result = chunks.GetInferenceBoundingBoxResult()
        assert isinstance(result, PyCorv.InferenceBoundingBoxResult)
        assert (result.GetVersion(), result.GetBoxSize()) == (1, 18)
        assert result.GetBoxCount() == frame % 4
        seen_counts.add(result.GetBoxCount())
        for k in range(result.GetBoxCount()):
            box = result.GetBoxAt(k)
            x, y = (2 * frame + k * 64 // 3) % 64, k * 48 // 4
            assert box.boxType == k
            assert box.classId == (frame + k) % 4
            assert box.confidence == pytest.approx(0.9 - 0.2 * k)
            if box.boxType == PyCorv.INFERENCE_BOX_TYPE_RECTANGLE:
                rect = box.rect
                assert (rect.topLeftXCoord, rect.topLeftYCoord) == (x, y)
                assert (rect.bottomRightXCoord, rect.bottomRightYCoord) == (x + 8, y + 6)
            elif box.boxType == PyCorv.INFERENCE_BOX_TYPE_CIRCLE:
                circle = box.circle
                assert (circle.centerXCoord, circle.centerYCoord, circle.radius) == (x, y, 3)
            else:
                rotated = box.rotatedRect
                assert (rotated.topLeftXCoord, rotated.bottomRightYCoord) == (x, y + 6)
                assert rotated.rotationAngle == (15 * frame) % 360
        with pytest.raises(PyCorv.CorvexException):
            result.GetBoxAt(result.GetBoxCount())
        image.Release()
    assert len(seen_counts) > 1


def test_chunks_not_sent_raise(PyCorv, chunky):
    enable_chunks(chunky, ("Gain",) + INFERENCE, on=False)
    image = grab(chunky, 1)[0]
    chunks = image.GetChunkData()
    assert chunks.GetFrameID() == image.GetFrameID()
    for getter in (
        "GetGain",
        "GetInferenceResult",
        "GetInferenceBoundingBoxResult",
        "GetLinePitch",
    ):
        with pytest.raises(PyCorv.CorvexException) as info:
            getattr(chunks, getter)()
        assert info.value.errorcode == PyCorv.CORVEX_ERR_NOT_AVAILABLE
    image.Release()


def test_chunk_data_outlives_nothing_but_copies_do(PyCorv, chunky):
    image = grab(chunky, 1)[0]
    copy = PyCorv.ChunkData(image.GetChunkData())
    frame = image.GetFrameID()
    image.Release()
    del image
    assert copy.GetFrameID() == frame
    assert PyCorv.ChunkData(copy).GetWidth() == 64
    result = copy.GetInferenceBoundingBoxResult() if frame % 4 else None
    if result is not None:
        box = result.GetBoxAt(0)
        del result, copy
        assert box.classId == frame % 4  # the box is its own copy


def test_set_chunks_reads_a_node_map(PyCorv, chunky):
    chunky.BeginAcquisition()
    image = chunky.GetNextImage(5000)
    filled = PyCorv.ChunkData()
    with pytest.raises(PyCorv.CorvexException):
        filled.GetFrameID()  # a new record holds no chunk
    filled.SetChunks(chunky.GetNodeMap())
    assert filled.GetFrameID() == image.GetFrameID()
    assert filled.GetInferenceResult() == image.GetFrameID() % 4
    image.Release()
    chunky.EndAcquisition()
    with pytest.raises(
        ValueError, match="invalid null reference in method 'ChunkData_SetChunks', argument 2"
    ):
        filled.SetChunks(None)


def test_box_records(PyCorv):
    box = PyCorv.InferenceBoundingBox()
    assert box.boxType == PyCorv.INFERENCE_BOX_TYPE_RECTANGLE == 0
    assert (box.classId, box.confidence) == (0, 0.0)
    assert (box.rect.topLeftXCoord, box.circle.radius, box.rotatedRect.rotationAngle) == (0, 0, 0)

    rect = PyCorv.InferenceBoxRect()
    rect.topLeftXCoord, rect.bottomRightYCoord = -32768, 32767
    box.rect = rect
    rect.topLeftXCoord = 5  # the box holds its own copy
    assert (box.rect.topLeftXCoord, box.rect.bottomRightYCoord) == (-32768, 32767)
    inner = box.rect  # a view into the box
    inner.topLeftYCoord = 9
    assert box.rect.topLeftYCoord == 9

    box.boxType = PyCorv.INFERENCE_BOX_TYPE_CIRCLE
    box.confidence = 0.25
    assert (box.boxType, box.confidence) == (1, 0.25)

    cases = [
        (_PyCorv.InferenceBoxRect_topLeftXCoord_set, PyCorv.InferenceBoxRect(), 32768, "int16_t"),
        (_PyCorv.InferenceBoxCircle_radius_set, PyCorv.InferenceBoxCircle(), -32769, "int16_t"),
        (_PyCorv.InferenceBoundingBox_classId_set, box, 1 << 40, "int16_t"),
    ]
    for setter, record, value, type_text in cases:
        name = setter.__name__
        with pytest.raises(
            OverflowError, match=r"in method '%s', argument 2 of type '%s'" % (name, type_text)
        ):
            setter(record, value)
    with pytest.raises(TypeError, match=r"in method 'InferenceBoundingBox_rect_set', argument 2"):
        box.rect = PyCorv.InferenceBoxCircle()


def test_result_arguments(PyCorv):
    empty = PyCorv.InferenceBoundingBoxResult()
    assert (empty.GetVersion(), empty.GetBoxSize(), empty.GetBoxCount()) == (0, 0, 0)
    assert PyCorv.InferenceBoundingBoxResult(empty).GetBoxCount() == 0
    with pytest.raises(
        OverflowError,
        match=r"in method 'InferenceBoundingBoxResult_GetBoxAt', argument 2 of type 'uint16_t'",
    ):
        empty.GetBoxAt(65536)
    with pytest.raises(PyCorv.CorvexException) as info:
        empty.GetBoxAt(0)
    assert info.value.errorcode == PyCorv.CORVEX_ERR_INVALID_INDEX
    with pytest.raises(
        TypeError,
        match=r"in method 'ChunkData_GetFrameID', argument 1 of type 'Corvex::ChunkData \*'",
    ):
        _PyCorv.ChunkData_GetFrameID(5)


def inference_chunk(*boxes, box_size=18):
    """The bytes of a bounding-box chunk: version 1, box size, count, records."""
    import struct

    data = struct.pack("<bbh", 1, box_size, len(boxes))
    for box_type, class_id, confidence, shape in boxes:
        record = struct.pack("<Bxhf5h", box_type, class_id, confidence, *shape)
        data += record + bytes(box_size - len(record))
    return data


def test_result_from_chunk_bytes(PyCorv):
    import numpy

    chunk = inference_chunk((0, 7, 0.75, (1, 2, 30, 40, 0)), (1, -3, 0.5, (5, 6, 7, 0, 0)))
    for data in (chunk, bytearray(chunk), memoryview(chunk), numpy.frombuffer(chunk, numpy.uint8)):
        result = PyCorv.InferenceBoundingBoxResult(data, len(chunk))
        assert (result.GetVersion(), result.GetBoxSize(), result.GetBoxCount()) == (1, 18, 2)
        rect, circle = result.GetBoxAt(0), result.GetBoxAt(1)
        assert (rect.boxType, rect.classId, rect.confidence) == (0, 7, 0.75)
        assert (rect.rect.topLeftXCoord, rect.rect.bottomRightYCoord) == (1, 40)
        assert (circle.classId, circle.circle.centerXCoord, circle.circle.radius) == (-3, 5, 7)
    # The declared length must lie within the object: the parser never reads past it.
    with pytest.raises(ValueError) as info:
        _PyCorv.new_InferenceBoundingBoxResult(chunk[:-1], len(chunk))
    assert str(info.value) == (
        "in method 'new_InferenceBoundingBoxResult', argument 2 of type 'int64_t': "
        "lengthInBytes %d exceeds the %d bytes of data" % (len(chunk), len(chunk) - 1)
    )
    # A shorter length is the SDK's to judge; so are None and a negative length.
    for data, length in ((chunk, 10), (None, 4), (None, 0), (chunk, -1)):
        with pytest.raises(PyCorv.CorvexException):
            PyCorv.InferenceBoundingBoxResult(data, length)
    with pytest.raises(
        TypeError,
        match=r"^in method 'new_InferenceBoundingBoxResult', argument 1 of type 'uint8_t const \*'$",
    ):
        PyCorv.InferenceBoundingBoxResult(PyCorv.InferenceBoxRect(), 4)
    with pytest.raises(NotImplementedError, match="Wrong number or type of arguments"):
        PyCorv.InferenceBoundingBoxResult(chunk, "4")
