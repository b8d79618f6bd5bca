"""The image utilities and statistics from Python: each operation's forms
against NumPy references on small images, the overload choices of their
wrappers, the colour-correction settings record and ChannelStatistics."""

import ctypes
import sys

import _PyCorv
import numpy
import PyCorv
import pytest
from PyCorv import CorvexException

Utility = PyCorv.ImageUtility
Polarization = PyCorv.ImageUtilityPolarization
Heatmap = PyCorv.ImageUtilityHeatmap


def make(array, pixel_format):
    height, width = array.shape[:2]
    return PyCorv.Image.Create(width, height, 0, 0, pixel_format, numpy.ascontiguousarray(array))


def ramp(height=4, width=6, start=20, step=7, dtype=numpy.uint8):
    return (
        (numpy.arange(height * width, dtype=numpy.int64) * step + start)
        .astype(dtype)
        .reshape(height, width)
    )


def rounded(values):
    return numpy.floor(numpy.asarray(values, dtype=float) + 0.5)


def pixels(image):
    return image.GetNDArray()


# -- scaling ----------------------------------------------------------------------


def scaled_reference(array, factor):
    height, width = array.shape[:2]
    new_height = max(1, int(rounded(height * factor)))
    new_width = max(1, int(rounded(width * factor)))
    rows = ((numpy.arange(new_height) + 0.5) * height / new_height).astype(int)
    columns = ((numpy.arange(new_width) + 0.5) * width / new_width).astype(int)
    return array[rows][:, columns]


@pytest.mark.parametrize(
    "array, pixel_format, factor",
    [
        (ramp(), PyCorv.PixelFormat_Mono8, 0.5),
        (ramp(), PyCorv.PixelFormat_Mono8, 2.0),
        (ramp(5, 7), PyCorv.PixelFormat_Mono8, 1.5),
        (ramp(dtype=numpy.uint16, step=1000), PyCorv.PixelFormat_Mono16, 0.5),
        (ramp(4, 18).reshape(4, 6, 3), PyCorv.PixelFormat_RGB8, 0.5),
        (ramp(1, 1), PyCorv.PixelFormat_Mono8, 0.1),  # never smaller than 1 x 1
    ],
    ids=["mono-half", "mono-double", "mono-odd", "mono16", "rgb", "single"],
)
def test_scaling_matches_nearest_neighbour(array, pixel_format, factor):
    source = make(array, pixel_format)
    expected = scaled_reference(array, factor)
    made = Utility.CreateScaled(source, PyCorv.ImageUtility_NEAREST_NEIGHBOR, factor)
    assert made.GetPixelFormat() == pixel_format
    assert numpy.array_equal(pixels(made), expected)
    destination = PyCorv.Image.Create()
    assert _PyCorv.ImageUtility_CreateScaled(source, destination, 0, factor) is None
    assert numpy.array_equal(pixels(destination), expected)


@pytest.mark.parametrize(
    "arguments, code, text",
    [
        ((0, 0.0), "CORVEX_ERR_INVALID_PARAMETER", "must be a positive number"),
        ((0, float("inf")), "CORVEX_ERR_INVALID_PARAMETER", "must be a positive number"),
        ((3, 0.5), "CORVEX_ERR_INVALID_PARAMETER", "Unknown scaling algorithm 3."),
    ],
    ids=["zero", "infinite", "algorithm"],
)
def test_scaling_refuses_impossible_requests(arguments, code, text):
    with pytest.raises(CorvexException) as error:
        Utility.CreateScaled(make(ramp(), PyCorv.PixelFormat_Mono8), *arguments)
    assert error.value.errorcode == getattr(PyCorv, code)
    assert text in str(error.value)


def test_bayer_images_are_not_scaled():
    with pytest.raises(CorvexException) as error:
        Utility.CreateScaled(make(ramp(), PyCorv.PixelFormat_BayerRG8), 0, 0.5)
    assert error.value.errorcode == PyCorv.CORVEX_ERR_IM_NOT_SUPPORTED
    assert "BayerRG8" in str(error.value)


# -- normalisation ----------------------------------------------------------------

SOURCE = ramp()  # 20 ... 181
IMAGE_RANGE = (20.0, 181.0)
ABSOLUTE_RANGE = (0.0, 255.0)


def normalised(source_range, bounds, dtype=numpy.uint8):
    low, high = source_range
    least, most = bounds
    values = rounded(least + (SOURCE.astype(float) - low) * (most - least) / (high - low))
    return numpy.clip(values, least, most).astype(dtype)


@pytest.mark.parametrize(
    "arguments, expected",
    [
        ((PyCorv.PixelFormat_Mono8,), normalised(IMAGE_RANGE, (0, 255))),
        (
            (PyCorv.PixelFormat_Mono8, PyCorv.ImageUtility_IMAGE_DATA_RANGE),
            normalised(IMAGE_RANGE, (0, 255)),
        ),
        ((PyCorv.PixelFormat_Mono8, PyCorv.ImageUtility_ABSOLUTE_DATA_RANGE), SOURCE),
        (
            (PyCorv.PixelFormat_Mono8, PyCorv.ImageUtility_IMAGE_MIN_ABSOLUTE_MAX),
            normalised((20.0, 255.0), (0, 255)),
        ),
        (
            (PyCorv.PixelFormat_Mono8, PyCorv.ImageUtility_ABSOLUTE_MIN_IMAGE_MAX),
            normalised((0.0, 181.0), (0, 255)),
        ),
        (
            (PyCorv.PixelFormat_Mono16,),
            normalised(IMAGE_RANGE, (0, 65535), numpy.uint16),
        ),
        ((10.0, 200.0), normalised(IMAGE_RANGE, (10, 200))),
        ((10, 200.0), normalised(IMAGE_RANGE, (10, 200))),  # an int bound beside a float
        # an int after two bounds is the pixel format, even one meant as a range
        (
            (10.0, 200.0, PyCorv.ImageUtility_ABSOLUTE_DATA_RANGE),
            normalised(IMAGE_RANGE, (10, 200), numpy.uint16),
        ),
        # an int after two bounds is the pixel format
        ((0.0, 1.0, PyCorv.PixelFormat_Mono16), normalised(IMAGE_RANGE, (0, 1), numpy.uint16)),
        (
            (100.0, 1000.0, PyCorv.PixelFormat_Mono16, PyCorv.ImageUtility_ABSOLUTE_DATA_RANGE),
            normalised(ABSOLUTE_RANGE, (100, 1000), numpy.uint16),
        ),
    ],
    ids=[
        "format",
        "format-range",
        "absolute",
        "image-min",
        "image-max",
        "wider-format",
        "bounds",
        "int-bound",
        "bounds-int",
        "bounds-format",
        "bounds-format-range",
    ],
)
def test_normalisation_forms(arguments, expected):
    made = Utility.CreateNormalized(make(SOURCE, PyCorv.PixelFormat_Mono8), *arguments)
    assert pixels(made).dtype == expected.dtype
    assert numpy.array_equal(pixels(made), expected)


@pytest.mark.parametrize(
    "arguments, expected",
    [
        ((), normalised(IMAGE_RANGE, (0, 255))),
        ((PyCorv.ImageUtility_ABSOLUTE_DATA_RANGE,), SOURCE),
        ((10.0, 200.0), normalised(IMAGE_RANGE, (10, 200))),
        (
            (10.0, 200.0, PyCorv.ImageUtility_ABSOLUTE_DATA_RANGE),
            normalised(ABSOLUTE_RANGE, (10, 200)),
        ),
    ],
    ids=["plain", "range", "bounds", "bounds-range"],
)
def test_normalisation_into_a_destination(arguments, expected):
    destination = PyCorv.Image.Create()
    source = make(SOURCE, PyCorv.PixelFormat_Mono8)
    assert Utility.CreateNormalized(source, destination, *arguments) is None
    assert numpy.array_equal(pixels(destination), expected)


def test_two_int_bounds_are_a_format_and_a_range():
    # (source, 0, 255): 0 is PixelFormat_Mono8 and 255 an unknown data range
    with pytest.raises(CorvexException) as error:
        Utility.CreateNormalized(make(SOURCE, PyCorv.PixelFormat_Mono8), 0, 255)
    assert "Unknown source data range 255." in str(error.value)


@pytest.mark.parametrize(
    "arguments, text",
    [
        ((PyCorv.PixelFormat_RGB8,), "CreateNormalized keeps the channels"),
        ((PyCorv.PixelFormat_Mono12p,), "cannot write pixel format Mono12p"),
        ((10.0, 300.0), "must satisfy 0 <= min <= max <= 255"),
        ((200.0, 10.0), "must satisfy 0 <= min <= max <= 255"),
    ],
    ids=["channels", "packed", "above-range", "reversed"],
)
def test_normalisation_refuses_impossible_requests(arguments, text):
    with pytest.raises(CorvexException) as error:
        Utility.CreateNormalized(make(SOURCE, PyCorv.PixelFormat_Mono8), *arguments)
    assert text in str(error.value)


def test_normalisation_lists_its_forms():
    with pytest.raises(NotImplementedError) as error:
        Utility.CreateNormalized(make(SOURCE, PyCorv.PixelFormat_Mono8), "Mono8")
    message = str(error.value)
    assert message.startswith(
        "Wrong number or type of arguments for overloaded function "
        "'ImageUtility_CreateNormalized'.\n  Possible C/C++ prototypes are:\n"
        "    Corvex::ImageUtility::CreateNormalized(Corvex::ImagePtr const &,"
        "Corvex::PixelFormatEnums const,Corvex::ImageUtility::SourceDataRange)\n"
    )
    assert message.count("\n    Corvex::ImageUtility::CreateNormalized(") == 10


# -- colour correction --------------------------------------------------------------

RGB = numpy.array([[[10, 200, 30], [255, 0, 128]], [[64, 64, 64], [1, 2, 250]]], dtype=numpy.uint8)


def test_ccm_settings_defaults_and_fields():
    settings = PyCorv.CCMSettings()
    assert (
        settings.ColorTemperature,
        settings.Type,
        settings.Sensor,
        settings.ColorSpace,
        settings.Application,
    ) == (PyCorv.GENERAL, PyCorv.ADVANCED, PyCorv.IMX250, PyCorv.sRGB, 0)
    assert (PyCorv.GENERAL, PyCorv.ADVANCED, PyCorv.sRGB) == (6, 1, 1)
    settings.Type = PyCorv.LINEAR
    settings.ColorTemperature = PyCorv.TUNGSTEN_2800K
    settings.Application = PyCorv.CCM_APPLICATION_MICROSCOPY
    assert (settings.Type, settings.ColorTemperature, settings.Application) == (0, 0, 1)
    settings.CustomCCMCode = "1,0,0, 0,1,0, 0,0,1"
    assert "std::string" in repr(settings.CustomCCMCode)  # a pointer object on the record's text
    with pytest.raises(ValueError) as error:  # None is no text
        _PyCorv.CCMSettings_CustomCCMCode_set(settings, None)
    assert str(error.value) == (
        "invalid null reference in method 'CCMSettings_CustomCCMCode_set', "
        "argument 2 of type 'std::string const &'"
    )
    with pytest.raises(TypeError) as error:
        settings.CustomCCMCode = b"1,0,0"
    assert str(error.value) == (
        "in method 'CCMSettings_CustomCCMCode_set', argument 2 of type 'std::string const &'"
    )
    with pytest.raises(TypeError) as error:
        settings.Type = "LINEAR"
    assert (
        str(error.value) == "in method 'CCMSettings_Type_set', argument 2 of type 'Corvex::CCMType'"
    )


def custom(code, linear=True, encode=False):
    settings = PyCorv.CCMSettings()
    settings.CustomCCMCode = code
    settings.Type = PyCorv.LINEAR if linear else PyCorv.ADVANCED
    settings.ColorSpace = PyCorv.sRGB if encode else PyCorv.OFF
    return settings


def srgb(linear):
    return numpy.where(
        linear <= 0.0031308, 12.92 * linear, 1.055 * numpy.power(linear, 1 / 2.4) - 0.055
    )


@pytest.mark.parametrize(
    "code, pixel_format, reference, tolerance",
    [
        ("1,0,0,0,1,0,0,0,1", PyCorv.PixelFormat_RGB8, lambda c: c, 0),
        ("0,0,1,0,1,0,1,0,0", PyCorv.PixelFormat_RGB8, lambda c: c[..., ::-1], 0),
        ("0,0,1,0,1,0,1,0,0", PyCorv.PixelFormat_BGR8, lambda c: c[..., ::-1], 0),
        (
            "2,0,0,0,0.5,0,0,0,1, 0.1,0,-0.1",
            PyCorv.PixelFormat_RGB8,
            lambda c: c * [2.0, 0.5, 1.0] + [25.5, 0.0, -25.5],
            1,  # the offsets land on halves: either neighbour is right
        ),
    ],
    ids=["identity", "swap", "swap-bgr", "gain-offset"],
)
def test_color_correction_by_a_custom_matrix(code, pixel_format, reference, tolerance):
    source = make(RGB, pixel_format)
    expected = numpy.clip(rounded(reference(RGB.astype(float))), 0, 255).astype(numpy.uint8)
    made = PyCorv.ImageUtilityCCM.CreateColorCorrected(source, custom(code))
    assert made.GetPixelFormat() == pixel_format
    assert numpy.abs(pixels(made).astype(int) - expected).max() <= tolerance
    destination = PyCorv.Image.Create()
    assert _PyCorv.ImageUtilityCCM_CreateColorCorrected(source, destination, custom(code)) is None
    assert numpy.array_equal(pixels(destination), pixels(made))


def test_color_correction_encodes_srgb():
    made = PyCorv.ImageUtilityCCM.CreateColorCorrected(
        make(RGB, PyCorv.PixelFormat_RGB8), custom("1,0,0,0,1,0,0,0,1", encode=True)
    )
    expected = rounded(srgb(RGB / 255.0) * 255.0)
    assert numpy.abs(pixels(made).astype(int) - expected).max() <= 1


def test_color_correction_of_the_library_table_changes_colours():
    made = PyCorv.ImageUtilityCCM.CreateColorCorrected(
        make(RGB, PyCorv.PixelFormat_RGB8), PyCorv.CCMSettings()
    )
    assert made.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    assert not numpy.array_equal(pixels(made), RGB)


@pytest.mark.parametrize(
    "source, settings, text",
    [
        (lambda: make(ramp(), PyCorv.PixelFormat_Mono8), PyCorv.CCMSettings, "RGB or BGR image"),
        (lambda: make(RGB, PyCorv.PixelFormat_RGB8), lambda: custom("1,2,3"), "CustomCCMCode"),
        (
            lambda: make(RGB, PyCorv.PixelFormat_RGB8),
            lambda: custom("a,b,c,d,e,f,g,h,i"),
            "CustomCCMCode",
        ),
    ],
    ids=["mono", "short-code", "not-numbers"],
)
def test_color_correction_refuses_impossible_requests(source, settings, text):
    with pytest.raises(CorvexException) as error:
        PyCorv.ImageUtilityCCM.CreateColorCorrected(source(), settings())
    assert text in str(error.value)


# -- heat maps ----------------------------------------------------------------------

SEQUENCE = numpy.array(
    [
        [0, 0, 0],
        [0, 0, 255],
        [0, 255, 255],
        [0, 255, 0],
        [255, 255, 0],
        [255, 0, 0],
        [255, 255, 255],
    ],
    dtype=float,
)


def heatmap_reference(array, low_color, high_color, low_percent, high_percent, maximum=255.0):
    low, high = low_percent / 100.0 * maximum, high_percent / 100.0 * maximum
    t = numpy.clip((array.astype(float) - low) / (high - low), 0.0, 1.0)
    start, end = low_color - 1, high_color - 1
    steps = abs(end - start)
    if steps == 0:
        return numpy.broadcast_to(SEQUENCE[start], array.shape + (3,)).astype(numpy.uint8)
    direction = 1 if end > start else -1
    position = t * steps
    segment = numpy.minimum(steps - 1, position.astype(int))
    fraction = (position - segment)[..., None]
    a = SEQUENCE[start + direction * segment]
    b = SEQUENCE[start + direction * (segment + 1)]
    return rounded(a + (b - a) * fraction).astype(numpy.uint8)


@pytest.fixture
def heatmap_settings():
    """Puts the process-wide defaults back after a test changed them."""
    yield
    Heatmap.SetHeatmapColorGradient(
        PyCorv.ImageUtilityHeatmap_HEATMAP_BLACK, PyCorv.ImageUtilityHeatmap_HEATMAP_WHITE
    )
    Heatmap.SetHeatmapRange(0, 100)


@pytest.mark.parametrize(
    "colors, percents",
    [
        (None, None),
        ((PyCorv.ImageUtilityHeatmap_HEATMAP_BLUE, PyCorv.ImageUtilityHeatmap_HEATMAP_RED), None),
        (
            (PyCorv.ImageUtilityHeatmap_HEATMAP_WHITE, PyCorv.ImageUtilityHeatmap_HEATMAP_BLACK),
            (10, 60),
        ),
        (
            (PyCorv.ImageUtilityHeatmap_HEATMAP_GREEN, PyCorv.ImageUtilityHeatmap_HEATMAP_GREEN),
            None,
        ),
    ],
    ids=["defaults", "blue-red", "reversed-range", "one-colour"],
)
def test_heatmaps_follow_the_settings(heatmap_settings, colors, percents):
    array = numpy.arange(0, 256, 5, dtype=numpy.uint8).reshape(4, 13)
    if colors:
        Heatmap.SetHeatmapColorGradient(*colors)
    if percents:
        Heatmap.SetHeatmapRange(*percents)
    expected = heatmap_reference(array, *(colors or (1, 7)), *(percents or (0, 100)))
    source = make(array, PyCorv.PixelFormat_Mono8)
    made = Heatmap.CreateHeatmap(source)
    assert made.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    assert numpy.array_equal(pixels(made), expected)
    destination = PyCorv.Image.Create()
    assert _PyCorv.ImageUtilityHeatmap_CreateHeatmap(source, destination) is None
    assert numpy.array_equal(pixels(destination), expected)


def test_heatmap_settings_are_read_through_pointer_objects(heatmap_settings):
    Heatmap.SetHeatmapRange(15, 85)
    # Two unsigned int locations the program owns: the records' reserved words.
    records = PyCorv.PNGOption(), PyCorv.PNGOption()
    low, high = (record.reserved for record in records)
    assert Heatmap.GetHeatmapRange(low, high) is None
    read = [ctypes.c_uint.from_address(int(pointer)).value for pointer in (low, high)]
    assert read == [15, 85]


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda: Heatmap.GetHeatmapRange(None, None),
            ValueError,
            "invalid null reference in method 'ImageUtilityHeatmap_GetHeatmapRange', argument 1 "
            "of type 'unsigned int &'",
        ),
        (
            lambda: Heatmap.GetHeatmapColorGradient(None, None),
            ValueError,
            "invalid null reference in method 'ImageUtilityHeatmap_GetHeatmapColorGradient', "
            "argument 1 of type 'Corvex::ImageUtilityHeatmap::HeatmapColor &'",
        ),
        (
            # colours are written into slots: ints would lose the answer
            lambda: Heatmap.GetHeatmapColorGradient(1, 7),
            TypeError,
            "in method 'ImageUtilityHeatmap_GetHeatmapColorGradient', argument 1 of type "
            "'Corvex::ImageUtilityHeatmap::HeatmapColor &'",
        ),
        (
            lambda: Heatmap.SetHeatmapRange(-1, 50),
            OverflowError,
            "in method 'ImageUtilityHeatmap_SetHeatmapRange', argument 1 of type 'unsigned int'",
        ),
        (
            lambda: Heatmap.SetHeatmapColorGradient(1, "red"),
            TypeError,
            "in method 'ImageUtilityHeatmap_SetHeatmapColorGradient', argument 2 of type "
            "'Corvex::ImageUtilityHeatmap::HeatmapColor'",
        ),
    ],
    ids=["null-range", "null-gradient", "int-gradient", "negative-range", "text-colour"],
)
def test_heatmap_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "call, text",
    [
        (lambda: Heatmap.SetHeatmapRange(60, 40), "needs 0 <= low < high <= 100"),
        (lambda: Heatmap.SetHeatmapRange(0, 101), "needs 0 <= low < high <= 100"),
        (lambda: Heatmap.SetHeatmapColorGradient(0, 7), "Unknown heat-map colour 0"),
        (
            lambda: Heatmap.CreateHeatmap(make(RGB, PyCorv.PixelFormat_RGB8)),
            "A heat map needs a mono image, not RGB8.",
        ),
    ],
    ids=["reversed", "above-100", "colour-0", "colour-image"],
)
def test_heatmaps_refuse_impossible_requests(heatmap_settings, call, text):
    with pytest.raises(CorvexException) as error:
        call()
    assert text in str(error.value)


# -- polarisation -------------------------------------------------------------------

# A 4 x 6 Polarized8 image: each 2 x 2 super-pixel holds I90 I45 / I135 I0.
I0 = numpy.array([[200, 10, 90], [0, 255, 60]], dtype=float)
I45 = numpy.array([[100, 20, 90], [0, 255, 30]], dtype=float)
I90 = numpy.array([[0, 30, 90], [0, 255, 0]], dtype=float)
I135 = numpy.array([[100, 40, 90], [0, 255, 30]], dtype=float)


def polarized():
    array = numpy.empty((4, 6), dtype=numpy.uint8)
    array[0::2, 0::2], array[0::2, 1::2] = I90, I45
    array[1::2, 0::2], array[1::2, 1::2] = I135, I0
    return make(array, PyCorv.PixelFormat_Polarized8)


S0 = (I0 + I45 + I90 + I135) / 2
S1 = I0 - I90
S2 = I45 - I135
with numpy.errstate(invalid="ignore", divide="ignore"):
    DOLP = numpy.where(S0 > 0, numpy.sqrt(S1**2 + S2**2) / numpy.where(S0 > 0, S0, 1), 0.0)
AOLP = numpy.degrees(0.5 * numpy.arctan2(S2, S1)) % 180.0

PRODUCTS = {
    "CreateStokesS0": S0 / 2,
    "CreateStokesS1": (S1 + 255) / 2,
    "CreateStokesS2": (S2 + 255) / 2,
    "CreateDolp": numpy.clip(DOLP, 0, 1) * 255,
    "CreateAolp": AOLP / 180 * 255,
    "CreateGlareReduced": numpy.minimum.reduce([I0, I45, I90, I135]),
}


@pytest.mark.parametrize("operation", sorted(PRODUCTS))
@pytest.mark.parametrize("form", ["plain", "algorithm", "destination", "destination-algorithm"])
def test_polarisation_products(operation, form):
    if operation == "CreateGlareReduced" and "algorithm" in form:
        pytest.skip("glare reduction takes no algorithm")
    expected = numpy.clip(rounded(PRODUCTS[operation]), 0, 255).astype(numpy.uint8)
    flat = getattr(_PyCorv, "ImageUtilityPolarization_" + operation)
    algorithm = (PyCorv.DEFAULT,) if "algorithm" in form else ()
    if form.startswith("destination"):
        made = PyCorv.Image.Create()
        assert flat(polarized(), made, *algorithm) is None
    else:
        made = flat(polarized(), *algorithm)
    assert made.GetPixelFormat() == PyCorv.PixelFormat_Mono8
    tolerance = 1 if operation == "CreateAolp" else 0  # atan2 near its branch
    assert numpy.abs(pixels(made).astype(int) - expected).max() <= tolerance


@pytest.mark.parametrize(
    "quadrant, plane",
    [
        (PyCorv.ImageUtilityPolarization_QUADRANT_I0, I0),
        (PyCorv.ImageUtilityPolarization_QUADRANT_I45, I45),
        (PyCorv.ImageUtilityPolarization_QUADRANT_I90, I90),
        (PyCorv.ImageUtilityPolarization_QUADRANT_I135, I135),
    ],
    ids=["I0", "I45", "I90", "I135"],
)
def test_polar_quadrants(quadrant, plane):
    made = Polarization.ExtractPolarQuadrant(polarized(), quadrant)
    assert numpy.array_equal(pixels(made), plane.astype(numpy.uint8))
    destination = PyCorv.Image.Create()
    assert Polarization.ExtractPolarQuadrant(polarized(), destination, quadrant) is None
    assert numpy.array_equal(pixels(destination), plane.astype(numpy.uint8))


def test_colour_polarised_products_are_demosaiced():
    array = numpy.tile(numpy.arange(8, dtype=numpy.uint8) * 30, (8, 1))
    source = make(array, PyCorv.PixelFormat_BayerRGPolarized8)
    assert Polarization.CreateStokesS0(source).GetPixelFormat() == PyCorv.PixelFormat_RGB8
    raw = Polarization.CreateStokesS0(source, PyCorv.NO_COLOR_PROCESSING)
    assert raw.GetPixelFormat() == PyCorv.PixelFormat_BayerRG8
    quadrant = Polarization.ExtractPolarQuadrant(
        source, PyCorv.ImageUtilityPolarization_QUADRANT_I0
    )
    assert quadrant.GetPixelFormat() == PyCorv.PixelFormat_BayerRG8


@pytest.mark.parametrize(
    "call, error, text",
    [
        (
            lambda: Polarization.CreateDolp(make(ramp(), PyCorv.PixelFormat_Mono8)),
            CorvexException,
            "Mono8",
        ),
        (
            lambda: Polarization.CreateAolp(polarized(), 42),
            CorvexException,
            "Unknown colour processing algorithm 42.",
        ),
        (
            lambda: Polarization.ExtractPolarQuadrant(polarized(), 4),
            CorvexException,
            "Unknown polarisation quadrant 4.",
        ),
    ],
    ids=["mono-source", "algorithm", "quadrant"],
)
def test_polarisation_errors(call, error, text):
    with pytest.raises(error) as info:
        call()
    assert text in str(info.value)


# -- argument messages shared by the utilities ---------------------------------------------


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda: _PyCorv.ImageUtilityCCM_CreateColorCorrected(make(RGB, 63), None),
            ValueError,
            "invalid null reference in method 'ImageUtilityCCM_CreateColorCorrected', argument 2 "
            "of type 'Corvex::CCMSettings const &'",
        ),
        (
            lambda: _PyCorv.ImageUtilityHeatmap_CreateHeatmap(None),
            ValueError,
            "invalid null reference in method 'ImageUtilityHeatmap_CreateHeatmap', argument 1 "
            "of type 'Corvex::ImagePtr const &'",
        ),
    ],
    ids=["null-settings", "null-source"],
)
def test_utility_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize(
    "call, prototypes",
    [
        (
            lambda: _PyCorv.ImageUtility_CreateScaled(make(SOURCE, 0), 0, "half"),
            [
                "Corvex::ImageUtility::CreateScaled(Corvex::ImagePtr const &,"
                "Corvex::ImageUtility::ImageScalingAlgorithm,double)",
                "Corvex::ImageUtility::CreateScaled(Corvex::ImagePtr const &,Corvex::ImagePtr &,"
                "Corvex::ImageUtility::ImageScalingAlgorithm,double)",
            ],
        ),
        (
            lambda: _PyCorv.ImageUtilityPolarization_ExtractPolarQuadrant(polarized(), "I0"),
            [
                "Corvex::ImageUtilityPolarization::ExtractPolarQuadrant(Corvex::ImagePtr const &,"
                "Corvex::ImageUtilityPolarization::PolarizationQuadrant)",
                "Corvex::ImageUtilityPolarization::ExtractPolarQuadrant(Corvex::ImagePtr const &,"
                "Corvex::ImagePtr &,Corvex::ImageUtilityPolarization::PolarizationQuadrant)",
            ],
        ),
        (
            lambda: _PyCorv.ImageUtilityPolarization_CreateAolp(polarized(), 1.5),
            [
                "Corvex::ImageUtilityPolarization::CreateAolp(Corvex::ImagePtr const &,"
                "Corvex::ColorProcessingAlgorithm)",
                "Corvex::ImageUtilityPolarization::CreateAolp(Corvex::ImagePtr const &)",
                "Corvex::ImageUtilityPolarization::CreateAolp(Corvex::ImagePtr const &,"
                "Corvex::ImagePtr &,Corvex::ColorProcessingAlgorithm)",
                "Corvex::ImageUtilityPolarization::CreateAolp(Corvex::ImagePtr const &,"
                "Corvex::ImagePtr &)",
            ],
        ),
    ],
    ids=["scaling-factor", "text-quadrant", "float-algorithm"],
)
def test_utility_calls_fitting_no_form_list_the_prototypes(call, prototypes):
    with pytest.raises(NotImplementedError) as error:
        call()
    assert str(error.value).endswith(
        "  Possible C/C++ prototypes are:\n" + "".join("    %s\n" % line for line in prototypes)
    )


def test_utility_classes_can_be_instantiated():
    for cls in (Utility, PyCorv.ImageUtilityCCM, Heatmap, Polarization):
        assert cls().thisown


# -- statistics ---------------------------------------------------------------------


def statistics_reference(array, channel, maximum=255):
    """(range_min, range_max, min, max, mean, histogram) of one channel of a mono or RGB array."""
    values = array.astype(float)
    if values.ndim == 3:
        red, green, blue = values[..., 0], values[..., 1], values[..., 2]
    else:
        red = green = blue = values
    if channel == PyCorv.GREY:
        data = values if values.ndim == 2 else (299 * red + 587 * green + 114 * blue + 500) // 1000
    elif channel in (PyCorv.RED, PyCorv.GREEN, PyCorv.BLUE):
        data = {PyCorv.RED: red, PyCorv.GREEN: green, PyCorv.BLUE: blue}[channel]
    elif channel == PyCorv.LIGHTNESS:
        high = numpy.maximum(numpy.maximum(red, green), blue)
        data = (high + numpy.minimum(numpy.minimum(red, green), blue) + 1) // 2
    else:
        raise ValueError(channel)
    data = data.astype(int).ravel()
    histogram = numpy.bincount(data, minlength=maximum + 1)
    return 0, maximum, data.min(), data.max(), data.mean(), histogram


STATISTICS_CASES = [
    (ramp(), PyCorv.PixelFormat_Mono8, PyCorv.GREY),
    (ramp(), PyCorv.PixelFormat_Mono8, PyCorv.RED),
    (RGB, PyCorv.PixelFormat_RGB8, PyCorv.GREY),
    (RGB, PyCorv.PixelFormat_RGB8, PyCorv.RED),
    (RGB, PyCorv.PixelFormat_RGB8, PyCorv.GREEN),
    (RGB, PyCorv.PixelFormat_RGB8, PyCorv.BLUE),
    (RGB[..., ::-1], PyCorv.PixelFormat_BGR8, PyCorv.BLUE),
]


@pytest.mark.parametrize(
    "array, pixel_format, channel",
    STATISTICS_CASES,
    ids=["mono-grey", "mono-red", "rgb-grey", "rgb-red", "rgb-green", "rgb-blue", "bgr-blue"],
)
@pytest.mark.parametrize("how", ["method", "flat", "constructor-pointer"])
def test_channel_statistics(array, pixel_format, channel, how):
    image = make(array, pixel_format)
    if how == "method":
        statistics = image.CalculateChannelStatistics(channel)
    elif how == "flat":
        statistics = _PyCorv.IImage_CalculateChannelStatistics(image.get(), channel)
    else:
        statistics = _PyCorv._SWIG_ImgPtr_CalculateChannelStatistics(image, channel)
    reference_array = array[..., ::-1] if pixel_format == PyCorv.PixelFormat_BGR8 else array
    range_min, range_max, least, most, mean, histogram = statistics_reference(
        reference_array, channel
    )
    assert statistics.channel == channel
    assert (statistics.range_min, statistics.range_max) == (range_min, range_max)
    assert (statistics.pixel_value_min, statistics.pixel_value_max) == (least, most)
    assert statistics.num_pixel_values == range_max - range_min + 1
    assert statistics.pixel_value_mean == pytest.approx(mean, rel=1e-5)
    array_out = statistics.histogram
    assert array_out.dtype == numpy.int32 and array_out.shape == (statistics.num_pixel_values,)
    assert array_out.flags.c_contiguous and array_out.flags.writeable and array_out.flags.owndata
    assert numpy.array_equal(array_out, histogram)


def test_lightness_and_sixteen_bit_ranges():
    statistics = make(RGB, PyCorv.PixelFormat_RGB8).CalculateChannelStatistics(PyCorv.LIGHTNESS)
    *_, mean, histogram = statistics_reference(RGB, PyCorv.LIGHTNESS)
    assert numpy.array_equal(statistics.histogram, histogram)
    wide = ramp(dtype=numpy.uint16, step=1000)
    statistics = make(wide, PyCorv.PixelFormat_Mono16).CalculateChannelStatistics(PyCorv.GREY)
    assert (statistics.range_min, statistics.range_max) == (0, 65535)
    assert statistics.num_pixel_values == 65536 == len(statistics.histogram)
    assert statistics.histogram.sum() == wide.size
    assert (statistics.pixel_value_min, statistics.pixel_value_max) == (wide.min(), wide.max())


def test_histogram_is_a_snapshot_held_by_the_record():
    array = ramp()
    image = make(array, PyCorv.PixelFormat_Mono8)
    statistics = image.CalculateChannelStatistics(PyCorv.GREY)
    first = statistics.histogram
    assert statistics.histogram is first  # the same array each time
    image.ResetImage(6, 4, 0, 0, PyCorv.PixelFormat_Mono8, numpy.zeros((4, 6), numpy.uint8))
    assert numpy.array_equal(first, numpy.bincount(array.ravel(), minlength=256))
    held = sys.getrefcount(first)
    replacement = numpy.zeros(3, numpy.int32)
    statistics.histogram = replacement
    assert statistics.histogram is replacement
    assert _PyCorv.ChannelStatistics_histogram_set(statistics, replacement) is None
    assert sys.getrefcount(first) == held - 1  # the record gave its reference back
    statistics.pixel_value_mean = 1.5
    statistics.num_pixel_values = 3
    assert (statistics.pixel_value_mean, statistics.num_pixel_values) == (1.5, 3)
    del statistics
    assert replacement.sum() == 0  # still alive, our reference


def test_statistics_of_an_empty_image_and_disabled_channels():
    with pytest.raises(CorvexException):
        PyCorv.Image.Create().CalculateChannelStatistics(PyCorv.GREY)
    with pytest.raises(CorvexException):
        make(ramp(), PyCorv.PixelFormat_Mono8).CalculateChannelStatistics(
            PyCorv.NUM_STATISTICS_CHANNELS
        )


@pytest.mark.parametrize(
    "call, error, message",
    [
        (
            lambda: _PyCorv.new_ChannelStatistics(make(SOURCE, 0), PyCorv.GREY),
            TypeError,
            "in method 'new_ChannelStatistics', argument 1 of type 'IImage *'",
        ),
        (
            lambda: _PyCorv.new_ChannelStatistics(None, None),
            ValueError,
            "invalid null reference in method 'new_ChannelStatistics', argument 2 of type "
            "'StatisticsChannel'",
        ),
        (
            lambda: make(SOURCE, 0).CalculateChannelStatistics("GREY"),
            TypeError,
            "in method '_SWIG_ImgPtr_CalculateChannelStatistics', argument 2 of type "
            "'Corvex::StatisticsChannel'",
        ),
        (
            lambda: make(SOURCE, 0).CalculateStatistics(None),
            ValueError,
            "invalid null reference in method '_SWIG_ImgPtr_CalculateStatistics', argument 2 of "
            "type 'Corvex::ImageStatistics &'",
        ),
        (
            lambda: _PyCorv.IImage_CalculateStatistics(make(SOURCE, 0).get(), None),
            ValueError,
            "invalid null reference in method 'IImage_CalculateStatistics', argument 2 of type "
            "'Corvex::ImageStatistics &'",
        ),
    ],
    ids=["image-pointer", "null-channel", "text-channel", "null-statistics", "flat-null"],
)
def test_statistics_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


def test_statistics_members_are_not_on_image():
    assert not hasattr(_PyCorv, "Image_CalculateStatistics")
    assert not hasattr(_PyCorv, "Image_CalculateChannelStatistics")
