"""Importing the module against an unusable NumPy fails with ImportError after
the particular reason was printed; a fake but compatible C interface passes."""

import textwrap

import pytest

IMPORT_FAILED = "numpy.core.multiarray failed to import"

# A C-interface table made with ctypes: slot 0 reports the ABI version, slot
# 210 the byte order and slot 211 the feature version.
FAKE_TABLE = textwrap.dedent("""
    import ctypes
    _version = ctypes.CFUNCTYPE(ctypes.c_uint)
    _endian = ctypes.CFUNCTYPE(ctypes.c_int)
    _keep = [_version(lambda: {abi}), _endian(lambda: {endian}), _version(lambda: {feature})]
    _table = (ctypes.c_void_p * 212)()
    _table[0] = ctypes.cast(_keep[0], ctypes.c_void_p).value
    _table[210] = ctypes.cast(_keep[1], ctypes.c_void_p).value
    _table[211] = ctypes.cast(_keep[2], ctypes.c_void_p).value
    _new = ctypes.pythonapi.PyCapsule_New
    _new.restype = ctypes.py_object
    _new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    _ARRAY_API = _new(ctypes.addressof(_table), None, None)
""")

PROBE = textwrap.dedent("""
    import sys
    try:
        import _PyCorv
    except ImportError as error:
        sys.stderr.flush()
        print("ImportError:", error)
    else:
        print("imported", _PyCorv.cvar.EVENT_TIMEOUT_NONE)
""")


def fake_numpy(root, multiarray):
    package = root / "numpy"
    (package / "core").mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "core" / "__init__.py").write_text("")
    if multiarray is not None:
        (package / "core" / "multiarray.py").write_text(multiarray)
    return str(root)


def table(abi=0x1000009, feature=0xC, endian=1):
    return FAKE_TABLE.format(abi=abi, feature=feature, endian=endian)


@pytest.mark.parametrize(
    "multiarray, reason",
    [
        (None, "ImportError: " + IMPORT_FAILED),
        ("raise ImportError('broken build')", "ImportError: " + IMPORT_FAILED),
        ("", "AttributeError: _ARRAY_API not found"),
        ("_ARRAY_API = 5", "RuntimeError: _ARRAY_API is not PyCapsule object"),
        (
            table(abi=0x1000008),
            "RuntimeError: module compiled against ABI version 0x1000009 but this version of numpy is 0x1000008",
        ),
        (
            table(feature=0xB),
            "RuntimeError: module compiled against API version 0xc but this version of numpy is 0xb",
        ),
        (table(endian=0), "RuntimeError: FATAL: module compiled as unknown endian"),
        (
            table(endian=2),
            "RuntimeError: FATAL: module compiled as little endian, but detected different endianness at runtime",
        ),
    ],
    ids=[
        "no-multiarray",
        "multiarray-raises",
        "no-api",
        "api-not-capsule",
        "abi",
        "feature",
        "unknown-endian",
        "big-endian",
    ],
)
def test_unusable_numpy_fails_the_import(tmp_path, fresh_python, multiarray, reason):
    result = fresh_python(PROBE, path=[fake_numpy(tmp_path, multiarray)])
    assert result.stdout == "ImportError: %s\n" % IMPORT_FAILED
    assert result.stderr.rstrip("\n").splitlines()[-1] == reason


def test_compatible_interface_is_accepted(tmp_path, fresh_python):
    result = fresh_python(PROBE, path=[fake_numpy(tmp_path, table(feature=0xD))])
    assert result.stdout == "imported 0\n", result.stderr
    assert result.stderr == ""
