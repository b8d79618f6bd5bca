"""The GenICam utility functions: environment, URLs, tokens, files, folders."""

import os

import _PyCorv as m
import PyCorv
import PyCorvPeer
import pytest

VARIABLE = "PYCORV_TEST_VARIABLE"


@pytest.mark.parametrize(
    "args, tokens",
    [
        (("a b  c",), ["a", "b", "c"]),  # the default delimiter is a blank
        (("a,b;c",), ["a,b;c"]),
        (("a,b;;c", ",;"), ["a", "b", "c"]),
        (("  ",), []),
        (("a\tb c", "\t "), ["a", "b", "c"]),
    ],
)
def test_tokenize(args, tokens):
    assert m.Tokenize(*args) == tokens


def test_get_files(tmp_path):
    for name in ["b.txt", "a.txt", "c.dat"]:
        (tmp_path / name).write_text("x")
    for name in ["d2", "d1"]:
        (tmp_path / name).mkdir()
    assert m.GetFiles(str(tmp_path / "*.txt")) == ["a.txt", "b.txt"]
    assert m.GetFiles(str(tmp_path / "?.*"), False) == ["a.txt", "b.txt", "c.dat"]
    assert m.GetFiles(str(tmp_path / "*"), True) == ["d1", "d2"]
    assert m.GetFiles(str(tmp_path / "missing" / "*")) == []


def test_environment_functions(monkeypatch):
    monkeypatch.setenv(VARIABLE, "value 1")
    assert m.DoesEnvironmentVariableExist(VARIABLE) is True
    assert m.GetValueOfEnvironmentVariable(VARIABLE) == "value 1"
    content = PyCorv.gcstring("unchanged")
    assert m.GetValueOfEnvironmentVariable(VARIABLE, content) is True
    assert content.c_str() == "value 1"

    monkeypatch.delenv(VARIABLE)
    assert m.DoesEnvironmentVariableExist(VARIABLE) is False
    assert m.GetValueOfEnvironmentVariable(VARIABLE) == ""
    assert m.GetValueOfEnvironmentVariable(VARIABLE, content) is False
    assert content.c_str() == "value 1"


@pytest.mark.parametrize(
    "args, result", [((), "[v a] x"), ((False,), "[v a] x"), ((True,), "[v%20a]%20x")]
)
def test_replace_environment_variables(monkeypatch, args, result):
    monkeypatch.setenv(VARIABLE, "v a")
    buffer = PyCorv.gcstring("[$(%s)] x" % VARIABLE)
    assert m.ReplaceEnvironmentVariables(buffer, *args) is None
    assert buffer.c_str() == result


@pytest.mark.parametrize(
    "plain, encoded",
    [
        ("abc-._~", "abc-._~"),
        ("a b/c?d=e", "a%20b%2Fc%3Fd%3De"),
        ("\u00e9", "%C3%A9"),
    ],
)
def test_url_round_trip(plain, encoded):
    assert m.UrlEncode(plain) == encoded
    assert m.UrlDecode(encoded) == plain


@pytest.mark.parametrize(
    "setter, getter",
    [
        (m.SetGenICamCacheFolder, m.GetGenICamCacheFolder),
        (m.SetGenICamLogConfig, m.GetGenICamLogConfig),
        (m.SetGenICamCLProtocolFolder, m.GetGenICamCLProtocolFolder),
    ],
)
def test_folder_settings(setter, getter, tmp_path):
    before = getter()
    try:
        assert setter(str(tmp_path)) is None
        assert getter() == str(tmp_path)
        setter(b"/somewhere/else")
        assert getter() == "/somewhere/else"
        with pytest.raises(ValueError, match="^Input not of type str.$"):
            setter(None)
    finally:
        setter(before)


def test_module_path_of_an_address(python_dir):
    path = m.GetModulePathFromFunction(PyCorvPeer.ModeSlot())
    assert os.path.isabs(path)
    assert os.path.samefile(
        path, os.path.join(python_dir, os.path.basename(PyCorvPeer._PyCorvPeer.__file__))
    )
    with pytest.raises(m.CorvexException):
        m.GetModulePathFromFunction(None)


def test_throw_bad_alloc():
    with pytest.raises(m.CorvexException) as error:
        m.ThrowBadAlloc()
    assert error.value.errorcode == m.GENICAM_ERR_BAD_ALLOCATION == -2010
