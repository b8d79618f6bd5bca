"""Saving images with and without option records, loading them back, and the
option records themselves."""

import _PyCorv
import numpy
import PyCorv
import pytest
from PIL import Image as PillowImage
from PyCorv import CorvexException

RECORD_DEFAULTS = [
    ("PNGOption", {"interlaced": False, "compressionLevel": 6}),
    ("PPMOption", {"binaryFile": True}),
    ("PGMOption", {"binaryFile": True}),
    ("TIFFOption", {"compression": 7}),
    ("JPEGOption", {"progressive": False, "quality": 75}),
    ("JPG2Option", {"quality": 16}),
    ("BMPOption", {"indexedColor_8bit": False}),
    ("SIOption", {}),
]


def image(pixel_format="PixelFormat_Mono8", channels=1):
    shape = (12, 16, channels) if channels > 1 else (12, 16)
    data = (numpy.arange(numpy.prod(shape)) * 7 % 256).astype(numpy.uint8).reshape(shape)
    created = PyCorv.Image.Create(16, 12, 0, 0, getattr(PyCorv, pixel_format), data)
    return created, data


@pytest.mark.parametrize("name, defaults", RECORD_DEFAULTS, ids=[r[0] for r in RECORD_DEFAULTS])
def test_record_defaults_and_flat_accessors(name, defaults):
    record = getattr(PyCorv, name)()
    for field, value in defaults.items():
        assert getattr(record, field) == value and type(getattr(record, field)) is type(value)
        assert getattr(_PyCorv, "%s_%s_get" % (name, field))(record) == value
    reserved = getattr(_PyCorv, "%s_reserved_get" % name)(record)
    assert reserved is not None
    getattr(_PyCorv, "%s_reserved_set" % name)(record, reserved)
    with pytest.raises(ValueError) as error:
        getattr(_PyCorv, "%s_reserved_set" % name)(record, None)
    assert "invalid null reference in variable 'reserved' of type 'unsigned int [16]'" in str(
        error.value
    )


@pytest.mark.parametrize(
    "record, field, value, error",
    [
        ("JPEGOption", "quality", -1, OverflowError),
        ("PNGOption", "compressionLevel", 2**32, OverflowError),
        ("PNGOption", "compressionLevel", "6", TypeError),
        ("BMPOption", "indexedColor_8bit", 1, TypeError),
    ],
)
def test_record_fields_refuse_bad_values(record, field, value, error):
    with pytest.raises(error):
        setattr(getattr(PyCorv, record)(), field, value)


def test_record_fields_keep_values():
    record = PyCorv.JPEGOption()
    record.quality, record.progressive = 90, True
    assert (record.quality, record.progressive) == (90, True)


# name, how to save, Pillow's name for the file, lossless, pixel format loaded back
# (None: the library does not read the file back)
SAVES = [
    ("a.png", (), "PNG", True, "Mono8"),
    ("a.raw", (PyCorv.PNG,), "PNG", True, None),
    ("a.pgm", (), "PPM", True, "Mono8"),
    ("a.bmp", (), "BMP", True, "RGB8"),  # 24-bit unless an indexed file is asked for
    ("a.tif", (), "TIFF", True, "Mono8"),
    ("a.jpg", (), "JPEG", False, "Mono8"),
    ("a.bin", (3,), "JPEG", False, None),
    ("a.png", ("PNGOption",), "PNG", True, "Mono8"),
    ("a.pgm", ("PGMOption",), "PPM", True, "Mono8"),
    ("a.tif", ("TIFFOption",), "TIFF", True, "Mono8"),
    ("a.jpg", ("JPEGOption",), "JPEG", False, "Mono8"),
    ("a.bmp", ("BMPOption",), "BMP", True, "RGB8"),
]


@pytest.mark.parametrize("name, how, pillow_format, lossless, loaded_format", SAVES)
def test_save_and_load(tmp_path, name, how, pillow_format, lossless, loaded_format):
    source, data = image()
    path = str(tmp_path / name)
    arguments = [getattr(PyCorv, a)() if isinstance(a, str) else a for a in how]
    assert source.Save(path, *arguments) is None
    with PillowImage.open(path) as opened:
        assert opened.format == pillow_format and opened.size == (16, 12)
        if lossless:
            assert numpy.array_equal(numpy.asarray(opened.convert("L")), data)
    if loaded_format is None:
        return
    loaded = PyCorv.Image.Load(path)
    assert (loaded.GetWidth(), loaded.GetHeight(), loaded.GetPixelFormat()) == (
        16,
        12,
        getattr(PyCorv, "PixelFormat_" + loaded_format),
    )
    if lossless:
        pixels = loaded.GetNDArray()
        assert numpy.array_equal(pixels if pixels.ndim == 2 else pixels[..., 0], data)


def test_colour_png_round_trip(tmp_path):
    source, data = image("PixelFormat_RGB8", 3)
    path = str(tmp_path / "c.png")
    _PyCorv.IImage_Save(source.get(), path)
    with PillowImage.open(path) as opened:
        assert opened.mode == "RGB" and numpy.array_equal(numpy.asarray(opened), data)
    loaded = _PyCorv.Image_Load(path, PyCorv.PNG)
    assert loaded.GetPixelFormat() == PyCorv.PixelFormat_RGB8
    assert numpy.array_equal(loaded.GetNDArray(), data)


def test_own_format_keeps_everything(tmp_path):
    source, data = image("PixelFormat_Mono8")
    path = str(tmp_path / "a.cvxi")
    _PyCorv.IImage_Save(source.get(), path, PyCorv.SIOption())
    loaded = PyCorv.Image.Load(path)
    assert loaded.GetPixelFormat() == PyCorv.PixelFormat_Mono8
    assert numpy.array_equal(loaded.GetNDArray(), data)


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda i, p: i.Save(p, None), ValueError, "invalid null reference in method"),
        (lambda i, p: i.Save(5), NotImplementedError, "'_SWIG_ImgPtr_Save'"),
        (lambda i, p: i.Save(p + ".nosuchformat"), CorvexException, ""),
        (lambda i, p: PyCorv.Image.Load(p + "/missing.png"), CorvexException, ""),
    ],
    ids=["None-option", "name", "extension", "missing"],
)
def test_save_and_load_failures(tmp_path, call, error, text):
    source, _ = image()
    with pytest.raises(error) as raised:
        call(source, str(tmp_path))
    assert text in str(raised.value)


def test_save_reports_its_forms():
    source, _ = image()
    with pytest.raises(NotImplementedError) as raised:
        _PyCorv._SWIG_ImgPtr_Save(source, "a.png", "PNG")
    lines = str(raised.value).splitlines()
    assert (
        lines[0] == "Wrong number or type of arguments for overloaded function '_SWIG_ImgPtr_Save'."
    )
    assert [line.strip() for line in lines[2:]] == [
        "Corvex::IImage::Save(char const *,Corvex::ImageFileFormat) const",
        "Corvex::IImage::Save(char const *) const",
    ] + [
        "Corvex::IImage::Save(char const *,Corvex::%s &) const" % record
        for record in ("PNGOption", "PPMOption", "PGMOption", "TIFFOption", "JPEGOption")
        + ("JPG2Option", "BMPOption", "SIOption")
    ]
