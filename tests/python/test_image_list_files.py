"""Image lists saved to one file and loaded again."""

import _PyCorv
import numpy
import pytest


@pytest.fixture(scope="module")
def PyCorv():
    import PyCorv

    return PyCorv


def make_image(PyCorv, pixel_format, width, height, seed):
    channels = {"PixelFormat_Mono8": 1, "PixelFormat_RGB8": 3, "PixelFormat_Mono16": 2}[
        pixel_format
    ]
    data = numpy.random.default_rng(seed).integers(
        0, 256, width * height * channels, dtype=numpy.uint8
    )
    return PyCorv.Image.Create(width, height, 0, 0, getattr(PyCorv, pixel_format), data)


@pytest.fixture
def parts(PyCorv):
    images = [
        make_image(PyCorv, "PixelFormat_Mono8", 16, 12, 1),
        make_image(PyCorv, "PixelFormat_RGB8", 8, 6, 2),
        make_image(PyCorv, "PixelFormat_Mono16", 5, 3, 3),
    ]
    listed = PyCorv.ImageList()
    for image in images:
        listed.Add(image)
    return listed


@pytest.mark.parametrize("how", ["method", "flat"])
def test_round_trip_keeps_every_image(PyCorv, parts, tmp_path, how):
    path = str(tmp_path / "parts.cvxl")
    if how == "method":
        parts.Save(path)
        loaded = PyCorv.ImageList.Load(path)
    else:
        _PyCorv.ImageList_Save(parts, path)
        loaded = _PyCorv.ImageList_Load(path)
    assert isinstance(loaded, PyCorv.ImageList)
    assert len(loaded) == loaded.GetSize() == len(parts) == 3
    for original, copy in zip(parts, loaded):
        assert copy.GetPixelFormat() == original.GetPixelFormat()
        assert (copy.GetWidth(), copy.GetHeight()) == (original.GetWidth(), original.GetHeight())
        assert numpy.array_equal(copy.GetNDArray(), original.GetNDArray())
    # The loaded list is a list like any other: it finds, removes and saves again.
    assert loaded.GetByPixelFormat(PyCorv.PixelFormat_RGB8).GetWidth() == 8
    loaded.RemoveByIndex(0)
    loaded.Save(path)
    assert len(PyCorv.ImageList.Load(path)) == 2


def test_empty_list_and_unicode_names(PyCorv, tmp_path):
    path = str(tmp_path / "leer-ä.cvxl")
    PyCorv.ImageList().Save(path)
    assert len(PyCorv.ImageList.Load(path)) == 0


def test_unreadable_or_corrupt_files_raise(PyCorv, parts, tmp_path):
    good = tmp_path / "good.cvxl"
    parts.Save(str(good))
    data = good.read_bytes()
    cases = {
        "missing": None,
        "not a list": b"JUNK" + data[4:],
        "truncated": data[: len(data) // 2],
        "trailing bytes": data + b"\0",
        "header only, more images claimed": data[:16],
    }
    for what, content in cases.items():
        path = tmp_path / ("%s.cvxl" % what.replace(" ", "_").replace(",", ""))
        if content is not None:
            path.write_bytes(content)
        with pytest.raises(PyCorv.CorvexException):
            PyCorv.ImageList.Load(str(path))
    with pytest.raises(PyCorv.CorvexException):
        parts.Save(str(tmp_path / "no-such-dir" / "parts.cvxl"))


def test_argument_errors(PyCorv, parts):
    with pytest.raises(
        TypeError, match=r"in method 'ImageList_Load', argument 1 of type 'char const \*'"
    ):
        PyCorv.ImageList.Load(5)
    with pytest.raises(
        TypeError, match=r"in method 'ImageList_Save', argument 2 of type 'char const \*'"
    ):
        parts.Save(5)


def test_subclass_save_is_reached_and_can_call_the_sdk(PyCorv, parts, tmp_path):
    saved = []

    class Recording(PyCorv.ImageList):
        def Save(self, filename):
            saved.append(filename)
            PyCorv.ImageList.Save(self, filename)

    recording = Recording()
    recording.Append(parts)
    path = str(tmp_path / "sub.cvxl")
    _PyCorv.IImageList_Save(recording, path)  # a native call reaches the override
    assert saved == [path]
    assert len(PyCorv.ImageList.Load(path)) == 3
