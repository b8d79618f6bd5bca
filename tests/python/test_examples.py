"""Every example runs against the SDK, so none of them rots."""

import glob
import os
import re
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


def run_example(name, tmp_path):
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON, CORVEX_SIM_CAMERAS="mono:320x240,color:320x240")
    result = subprocess.run(
        [sys.executable, os.path.join(ROOT, "examples", name)],
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
        cwd=tmp_path,
    )
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_image_processor_example_brightens_through_its_subclass(tmp_path):
    output = run_example("image_processor.py", tmp_path)
    assert "frame: 320 x 240 BayerRG8" in output
    means = {}
    for name in ("plain", "gamma 2.2", "into"):
        line = next(line for line in output.splitlines() if line.startswith(name))
        assert "320 x 240 RGB8" in line
        means[name] = [float(value) for value in line.split("channel means")[1].split()]
    # a gamma above 1 lifts every channel; both forms of Convert went through the override
    assert all(after > before for before, after in zip(means["plain"], means["gamma 2.2"]))
    assert means["into"] == means["gamma 2.2"]
    assert "conversions through the subclass: 2" in output


def test_statistics_example_histogram_counts_every_pixel(tmp_path):
    output = run_example("statistics.py", tmp_path)
    pixels = int(re.search(r"frame: 320 x 240 Mono8, (\d+) pixels", output).group(1))
    assert pixels == 320 * 240
    assert "range: 0 to 255" in output
    least, most, mean = re.search(r"min (\d+)  max (\d+)  mean ([\d.]+)", output).groups()
    assert int(least) <= float(mean) <= int(most)
    rows = [re.match(r"^\s*(\d+)-\s*(\d+)\s+(\d+)", line) for line in output.splitlines()]
    counts = [int(row.group(3)) for row in rows if row]
    assert len(counts) == 16
    assert sum(counts) == pixels
