"""Every example runs against the SDK, so none of them rots."""

import glob
import os
import subprocess
import sys

import pytest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
BUILD_PYTHON = os.path.join(
    os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build")), "python"
)
EXAMPLES = sorted(
    glob.glob(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "*.py"))
)


@pytest.mark.parametrize("path", EXAMPLES, ids=[os.path.basename(p) for p in EXAMPLES])
def test_example_runs(path, tmp_path):
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON)
    env.setdefault(
        "CORVEX_SIM_CAMERAS", "mono:640x480,color:640x480"
    )  # small sensors keep the run short
    result = subprocess.run(
        [sys.executable, path], env=env, capture_output=True, text=True, timeout=120, cwd=tmp_path
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip()
