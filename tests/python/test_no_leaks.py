"""Wrappers free their temporaries on every path: repeating calls, failing
ones included, leaves neither Python objects nor native memory behind."""

import gc

import pytest

PyCorv = pytest.importorskip("PyCorv")
_PyCorv = pytest.importorskip("_PyCorv")


def rss_kib():
    with open("/proc/self/statm") as f:
        pages = int(f.read().split()[1])
    return pages * 4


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
    objects, memory = len(gc.get_objects()), rss_kib()
    run(20000)
    gc.collect()
    assert len(gc.get_objects()) - objects < 50
    assert rss_kib() - memory < 1024, "native memory grew"
