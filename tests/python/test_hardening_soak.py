"""A short soak run: frames through Python with image events, node reads and
writes, and handler and node-callback churn leave memory and object counts
flat (scripts/soak.py states the tolerances)."""

import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
BUILD_PYTHON = os.path.join(
    os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build")), "python"
)


def test_short_soak_run_stays_flat():
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON)
    env.pop("CORVEX_SIM_CAMERAS", None)
    result = subprocess.run(
        [sys.executable, os.path.join(ROOT, "scripts", "soak.py"), "--frames", "3000"],
        env=env,
        capture_output=True,
        text=True,
        timeout=600,
    )
    assert result.returncode == 0, (result.stdout, result.stderr)
    lines = result.stdout.splitlines()
    assert lines[-1] == "flat" and lines[-2].startswith("per frame: heap")
    assert "memory leak" not in result.stdout
