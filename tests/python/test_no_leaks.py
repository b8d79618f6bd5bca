"""Wrappers free their temporaries on every path: repeating calls, failing
ones included, leaves neither Python objects nor native memory behind."""

import ctypes
import gc

import pytest

PyCorv = pytest.importorskip("PyCorv")
_PyCorv = pytest.importorskip("_PyCorv")


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks")
        + ("uordblks", "fordblks", "keepcost")
    ]


_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = _MallInfo2


def native_bytes_in_use():
    """Bytes the C allocator has handed out and not had back: exact to the
    byte, unlike the resident set, which moves in pages and arenas."""
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def calls():
    s = PyCorv.gcstring("abcdef")
    yield lambda: s.find("cd", 1)
    yield lambda: s.substr(1, 3)
    yield lambda: PyCorv.Tokenize("a b c d e f")
    yield lambda: PyCorv.UrlEncode("a b/c" * 20)
    yield lambda: PyCorv.GetValueOfEnvironmentVariable("PATH")
    yield lambda: PyCorv.gcstring(b"bytes\0tail")
    yield lambda: PyCorv.LibraryVersion()
    yield lambda: PyCorv.node_vector(3)
    yield lambda: list(PyCorv.int64_autovector_t(4))
    # failing paths: conversion errors, null references, no matching form, SDK errors
    yield lambda: _PyCorv.gcstring_find(s, "x" * 100, -1)
    yield lambda: _PyCorv.gcstring_swap(s, None)
    yield lambda: _PyCorv.UrlEncode(5)
    yield lambda: _PyCorv.gcstring_substr(s, 100)
    yield lambda: _PyCorv.ThrowBadAlloc()


@pytest.mark.parametrize("call", list(calls()), ids=lambda c: c.__code__.co_firstlineno)
def test_repeated_calls_do_not_grow(call):
    def run(n):
        for _ in range(n):
            try:
                call()
            except Exception:
                pass

    run(2000)  # warm caches and free lists
    gc.collect()
    objects, memory = len(gc.get_objects()), native_bytes_in_use()
    run(20000)
    gc.collect()
    assert len(gc.get_objects()) - objects < 50
    # Less than one byte per call: a leak of even the smallest allocation
    # (a few bytes, 32 with the allocator's header) per call shows.
    growth = native_bytes_in_use() - memory
    assert growth < 20000, "native memory grew by %d bytes over 20000 calls" % growth
