"""Puts the built modules first on sys.path and offers the shared fixtures."""

import os
import subprocess
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
PYTHON_DIR = os.path.join(BUILD_DIR, "python")

# No test looks for real cameras on the machine's networks or USB (see test_real_cameras.py).
os.environ["CORVEX_GEV_INTERFACES"] = "none"
os.environ["CORVEX_U3V"] = "0"

if PYTHON_DIR in sys.path:
    sys.path.remove(PYTHON_DIR)
sys.path.insert(0, PYTHON_DIR)


def run_python(code, *, path=(), env=None):
    """Runs `code` in a fresh interpreter that finds `path` and then the built modules."""
    environment = dict(os.environ if env is None else env)
    environment["PYTHONPATH"] = os.pathsep.join([*path, PYTHON_DIR])
    return subprocess.run(
        [sys.executable, "-c", code], env=environment, capture_output=True, text=True, timeout=120
    )


@pytest.fixture
def fresh_python():
    return run_python


@pytest.fixture(scope="session")
def python_dir():
    return PYTHON_DIR


@pytest.fixture
def bench():
    """The bench description in a NodeMap connected to 256 bytes of zeroed memory."""
    from genapi_support import BENCH_XML, Device

    return Device(BENCH_XML)
