"""Memory handed over from Python is bounded by its own length: user buffers
the camera writes frames into, zipped descriptions a node map reads, and
texts given with a character count. Wrapped objects are no memory."""

import io
import zipfile

import _PyCorv
import numpy as np
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)
from genapi_support import BENCH_XML


def gcstring_proxy(*args):
    import PyCorv as module  # the name PyCorv is the fixture here

    return module.gcstring(*args)


def assigned(text, count):
    target = gcstring_proxy()
    target.assign(text, count)  # returns a reference to target itself
    return target


# ---- register reads ----


@pytest.mark.parametrize("length", [4096, 2**31, 2**40, 2**62, 2**63 - 1])
@pytest.mark.parametrize(
    "read",
    [
        lambda PyCorv, node, length: PyCorv.CRegisterPtr(node).Get(length),
        lambda PyCorv, node, length: _PyCorv.IRegister_Get(
            PyCorv.CRegisterPtr(node).__deref__(), length
        ),
    ],
    ids=["pointer", "flat"],
)
def test_register_read_longer_than_the_register_allocates_nothing(PyCorv, mono, read, length):
    node = mono.GetNodeMap().GetNode("WidthReg")
    own_length = PyCorv.CRegisterPtr(node).GetLength()
    assert own_length < 4096
    with pytest.raises(PyCorv.CorvexException) as info:  # not MemoryError, nor a huge array
        read(PyCorv, node, length)
    assert info.value.errorcode == PyCorv.GENICAM_ERR_INVALID_ARGUMENT
    assert "Buffer length %d does not fit the register length %d of WidthReg" % (
        length,
        own_length,
    ) in str(info.value)
    assert read(PyCorv, node, own_length).shape == (own_length,)  # the register still reads


def test_typed_enumeration_member_count_is_bounded(PyCorv, mono):
    pixel_format = mono.PixelFormat
    with pytest.raises(PyCorv.CorvexException) as info:  # not gigabytes of table, nor MemoryError
        _PyCorv.IEnumReference_SetNumEnums(pixel_format, 2**31 - 1)
    assert info.value.errorcode == PyCorv.GENICAM_ERR_INVALID_ARGUMENT
    assert "2147483647 members is more than an enumeration type has" in str(info.value)
    assert pixel_format.GetValue() == PyCorv.PixelFormat_Mono8  # the mapping is untouched


# ---- user buffers ----


@pytest.mark.parametrize(
    "memory, error, text",
    [
        (lambda: gcstring_proxy("abc"), TypeError, "not a wrapped 'gcstring' object"),
        (lambda: _PyCorv.new_gcstring("abc"), TypeError, "not a wrapped 'SwigPyObject' object"),
        (lambda: bytes(1 << 20), TypeError, "writable, C-contiguous"),
        (lambda: np.zeros((64, 64), np.uint8)[:, ::2], TypeError, "writable, C-contiguous"),
    ],
    ids=["gcstring", "bare pointer", "bytes", "strided array"],
)
def test_user_memory_must_be_a_writable_buffer(PyCorv, mono, memory, error, text):
    before = mono.GetUserBufferCount()
    with pytest.raises(error, match=r"in method '_SWIG_CamPtr_SetUserBuffers', argument 2") as info:
        mono.SetUserBuffers(memory(), 1 << 20)
    assert text in str(info.value)
    assert mono.GetUserBufferCount() == before


@pytest.mark.parametrize("size", [1001, 2**64 - 1])
def test_user_memory_size_is_bounded_by_the_buffer(mono, size):
    with pytest.raises(ValueError, match="exceeds the buffer's 1000 bytes"):
        mono.SetUserBuffers(bytearray(1000), size)


def test_user_buffers_while_streaming_are_refused_at_once(PyCorv, mono):
    memory = bytearray(4 * mono.PayloadSize.GetValue())
    mono.BeginAcquisition()
    with pytest.raises(PyCorv.CorvexException) as info:
        mono.SetUserBuffers(memory, len(memory))
    assert info.value.errorcode == PyCorv.CORVEX_ERR_RESOURCE_IN_USE
    with pytest.raises(ValueError, match="exceeds"):
        mono.SetUserBuffers(memory, 2**64 - 1)


def test_frames_land_in_the_user_memory_while_it_is_held(PyCorv, mono):
    payload = mono.PayloadSize.GetValue()
    memory = bytearray(3 * payload)
    mono.SetBufferOwnership(PyCorv.BUFFER_OWNERSHIP_USER)
    try:
        mono.SetUserBuffers(memory, len(memory))
        assert (mono.GetUserBufferCount(), mono.GetUserBufferSize()) == (3, payload)
        with pytest.raises(BufferError):
            memory.extend(b"x")  # held: it cannot move under the camera
        mono.BeginAcquisition()
        image = mono.GetNextImage(5000)
        pixels = bytes(image.GetNDArray().tobytes())
        image.Release()
        mono.EndAcquisition()
        assert any(pixels) and pixels in bytes(memory)
        # Replacing the memory lets the old one go once no image points into it.
        numpy_memory = np.zeros(2 * payload, np.uint8)
        mono.SetUserBuffers(numpy_memory, numpy_memory.nbytes)
        memory.extend(b"x")
        assert mono.GetUserBufferCount() == 2
    finally:
        mono.SetBufferOwnership(PyCorv.BUFFER_OWNERSHIP_SYSTEM)


def test_user_memory_none_still_reaches_the_sdk(PyCorv, mono):
    with pytest.raises(PyCorv.CorvexException, match="-1009"):
        mono.SetUserBuffers(None, 1000)


# ---- zipped descriptions ----


def zipped(text):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("description.xml", text)
    return data.getvalue()


@pytest.mark.parametrize(
    "make", [bytes, bytearray, memoryview, lambda b: np.frombuffer(b, np.uint8)]
)
@pytest.mark.parametrize("through", ["NodeMap", "INodeMapDyn", "CNodeMapDynPtr"])
def test_zip_data_from_bytes_like_objects(PyCorv, make, through):
    data = zipped(BENCH_XML)
    node_map = PyCorv.NodeMap()
    target = {
        "NodeMap": lambda: node_map,
        "INodeMapDyn": lambda: PyCorv.CNodeMapDynPtr(node_map).__call__(),
        "CNodeMapDynPtr": lambda: PyCorv.CNodeMapDynPtr(node_map),
    }[through]()
    target.LoadXMLFromZIPData(make(data), len(data))
    assert node_map.GetNode("Gain") is not None


@pytest.mark.parametrize(
    "data, size, error, text",
    [
        (lambda: gcstring_proxy("abc"), 10**6, TypeError, "bytes-like object"),
        (lambda: zipped(BENCH_XML), 10**9, ValueError, "exceeds the"),
        (lambda: zipped(BENCH_XML), 2**64 - 1, ValueError, "exceeds the"),
    ],
    ids=["wrapped object", "beyond the bytes", "largest size"],
)
def test_zip_data_is_never_read_past_its_end(PyCorv, data, size, error, text):
    node_map = PyCorv.NodeMap()
    with pytest.raises(error, match="in method 'NodeMap_LoadXMLFromZIPData'") as info:
        node_map.LoadXMLFromZIPData(data(), size)
    assert text in str(info.value)
    assert node_map.GetNumNodes() == 0


def test_zip_data_shorter_than_the_archive_is_an_sdk_error(PyCorv):
    data = zipped(BENCH_XML)
    with pytest.raises(PyCorv.CorvexException):
        PyCorv.NodeMap().LoadXMLFromZIPData(data, len(data) // 2)


def with_declared_size(archive, size):
    """The archive with its entry's uncompressed size, in the local and the
    central header, replaced by `size`."""
    data = bytearray(archive)
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        start = data.index(signature)
        data[start + offset : start + offset + 4] = size.to_bytes(4, "little")
    return bytes(data)


@pytest.mark.parametrize(
    "declared, text",
    [(0x7FFFFFF0, "ends before the size its entry declares"), (10, "holds more than")],
    ids=["size beyond the content", "size short of the content"],
)
def test_zip_entry_size_is_checked_not_trusted(PyCorv, declared, text):
    data = with_declared_size(zipped(BENCH_XML), declared)
    with pytest.raises(PyCorv.CorvexException, match=text):
        PyCorv.NodeMap().LoadXMLFromZIPData(data, len(data))


# ---- texts with a count ----


@pytest.mark.parametrize(
    "make, expected",
    [
        (lambda: gcstring_proxy("abcdef", 3), "abc"),
        (lambda: gcstring_proxy("abc", 10**6), "abc"),
        (lambda: gcstring_proxy("abc", 2**64 - 1), "abc"),
        (lambda: gcstring_proxy("", 50), ""),
        (lambda: assigned("xyz", 2), "xy"),
        (lambda: assigned("xyz", 10**6), "xyz"),
    ],
)
def test_counts_stop_at_the_end_of_the_text(make, expected):
    text = make()
    assert (text.c_str(), text.size()) == (expected, len(expected))


def test_find_with_a_count_stops_at_the_end_of_the_text():
    text = gcstring_proxy("abcabc")
    assert text.find("bc", 2, 2) == 4
    assert text.find("bc", 0, 10**6) == 1
    assert text.find("bcx", 0, 10**6) == _PyCorv.cvar.gcstring_npos
