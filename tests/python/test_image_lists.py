"""Image lists: a sequence of counted images, subclassable in Python."""

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)


@pytest.fixture
def images(PyCorv, mono, color):
    """Three images: two mono 640x480, one Bayer 320x240 (their buffers go back at the end)."""
    grabbed = []
    for camera, count in ((mono, 2), (color, 1)):
        camera.BeginAcquisition()
        grabbed += [camera.GetNextImage(2000) for _ in range(count)]
    yield grabbed
    for image in grabbed:
        image.Release()
    mono.EndAcquisition()
    color.EndAcquisition()


def test_list_operations(PyCorv, images):
    mono1, mono2, bayer = images
    parts = PyCorv.ImageList()
    for image in images:
        parts.Add(image)
    assert len(parts) == parts.GetSize() == 3
    assert [image.GetFrameID() for image in parts] == [image.GetFrameID() for image in images]
    assert parts.GetByPixelFormat(PyCorv.PixelFormat_BayerRG8).GetWidth() == 320
    copy = PyCorv.ImageList(parts)
    parts.RemoveByPixelFormat(PyCorv.PixelFormat_Mono8)
    assert len(parts) == 1 and len(copy) == 3
    parts.Append(copy)
    assert len(parts) == 4
    parts.RemoveByIndex(0)
    parts.Clear()
    assert len(parts) == 0 and len(copy) == 3
    kept = copy.GetByIndex(2)
    del copy  # the list's references go, the pointer's stays
    assert kept.GetWidth() == 320


def test_list_errors(PyCorv, images):
    parts = PyCorv.ImageList()
    parts.Add(images[0])
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        parts[1]
    with pytest.raises(PyCorv.CorvexException):
        parts.GetByIndex(1)
    with pytest.raises(
        OverflowError, match=r"in method 'ImageList_GetByIndex', argument 2 of type 'unsigned int'"
    ):
        parts.GetByIndex(-1)
    with pytest.raises(
        OverflowError, match=r"in method 'IImageList___getitem__', argument 2 of type 'size_t'"
    ):
        parts[-1]
    with pytest.raises(ValueError) as info:
        parts.Add(None)
    assert (
        str(info.value)
        == "invalid null reference in method 'ImageList_Add', argument 2 of type 'Corvex::ImagePtr'"
    )
    with pytest.raises(NotImplementedError) as info:
        PyCorv.ImageList("x")
    assert str(info.value).endswith(
        "    Corvex::ImageList::ImageList()\n"
        "    Corvex::ImageList::ImageList(PyObject *,Corvex::ImageList const &)\n"
    )
    with pytest.raises(PyCorv.CorvexException):
        parts.GetByPixelFormat(PyCorv.PixelFormat_RGB8)


def test_list_subclass_is_reached_by_native_calls(PyCorv, images):
    class Counted(PyCorv.ImageList):
        def GetSize(self):
            return PyCorv.ImageList.GetSize(self) * 10

    counted = Counted()
    counted.Add(images[0])
    assert _PyCorv.IImageList_GetSize(counted) == len(counted) == 10
    assert _PyCorv.ImageList_GetSize(counted) == 1
    assert len(list(counted)) == 1  # indexing is the SDK's own
    merged = PyCorv.ImageList()
    # Append asks the subclass for its size, then for elements that are not there: the
    # SDK's refusal, raised in the Python method, comes back as a director error.
    with pytest.raises(RuntimeError, match="In method 'GetByIndex': CorvexException"):
        merged.Append(counted)
