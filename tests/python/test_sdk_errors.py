"""SDK errors that tell the user what to fix: a malformed CORVEX_SIM_CAMERAS
fails the system's creation and names the entry, instead of silently giving
no cameras."""

import pytest
from conftest import run_python

CREATE = """
import PyCorv
try:
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    print("cameras", cameras.GetSize())
    cameras.Clear()
    system.ReleaseInstance()
except PyCorv.CorvexException as error:
    print("error", error.errorcode)
    print(error.message)
"""


def create_system(cameras, monkeypatch):
    monkeypatch.setenv("CORVEX_SIM_CAMERAS", cameras)
    result = run_python(CREATE)
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()


@pytest.mark.parametrize(
    "cameras, count", [("", 0), ("none", 0), ("0", 0), ("mono:640x480, color:320x240,", 2)]
)
def test_the_ways_to_ask_for_cameras(cameras, count, monkeypatch):
    assert create_system(cameras, monkeypatch) == ["cameras %d" % count]


@pytest.mark.parametrize("bad", ["bogus", "mono:640", "infrared:640x480", "mono:32x480", "2"])
def test_a_malformed_entry_fails_the_system_and_names_the_entry(bad, monkeypatch):
    lines = create_system("mono:640x480,%s" % bad, monkeypatch)
    assert lines[0] == "error -1009"
    assert "CORVEX_SIM_CAMERAS entry '%s' cannot be read" % bad in lines[1]
    assert "KIND:WIDTHxHEIGHT" in lines[1]
