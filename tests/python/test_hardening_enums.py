"""Enumeration arguments are whole C ints: a value that names no member of its
enumeration (from a Python integer or a stored file) is refused by the SDK's
own range check with an error the user can act on, and changes nothing."""

import numpy as np
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)

OUT_OF_RANGE = [-(2**31), -7, 12345, 2**31 - 1]


@pytest.fixture
def processor(PyCorv):
    return PyCorv.ImageProcessor()


# (object fixture, setter, getter or None, message)
SETTINGS = [
    (
        "processor",
        "SetColorProcessing",
        "GetColorProcessing",
        "Unknown colour processing algorithm",
    ),
    ("mono", "SetBufferOwnership", "GetBufferOwnership", "Unknown buffer ownership"),
    (
        "system",
        "SetLoggingEventPriorityLevel",
        "GetLoggingEventPriorityLevel",
        "Unknown logging level",
    ),
]


@pytest.mark.parametrize("value", OUT_OF_RANGE)
@pytest.mark.parametrize("owner, setter, getter, message", SETTINGS, ids=[s[1] for s in SETTINGS])
def test_values_outside_an_enumeration_are_refused(
    request, PyCorv, owner, setter, getter, message, value
):
    target = request.getfixturevalue(owner)
    before = getattr(target, getter)()
    with pytest.raises(PyCorv.CorvexException) as info:
        getattr(target, setter)(value)
    assert info.value.errorcode == PyCorv.CORVEX_ERR_INVALID_PARAMETER
    assert message in str(info.value)
    assert getattr(target, getter)() == before


@pytest.mark.parametrize("value", OUT_OF_RANGE)
def test_saving_in_a_format_that_does_not_exist_is_refused(PyCorv, tmp_path, value):
    image = PyCorv.Image.Create(4, 2, 0, 0, PyCorv.PixelFormat_Mono8, np.zeros(8, np.uint8))
    target = tmp_path / "frame.bin"
    with pytest.raises(PyCorv.CorvexException) as info:
        image.Save(str(target), value)
    assert info.value.errorcode == PyCorv.CORVEX_ERR_INVALID_PARAMETER
    assert "image file format" in str(info.value)
    assert not target.exists()
