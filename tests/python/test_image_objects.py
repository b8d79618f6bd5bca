"""Images made, converted and described from Python: Create, Convert, the
static settings and the argument checks of their wrappers."""

import sys

import _PyCorv
import numpy
import PyCorv
import pytest
from PyCorv import CorvexException


def gradient(height=6, width=8):
    return (numpy.arange(height * width, dtype=numpy.uint8) * 3).reshape(height, width)


def mono(array):
    height, width = array.shape
    return PyCorv.Image.Create(width, height, 0, 0, PyCorv.PixelFormat_Mono8, array)


def pixels(image):
    return image.GetNDArray()


@pytest.mark.parametrize("flat", [False, True], ids=["proxy", "flat"])
def test_create_forms(flat):
    create = _PyCorv.Image_Create if flat else PyCorv.Image.Create
    array = gradient()
    empty = create()
    assert empty.IsValid() and empty.GetWidth() == 0
    image = create(8, 6, 0, 0, PyCorv.PixelFormat_Mono8, array)
    assert (image.GetWidth(), image.GetHeight(), image.GetPixelFormat()) == (
        8,
        6,
        PyCorv.PixelFormat_Mono8,
    )
    assert numpy.array_equal(pixels(image), array)
    sized = create(8, 6, 0, 0, PyCorv.PixelFormat_Mono8, array, PyCorv.PAYLOAD_TYPE_IMAGE, 48)
    assert numpy.array_equal(pixels(sized), array)
    copy = create(image)
    assert copy.get() != image.get() and numpy.array_equal(pixels(copy), array)


def test_created_image_owns_its_pixels_and_takes_no_reference():
    array = gradient()
    before = sys.getrefcount(array)
    image = mono(array)
    assert sys.getrefcount(array) == before  # the image copied the data
    array[:] = 0
    assert numpy.array_equal(pixels(image), gradient())
    del image
    assert sys.getrefcount(array) == before


@pytest.mark.parametrize(
    "data",
    [list(range(48)), b"\0" * 48, None, memoryview(bytearray(48))],
    ids=["list", "bytes", "None", "memoryview"],
)
def test_data_must_be_a_numpy_array(data):
    before = sys.getrefcount(data)
    with pytest.raises(CorvexException) as error:
        PyCorv.Image.Create(8, 6, 0, 0, PyCorv.PixelFormat_Mono8, data)
    assert error.value.errorcode == -1009
    assert "Last argument is not a NumPy array." in str(error.value)
    assert data is None or sys.getrefcount(data) == before  # None has no stable count


@pytest.mark.parametrize(
    "array, size",
    [
        (numpy.zeros(47, numpy.uint8), None),  # shorter than the image
        (numpy.zeros(48, numpy.uint8), 64),  # shorter than the size given
        (numpy.zeros((6, 16), numpy.uint8)[:, ::2], None),  # not contiguous
    ],
    ids=["short", "short-for-size", "strided"],
)
def test_unusable_arrays_are_refused(array, size):
    extra = () if size is None else (PyCorv.PAYLOAD_TYPE_IMAGE, size)
    with pytest.raises(CorvexException):
        PyCorv.Image.Create(8, 6, 0, 0, PyCorv.PixelFormat_Mono8, array, *extra)


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: _PyCorv.Image_SetNumDecompressionThreads("2"),
            "in method 'Image_SetNumDecompressionThreads', argument 1 of type 'unsigned int'",
        ),
        (
            lambda: _PyCorv.IImage_GetWidth(5),
            "in method 'IImage_GetWidth', argument 1 of type 'Corvex::IImage const *'",
        ),
    ],
)
def test_wrong_argument_types(call, message):
    # (an overloaded wrapper reports a call that fits none of its forms instead)
    with pytest.raises(TypeError) as error:
        call()
    assert message in str(error.value)


def test_null_image_argument():
    with pytest.raises(ValueError) as error:
        _PyCorv.Image_Create(None)
    assert "invalid null reference in method 'Image_Create', argument 1" in str(error.value)


def test_convert_forms():
    image = mono(gradient())
    default = image.Convert(PyCorv.PixelFormat_RGB8)
    explicit = image.Convert(PyCorv.PixelFormat_RGB8, PyCorv.DEFAULT)
    assert default.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    assert numpy.array_equal(pixels(default), pixels(explicit))
    assert numpy.array_equal(pixels(default)[..., 1], gradient())

    destination = PyCorv.Image.Create()
    assert image.Convert(destination, PyCorv.PixelFormat_RGB8) is None
    assert numpy.array_equal(pixels(destination), pixels(default))
    other = PyCorv.Image.Create()
    assert (
        _PyCorv._SWIG_ImgPtr_Convert(image, other, PyCorv.PixelFormat_RGB8, PyCorv.DEFAULT) is None
    )
    assert numpy.array_equal(pixels(other), pixels(default))


def test_convert_reports_its_forms():
    with pytest.raises(NotImplementedError) as error:
        _PyCorv.Image_Convert(mono(gradient()).get(), "RGB8")
    assert str(error.value) == (
        "Wrong number or type of arguments for overloaded function 'Image_Convert'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvex::Image::Convert(Corvex::PixelFormatEnums,Corvex::ColorProcessingAlgorithm) const\n"
        "    Corvex::Image::Convert(Corvex::PixelFormatEnums) const\n"
        "    Corvex::Image::Convert(Corvex::ImagePtr,Corvex::PixelFormatEnums,"
        "Corvex::ColorProcessingAlgorithm) const\n"
        "    Corvex::Image::Convert(Corvex::ImagePtr,Corvex::PixelFormatEnums) const\n"
    )


def test_descriptive_members():
    image = mono(gradient())
    assert image.GetColorProcessing() in range(11)
    assert (image.HasCRC(), image.IsCompressed()) == (False, False)
    with pytest.raises(CorvexException):  # nothing to check
        image.CheckCRC()
    assert isinstance(image.GetDataAbsoluteMax(), float)
    assert image.GetDataAbsoluteMin() <= image.GetDataAbsoluteMax()
    text = PyCorv.Image.GetImageStatusDescription(PyCorv.IMAGE_NO_ERROR)
    assert isinstance(text, str) and text


def test_process_wide_settings():
    previous = PyCorv.Image.GetDefaultColorProcessing()
    try:
        image = mono(gradient())
        _PyCorv.IImage_SetDefaultColorProcessing(PyCorv.NEAREST_NEIGHBOR)
        assert PyCorv.Image.GetDefaultColorProcessing() == PyCorv.NEAREST_NEIGHBOR
        PyCorv.Image.SetDefaultColorProcessing(PyCorv.BILINEAR)
        assert _PyCorv.IImage_GetDefaultColorProcessing() == PyCorv.BILINEAR
        assert image.IsValid()
    finally:
        PyCorv.Image.SetDefaultColorProcessing(previous)
    threads = PyCorv.Image.GetNumDecompressionThreads()
    try:
        PyCorv.Image.SetNumDecompressionThreads(2)
        assert PyCorv.Image.GetNumDecompressionThreads() == 2
    finally:
        PyCorv.Image.SetNumDecompressionThreads(threads)


def test_reset_checks_its_data_before_the_library():
    image = mono(gradient())
    with pytest.raises(CorvexException) as error:
        image.ResetImage(8, 6, 0, 0, PyCorv.PixelFormat_Mono8, [0] * 48)
    assert (error.value.errorcode, error.value.message) == (
        -1009,
        "Last argument is not a NumPy array.",
    )


@pytest.mark.parametrize("with_data", [False, True])
def test_reset_changes_the_image(with_data):
    image = mono(gradient())
    source = numpy.arange(36, dtype=numpy.uint8).reshape(4, 3, 3)
    data = (source,) if with_data else ()
    image.ResetImage(3, 4, 0, 0, PyCorv.PixelFormat_RGB8, *data)
    assert (image.GetWidth(), image.GetHeight(), image.GetPixelFormat()) == (
        3,
        4,
        PyCorv.PixelFormat_RGB8,
    )
    expected = source if with_data else numpy.zeros_like(source)
    assert numpy.array_equal(image.GetNDArray(), expected)


def test_a_failed_reset_leaves_the_image_as_it_was():
    image = mono(gradient())
    source = numpy.zeros((4, 3, 3), numpy.uint8)
    with pytest.raises(PyCorv.CorvexException) as failure:
        image.ResetImage(3, 4, 0, 0, PyCorv.PixelFormat_RGB8, source, PyCorv.PAYLOAD_TYPE_IMAGE, 10)
    assert "10 bytes" in failure.value.message
    assert numpy.array_equal(pixels(image), gradient())


def test_deep_copy_takes_the_source_pixels():
    target = PyCorv.Image.Create()
    target.DeepCopy(mono(gradient()))
    assert numpy.array_equal(pixels(target), gradient())


def test_default_color_processing_through_an_image_pointer():
    previous = PyCorv.Image.GetDefaultColorProcessing()
    image = mono(gradient())
    try:
        image.SetDefaultColorProcessing(PyCorv.NEAREST_NEIGHBOR)
        assert PyCorv.Image.GetDefaultColorProcessing() == PyCorv.NEAREST_NEIGHBOR
        _PyCorv._SWIG_ImgPtr_SetDefaultColorProcessing(PyCorv.ImagePtr(), PyCorv.BILINEAR)
        assert mono(gradient()).GetDefaultColorProcessing() == PyCorv.BILINEAR
    finally:
        PyCorv.Image.SetDefaultColorProcessing(previous)
    with pytest.raises(
        TypeError,
        match="^in method '_SWIG_ImgPtr_GetDefaultColorProcessing', argument 1 of type "
        "'Corvex::BasePtr< IImage > \\*'$",
    ):
        _PyCorv._SWIG_ImgPtr_GetDefaultColorProcessing(5)


def test_data_argument_is_documented_with_its_native_type():
    for function in (
        _PyCorv.Image_Create,
        _PyCorv.IImage_ResetImage,
        _PyCorv._SWIG_ImgPtr_ResetImage,
    ):
        assert "pData: void *\n" in function.__doc__ and "PyObject" not in function.__doc__
