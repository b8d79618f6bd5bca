"""Images delivered by the cameras, and their pixels as NumPy arrays."""

import _PyCorv
import numpy
import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)


@pytest.fixture
def acquire(PyCorv, mono, color):
    """Returns a function that grabs one image from a camera in a given pixel format."""
    streaming = []

    def acquire(which, pixel_format):
        camera = mono if which == "mono" else color
        camera.PixelFormat.SetValue(getattr(PyCorv, pixel_format))
        camera.BeginAcquisition()
        streaming.append(camera)
        return camera.GetNextImage(2000)

    yield acquire
    for camera in streaming:
        camera.EndAcquisition()


@pytest.mark.parametrize(
    "which, pixel_format, shape, dtype, strides, flat",
    [
        ("mono", "PixelFormat_Mono8", (480, 640), numpy.uint8, (640, 1), (307200, numpy.uint8)),
        ("mono", "PixelFormat_Mono16", (480, 640), numpy.uint16, (1280, 2), (307200, numpy.uint16)),
        ("mono", "PixelFormat_Mono12", (480, 640), numpy.uint16, (1280, 2), (307200, numpy.uint16)),
        ("color", "PixelFormat_BayerRG8", (240, 320), numpy.uint8, (320, 1), (76800, numpy.uint8)),
    ],
)
def test_arrays_by_pixel_format(acquire, which, pixel_format, shape, dtype, strides, flat):
    image = acquire(which, pixel_format)
    array, data = image.GetNDArray(), image.GetData()
    assert (array.shape, array.dtype, array.strides) == (shape, dtype, strides)
    assert (data.shape, data.dtype) == ((flat[0],), flat[1])
    assert data.nbytes == image.GetImageSize() == image.GetBufferSize()
    assert (image.GetHeight(), image.GetWidth()) == shape
    assert numpy.array_equal(array.reshape(-1), data)
    assert array.base is None and array.flags.owndata and not array.flags.writeable
    image.Release()


def test_array_is_an_independent_read_only_copy(acquire):
    image = acquire("mono", "PixelFormat_Mono8")
    array = image.GetNDArray()
    expected = array.copy()
    image.Release()
    del image
    assert numpy.array_equal(array, expected)
    with pytest.raises(ValueError, match="read-only"):
        array[0, 0] = 1
    array.flags.writeable = True
    array[0, 0] = 255 - array[0, 0]


@pytest.mark.parametrize(
    "which, pixel_format, size",
    [
        ("mono", "PixelFormat_Mono12p", 640 * 480 * 3 // 2),
        ("color", "PixelFormat_BayerRG12p", 320 * 240 * 3 // 2),
    ],
)
def test_packed_format_refused_by_shaped_array(PyCorv, acquire, which, pixel_format, size):
    image = acquire(which, pixel_format)
    with pytest.raises(PyCorv.CorvexException) as info:
        image.GetNDArray()
    assert info.value.errorcode == PyCorv.CORVEX_ERR_NOT_IMPLEMENTED == -1003
    assert info.value.message == (
        "The current pixel format is not supported. Please convert the image to a supported format."
    )
    data = image.GetData()
    assert (data.shape, data.dtype) == ((size,), numpy.uint8)
    image.Release()


def test_image_members(PyCorv, acquire):
    image = acquire("mono", "PixelFormat_Mono8")
    assert image.GetPixelFormat() == PyCorv.PixelFormat_Mono8
    assert image.GetPixelFormatName() == "Mono8"
    assert image.GetPixelFormatIntType() == PyCorv.IntType_UINT8
    assert (image.GetStride(), image.GetNumChannels(), image.GetBitsPerPixel()) == (640, 1, 8)
    assert not image.IsIncomplete() and image.GetImageStatus() == PyCorv.IMAGE_NO_ERROR
    image.Release()


@pytest.mark.parametrize("function", ["IImage_GetData", "_SWIG_ImgPtr_GetData"])
def test_flat_data_of_something_that_is_not_an_image(cameras, function):
    with pytest.raises(NotImplementedError) as info:
        getattr(_PyCorv, function)(cameras)
    assert str(info.value) == (
        "Wrong number or type of arguments for overloaded function '%s'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvex::IImage::GetData() const\n"
        "    Corvex::IImage::GetData()\n" % function
    )


def test_arrays_from_an_empty_image_pointer(PyCorv):
    for member in ("GetNDArray", "GetData"):
        with pytest.raises(PyCorv.CorvexException) as info:
            getattr(PyCorv.ImagePtr(), member)()
        assert info.value.errorcode == PyCorv.CORVEX_ERR_INVALID_HANDLE


def test_chunk_features_follow_the_image_handed_out(PyCorv, mono):
    mono.ChunkModeActive.SetValue(True)
    for selector in (PyCorv.ChunkSelector_FrameID, PyCorv.ChunkSelector_Width):
        mono.ChunkSelector.SetValue(selector)
        mono.ChunkEnable.SetValue(True)
    mono.BeginAcquisition()
    try:
        for _ in range(3):
            image = mono.GetNextImage(2000)
            assert mono.ChunkFrameID.GetValue() == image.GetFrameID()
            assert mono.ChunkWidth.GetValue() == 640
            assert not PyCorv.IsAvailable(mono.ChunkGain)  # not enabled: not in the image
            image.Release()
    finally:
        mono.EndAcquisition()
        mono.ChunkModeActive.SetValue(False)


def first_frames(PyCorv, camera, count):
    """The first `count` frames of a new acquisition as copies, with their frame IDs.

    Frame N of an acquisition is the same scene with the same noise every time,
    so two acquisitions can be compared frame by frame."""
    frames = []
    camera.BeginAcquisition()
    try:
        for _ in range(count):
            image = camera.GetNextImage(2000)
            assert image.GetImageStatus() == PyCorv.IMAGE_NO_ERROR
            frames.append(PyCorv.Image.Create(image))
            image.Release()
    finally:
        camera.EndAcquisition()
    return frames


@pytest.mark.parametrize(
    "pixel_format, smaller",
    # the sensor noise fills the low bits of 12-bit samples: those frames do not get smaller
    [("PixelFormat_BayerRG8", True), ("PixelFormat_BayerRG12p", False), ("PixelFormat_RGB8", True)],
)
def test_lossless_compressed_frames_decode_to_the_plain_frames(
    PyCorv, color, pixel_format, smaller
):
    fmt = getattr(PyCorv, pixel_format)
    color.PixelFormat.SetValue(fmt)
    plain = first_frames(PyCorv, color, 3)
    color.ImageCompressionMode.SetValue(PyCorv.ImageCompressionMode_Lossless)
    try:
        coded = first_frames(PyCorv, color, 3)
    finally:
        color.ImageCompressionMode.SetValue(PyCorv.ImageCompressionMode_Off)
    processor = PyCorv.ImageProcessor()
    processor.SetColorProcessing(PyCorv.BILINEAR)
    for before, after in zip(plain, coded):
        assert not before.IsCompressed()
        assert after.IsCompressed()
        assert after.GetFrameID() == before.GetFrameID()
        assert (after.GetWidth(), after.GetHeight(), after.GetPixelFormat()) == (320, 240, fmt)
        # the coded payload is what travelled
        assert (after.GetImageSize() < before.GetImageSize()) == smaller
        decoded = after.Convert(fmt)
        assert not decoded.IsCompressed()
        assert decoded.GetFrameID() == before.GetFrameID()
        assert numpy.array_equal(decoded.GetData(), before.GetData())
        # converting straight from the coded frame gives what the plain frame gives
        expected = before.Convert(PyCorv.PixelFormat_RGB8, PyCorv.BILINEAR).GetNDArray()
        assert numpy.array_equal(
            after.Convert(PyCorv.PixelFormat_RGB8, PyCorv.BILINEAR).GetNDArray(), expected
        )
        assert numpy.array_equal(
            processor.Convert(after, PyCorv.PixelFormat_RGB8).GetNDArray(), expected
        )
    # frames differ from one another (noise, the moving disc): the comparison above means something
    assert not numpy.array_equal(plain[0].GetData(), plain[1].GetData())


def test_colour_camera_delivers_rgb_and_bgr_frames_of_its_scene(PyCorv, color):
    for name in ("BayerRG8", "RGB8", "BGR8"):
        assert color.PixelFormat.GetEntry(getattr(PyCorv, "PixelFormat_" + name)) is not None
    color.PixelFormat.SetValue(PyCorv.PixelFormat_RGB8)
    assert color.PixelColorFilter.GetValue() == PyCorv.PixelColorFilter_None
    assert color.PixelSize.ToString() == "Bpp24"
    assert color.PayloadSize.GetValue() == 320 * 240 * 3
    rgb = first_frames(PyCorv, color, 1)[0]
    assert rgb.GetPixelFormat() == PyCorv.PixelFormat_RGB8 and rgb.GetNumChannels() == 3
    rgb_array = rgb.GetNDArray()
    assert rgb_array.shape == (240, 320, 3)
    color.PixelFormat.SetValue(PyCorv.PixelFormat_BGR8)
    bgr = first_frames(PyCorv, color, 1)[0]
    assert bgr.GetPixelFormat() == PyCorv.PixelFormat_BGR8
    # the same frame with the same noise, in the other order
    assert numpy.array_equal(bgr.GetNDArray(), rgb_array[:, :, ::-1])
    color.PixelFormat.SetValue(PyCorv.PixelFormat_BayerRG8)
    assert color.PixelColorFilter.GetValue() == PyCorv.PixelColorFilter_BayerRG
    mosaic = first_frames(PyCorv, color, 1)[0]
    demosaicked = mosaic.Convert(PyCorv.PixelFormat_RGB8, PyCorv.BILINEAR).GetNDArray()
    # what the mosaic records at each site, the RGB frame holds in that channel (noise apart)
    raw = mosaic.GetNDArray().astype(float)
    sites = {
        0: raw[0::2, 0::2],
        1: numpy.concatenate([raw[0::2, 1::2], raw[1::2, 0::2]]),
        2: raw[1::2, 1::2],
    }
    recorded = {
        0: rgb_array[0::2, 0::2, 0],
        1: numpy.concatenate([rgb_array[0::2, 1::2, 1], rgb_array[1::2, 0::2, 1]]),
        2: rgb_array[1::2, 1::2, 2],
    }
    for channel in range(3):
        assert abs(recorded[channel].mean() - sites[channel].mean()) < 1.0
        assert abs(rgb_array[..., channel].mean() - demosaicked[..., channel].mean()) < 2.0
    # and the mosaic's frame is much closer to the RGB frame than to a shuffled one
    error = numpy.abs(rgb_array.astype(float) - demosaicked).mean()
    assert error < numpy.abs(rgb_array.astype(float) - demosaicked[::-1]).mean() / 3
