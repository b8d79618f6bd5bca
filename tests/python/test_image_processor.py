"""The image processor from Python: its conversion and gamma forms, its own
settings, the argument checks of its wrappers and Python subclasses."""

import _PyCorv
import numpy
import PyCorv
import pytest
from PyCorv import CorvexException


def gradient(height=6, width=8):
    return (numpy.arange(height * width, dtype=numpy.uint8) * 5).reshape(height, width)


def mono(array):
    height, width = array.shape
    return PyCorv.Image.Create(width, height, 0, 0, PyCorv.PixelFormat_Mono8, array)


def bayer(height=8, width=8):
    array = (numpy.arange(height * width, dtype=numpy.uint8) * 3 + 7).reshape(height, width)
    return PyCorv.Image.Create(width, height, 0, 0, PyCorv.PixelFormat_BayerRG8, array)


def gamma_reference(array, gamma, inverse=False, maximum=255.0):
    exponent = gamma if inverse else 1.0 / gamma
    return numpy.floor(maximum * (array / maximum) ** exponent + 0.5).astype(array.dtype)


def image_list(*images):
    parts = PyCorv.ImageList()
    for image in images:
        parts.Add(image)
    return parts


@pytest.fixture(params=["proxy", "flat"])
def processor(request):
    if request.param == "proxy":
        return PyCorv.ImageProcessor()
    return _PyCorv.new_ImageProcessor(None)


def convert(processor, *args):
    return _PyCorv.ImageProcessor_Convert(processor, *args)


def apply_gamma(processor, *args):
    return _PyCorv.ImageProcessor_ApplyGamma(processor, *args)


def test_convert_forms(processor):
    source = bayer()
    expected = source.Convert(PyCorv.PixelFormat_RGB8).GetNDArray()  # same defaults
    made = convert(processor, source, PyCorv.PixelFormat_RGB8)
    assert made.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    assert numpy.array_equal(made.GetNDArray(), expected)

    destination = PyCorv.Image.Create()
    assert convert(processor, source, destination, PyCorv.PixelFormat_RGB8) is None
    assert numpy.array_equal(destination.GetNDArray(), expected)

    empty = PyCorv.ImagePtr()  # an empty pointer is given the new image
    assert convert(processor, source, empty, PyCorv.PixelFormat_RGB8) is None
    assert empty.IsValid() and numpy.array_equal(empty.GetNDArray(), expected)


def test_a_list_converts_its_first_image(processor):
    first, second = bayer(), mono(gradient())
    parts = image_list(first, second)
    expected = first.Convert(PyCorv.PixelFormat_RGB8).GetNDArray()
    assert numpy.array_equal(
        convert(processor, parts, PyCorv.PixelFormat_RGB8).GetNDArray(), expected
    )
    destination = PyCorv.Image.Create()
    assert convert(processor, parts, destination, PyCorv.PixelFormat_RGB8) is None
    assert numpy.array_equal(destination.GetNDArray(), expected)
    with pytest.raises(CorvexException) as error:
        convert(processor, PyCorv.ImageList(), PyCorv.PixelFormat_RGB8)
    assert error.value.errorcode == PyCorv.CORVEX_ERR_INVALID_PARAMETER
    assert "image list is empty" in str(error.value)


@pytest.mark.parametrize(
    "arguments, gamma, inverse",
    [
        ((2.2,), 2.2, False),
        ((2.2, False), 2.2, False),
        ((2.2, True), 2.2, True),
        ((0.5,), 0.5, False),
        ((1.0, True), 1.0, True),
    ],
    ids=["default", "explicit", "inverse", "brightening", "identity"],
)
def test_gamma_forms_match_the_curve(processor, arguments, gamma, inverse):
    array = gradient()
    expected = gamma_reference(array.astype(float), gamma, inverse).astype(numpy.uint8)
    made = apply_gamma(processor, mono(array), *arguments)
    assert numpy.array_equal(made.GetNDArray(), expected)
    destination = PyCorv.Image.Create()
    assert apply_gamma(processor, mono(array), destination, *arguments) is None
    assert numpy.array_equal(destination.GetNDArray(), expected)


def test_gamma_of_sixteen_bit_images_keeps_alpha_out():
    rgba = numpy.arange(4 * 3 * 4, dtype=numpy.uint16).reshape(4, 3, 4) * 1000
    image = PyCorv.Image.Create(3, 4, 0, 0, PyCorv.PixelFormat_RGBa16, rgba)
    made = PyCorv.ImageProcessor().ApplyGamma(image, 2.0).GetNDArray()
    expected = gamma_reference(rgba.astype(float), 2.0, maximum=65535.0)
    assert numpy.array_equal(made[..., :3], expected[..., :3].astype(numpy.uint16))
    assert numpy.array_equal(made[..., 3], rgba[..., 3])


@pytest.mark.parametrize("gamma", [0.0, -1.0, float("nan")])
def test_gamma_must_be_positive(gamma):
    with pytest.raises(CorvexException) as error:
        PyCorv.ImageProcessor().ApplyGamma(mono(gradient()), gamma)
    assert error.value.errorcode == PyCorv.CORVEX_ERR_INVALID_PARAMETER
    assert "Gamma must be a positive number." in str(error.value)


def test_impossible_inputs_are_sdk_errors():
    processor = PyCorv.ImageProcessor()
    packed = PyCorv.Image.Create(
        8, 2, 0, 0, PyCorv.PixelFormat_Mono12p, numpy.zeros(24, numpy.uint8)
    )
    with pytest.raises(CorvexException) as error:
        processor.ApplyGamma(packed, 2.0)
    assert error.value.errorcode == PyCorv.CORVEX_ERR_IM_NOT_SUPPORTED
    assert "Gamma is not supported for Mono12p images" in str(error.value)
    with pytest.raises(CorvexException) as error:
        processor.Convert(PyCorv.ImagePtr(), PyCorv.PixelFormat_RGB8)
    assert "source image pointer is null" in str(error.value)


def test_settings_belong_to_each_processor():
    default = PyCorv.Image.GetDefaultColorProcessing()
    one, other = PyCorv.ImageProcessor(), PyCorv.ImageProcessor()
    assert one.GetColorProcessing() == default
    one.SetColorProcessing(PyCorv.NEAREST_NEIGHBOR)
    assert one.GetColorProcessing() == PyCorv.NEAREST_NEIGHBOR
    assert other.GetColorProcessing() == default
    assert PyCorv.Image.GetDefaultColorProcessing() == default

    threads = PyCorv.Image.GetNumDecompressionThreads()
    assert one.GetNumDecompressionThreads() == threads
    one.SetNumDecompressionThreads(threads + 3)
    assert one.GetNumDecompressionThreads() == threads + 3
    assert other.GetNumDecompressionThreads() == threads
    assert PyCorv.Image.GetNumDecompressionThreads() == threads

    copy = PyCorv.ImageProcessor(one)
    flat_copy = _PyCorv.new_ImageProcessor(None, one)
    for made in (copy, flat_copy):
        assert _PyCorv.ImageProcessor_GetColorProcessing(made) == PyCorv.NEAREST_NEIGHBOR
        assert _PyCorv.ImageProcessor_GetNumDecompressionThreads(made) == threads + 3


def test_the_algorithm_changes_the_conversion():
    source = bayer()
    results = {}
    for algorithm in (PyCorv.NEAREST_NEIGHBOR, PyCorv.BILINEAR, PyCorv.EDGE_SENSING):
        processor = PyCorv.ImageProcessor()
        processor.SetColorProcessing(algorithm)
        made = processor.Convert(source, PyCorv.PixelFormat_RGB8).GetNDArray()
        assert numpy.array_equal(
            made, source.Convert(PyCorv.PixelFormat_RGB8, algorithm).GetNDArray()
        )
        results[algorithm] = made
    assert not numpy.array_equal(results[PyCorv.NEAREST_NEIGHBOR], results[PyCorv.BILINEAR])


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda p: p.SetColorProcessing(99), "Unknown colour processing algorithm."),
        (lambda p: p.SetNumDecompressionThreads(0), "must be at least 1"),
    ],
)
def test_bad_settings_are_refused(call, message):
    processor = PyCorv.ImageProcessor()
    with pytest.raises(CorvexException) as error:
        call(processor)
    assert error.value.errorcode == PyCorv.CORVEX_ERR_INVALID_PARAMETER
    assert message in str(error.value)


CONVERT_PROTOTYPES = (
    "  Possible C/C++ prototypes are:\n"
    "    Corvex::{0}::Convert(Corvex::ImagePtr const &,Corvex::PixelFormatEnums) const\n"
    "    Corvex::{0}::Convert(Corvex::ImagePtr const &,Corvex::ImagePtr &,"
    "Corvex::PixelFormatEnums) const\n"
    "    Corvex::{0}::Convert(Corvex::ImageList const &,Corvex::PixelFormatEnums) const\n"
    "    Corvex::{0}::Convert(Corvex::ImageList const &,Corvex::ImagePtr &,"
    "Corvex::PixelFormatEnums) const\n"
)
GAMMA_PROTOTYPES = (
    "  Possible C/C++ prototypes are:\n"
    "    Corvex::{0}::ApplyGamma(Corvex::ImagePtr const &,float,bool) const\n"
    "    Corvex::{0}::ApplyGamma(Corvex::ImagePtr const &,float) const\n"
    "    Corvex::{0}::ApplyGamma(Corvex::ImagePtr const &,Corvex::ImagePtr &,float,bool) const\n"
    "    Corvex::{0}::ApplyGamma(Corvex::ImagePtr const &,Corvex::ImagePtr &,float) const\n"
)


@pytest.mark.parametrize("cls", ["ImageProcessor", "IImageProcessor"])
@pytest.mark.parametrize(
    "method, arguments, prototypes",
    [
        ("Convert", ("RGB8",), CONVERT_PROTOTYPES),
        ("Convert", ("x", PyCorv.PixelFormat_RGB8), CONVERT_PROTOTYPES),
        ("ApplyGamma", (2.2, 1), GAMMA_PROTOTYPES),  # the flag is a bool, not an int
        ("ApplyGamma", ("2.2",), GAMMA_PROTOTYPES),
        ("ApplyGamma", (2.2, False, None), GAMMA_PROTOTYPES),
    ],
)
def test_calls_fitting_no_form_list_the_prototypes(cls, method, arguments, prototypes):
    with pytest.raises(NotImplementedError) as error:
        getattr(_PyCorv, "%s_%s" % (cls, method))(
            PyCorv.ImageProcessor(), mono(gradient()), *arguments
        )
    assert str(error.value) == (
        "Wrong number or type of arguments for overloaded function '%s_%s'.\n" % (cls, method)
        + prototypes.format(cls)
    )


def test_constructor_forms_are_listed():
    with pytest.raises(NotImplementedError) as error:
        PyCorv.ImageProcessor("x")
    assert str(error.value) == (
        "Wrong number or type of arguments for overloaded function 'new_ImageProcessor'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvex::ImageProcessor::ImageProcessor()\n"
        "    Corvex::ImageProcessor::ImageProcessor(PyObject *,Corvex::ImageProcessor const &)\n"
    )


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda: _PyCorv.ImageProcessor_Convert(
                PyCorv.ImageProcessor(), mono(gradient()), None, PyCorv.PixelFormat_RGB8
            ),
            ValueError,
            "invalid null reference in method 'ImageProcessor_Convert', argument 3 of type "
            "'Corvex::ImagePtr &'",
        ),
        (
            lambda: _PyCorv.ImageProcessor_ApplyGamma(PyCorv.ImageProcessor(), None, 2.2),
            ValueError,
            "invalid null reference in method 'ImageProcessor_ApplyGamma', argument 2 of type "
            "'Corvex::ImagePtr const &'",
        ),
        (
            lambda: _PyCorv.ImageProcessor_GetColorProcessing(5),
            TypeError,
            "in method 'ImageProcessor_GetColorProcessing', argument 1 of type "
            "'Corvex::ImageProcessor *'",
        ),
        (
            lambda: _PyCorv.IImageProcessor_SetNumDecompressionThreads(PyCorv.ImageProcessor(), -1),
            OverflowError,
            "in method 'IImageProcessor_SetNumDecompressionThreads', argument 2 of type "
            "'unsigned int'",
        ),
        (
            lambda: _PyCorv.ImageProcessor_SetColorProcessing(PyCorv.ImageProcessor(), 1.5),
            TypeError,
            "in method 'ImageProcessor_SetColorProcessing', argument 2 of type "
            "'Corvex::ColorProcessingAlgorithm'",
        ),
    ],
    ids=["null-destination", "null-source", "wrong-self", "negative-threads", "float-algorithm"],
)
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_interface_wrappers_reach_the_processor():
    processor = PyCorv.ImageProcessor()
    _PyCorv.IImageProcessor_SetColorProcessing(processor, PyCorv.BILINEAR)
    assert _PyCorv.IImageProcessor_GetColorProcessing(processor) == PyCorv.BILINEAR
    made = _PyCorv.IImageProcessor_ApplyGamma(processor, mono(gradient()), 2.0, True)
    assert numpy.array_equal(
        made.GetNDArray(), gamma_reference(gradient().astype(float), 2.0, True).astype(numpy.uint8)
    )


# -- Python subclasses ----------------------------------------------------------------


class OnlyAlgorithm(PyCorv.ImageProcessor):
    def GetColorProcessing(self):
        return PyCorv.EDGE_SENSING


class Recording(PyCorv.ImageProcessor):
    """Records what native callers hand over and converts through the base class."""

    def __init__(self):
        super().__init__()
        self.calls = []

    def Convert(self, *args):
        self.calls.append(("Convert",) + args)
        return PyCorv.ImageProcessor.Convert(self, *args)

    def ApplyGamma(self, *args):
        self.calls.append(("ApplyGamma",) + args)
        return PyCorv.ImageProcessor.ApplyGamma(self, *args)


def test_subclass_with_one_override_still_converts():
    processor = OnlyAlgorithm()
    assert _PyCorv.IImageProcessor_GetColorProcessing(processor) == PyCorv.EDGE_SENSING
    # the class's own wrapper upcalls to the library for the object itself
    assert _PyCorv.ImageProcessor_GetColorProcessing(processor) == (
        PyCorv.Image.GetDefaultColorProcessing()
    )
    source = bayer()
    made = _PyCorv.IImageProcessor_Convert(processor, source, PyCorv.PixelFormat_RGB8)
    assert numpy.array_equal(
        made.GetNDArray(), source.Convert(PyCorv.PixelFormat_RGB8).GetNDArray()
    )


def test_native_callers_reach_the_overrides_with_their_arguments():
    processor = Recording()
    source = mono(gradient())
    made = _PyCorv.IImageProcessor_Convert(processor, source, PyCorv.PixelFormat_RGB8)
    assert made.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    name, image, pixel_format = processor.calls[-1]
    assert (name, pixel_format) == ("Convert", PyCorv.PixelFormat_RGB8)
    assert int(image.get().this) == int(source.get().this)  # the caller's image itself

    destination = PyCorv.Image.Create()
    _PyCorv.IImageProcessor_ApplyGamma(processor, source, destination, 2.0, True)
    name, image, target, gamma, inverse = processor.calls[-1]
    assert (name, gamma, inverse) == ("ApplyGamma", 2.0, True)
    assert isinstance(gamma, float) and inverse is True
    assert numpy.array_equal(
        destination.GetNDArray(),
        gamma_reference(gradient().astype(float), 2.0, True).astype(numpy.uint8),
    )

    # the library's list conversion converts the first image through the object
    processor.calls.clear()
    _PyCorv.IImageProcessor_Convert(processor, image_list(source), PyCorv.PixelFormat_RGB8)
    assert [call[0] for call in processor.calls] == ["Convert", "Convert"]
    assert isinstance(processor.calls[0][1], PyCorv.ImageList)


def test_python_calls_reach_the_overrides_directly():
    processor = Recording()
    processor.Convert(mono(gradient()), PyCorv.PixelFormat_RGB8)
    assert len(processor.calls) == 1


class Raising(PyCorv.ImageProcessor):
    def Convert(self, *args):
        raise ValueError("no conversion today")

    def GetNumDecompressionThreads(self):
        return -1

    def ApplyGamma(self, *args):
        return None

    def GetColorProcessing(self):
        return "bilinear"


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda p: _PyCorv.IImageProcessor_Convert(p, mono(gradient()), PyCorv.PixelFormat_RGB8),
            RuntimeError,
            "SWIG director method error. In method 'Convert': ValueError: no conversion today",
        ),
        (
            lambda p: _PyCorv.IImageProcessor_GetNumDecompressionThreads(p),
            OverflowError,
            "SWIG director type mismatch in output value of type 'unsigned int'",
        ),
        (
            lambda p: _PyCorv.IImageProcessor_ApplyGamma(p, mono(gradient()), 2.0),
            TypeError,
            "SWIG director type mismatch in output value of type 'Corvex::ImagePtr'",
        ),
        (
            lambda p: _PyCorv.IImageProcessor_GetColorProcessing(p),
            TypeError,
            "SWIG director type mismatch in output value of type "
            "'Corvex::ColorProcessingAlgorithm'",
        ),
    ],
    ids=["raises", "out-of-range", "none-for-image", "text-for-enum"],
)
def test_override_failures_reach_the_caller(call, error, message):
    with pytest.raises(error) as info:
        call(Raising())
    assert str(info.value) == message


def test_director_lives_with_its_python_object():
    processor = Recording()
    processor.SetNumDecompressionThreads(3)
    copy = PyCorv.ImageProcessor(processor)  # a plain copy of a director's settings
    del processor
    assert copy.GetNumDecompressionThreads() == 3
    assert type(copy) is PyCorv.ImageProcessor
