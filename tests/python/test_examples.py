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


def test_demosaic_example_ranks_the_algorithms_by_their_error(tmp_path):
    output = run_example("demosaic.py", tmp_path)
    assert "frame: 320 x 240 BayerRG8" in output
    psnr = {}
    for line in output.splitlines()[1:]:
        name, rest = line.split(None, 1)
        if rest.startswith("not available"):
            psnr[name] = None
            continue
        milliseconds, _, decibels, _ = rest.split()
        assert float(milliseconds) > 0
        psnr[name] = float(decibels)
    # the mosaic itself is no RGB image; every demosaicing algorithm reports a figure
    assert psnr.pop("NO_COLOR_PROCESSING") is None
    assert len(psnr) == 9 and None not in psnr.values()
    # copying the nearest sample loses most, interpolating less, the gradient-corrected filters least
    assert psnr["NEAREST_NEIGHBOR"] < psnr["BILINEAR"]
    assert psnr["NEAREST_NEIGHBOR_AVG"] < psnr["BILINEAR"]
    assert psnr["BILINEAR"] + 1.0 < psnr["HQ_LINEAR"] == psnr["IPP"]
    for better in ("EDGE_SENSING", "DIRECTIONAL_FILTER", "RIGOROUS", "WEIGHTED_DIRECTIONAL_FILTER"):
        assert psnr[better] > psnr["BILINEAR"], better
    # the scene's zone plate reaches the sensor's resolution limit: every algorithm aliases there
    assert psnr["BILINEAR"] > 15.0


def test_save_and_load_example_reads_back_every_format(tmp_path):
    output = run_example("save_and_load.py", tmp_path)
    assert "frame: 320 x 240 RGB8" in output
    results = {}
    for line in output.splitlines()[1:]:
        match = re.fullmatch(
            r"(\S+)\s+(\d+) bytes, loaded 320 x 240 (\S+), mean difference (\d+\.\d+)", line
        )
        assert match, line
        results[match[1]] = (int(match[2]), match[3], float(match[4]))
    assert set(results) == {
        "frame.png",
        "frame.ppm",
        "frame.pgm",
        "frame.tif",
        "frame.jpg",
        "frame.jp2",
        "frame.j2k",
        "frame.bmp",
        "frame.cvxi",
        "frame.raw",
    }
    assert results["frame.pgm"][1] == "Mono8"
    assert results["frame.raw"][0] == 320 * 240 * 3
    # lossless formats give back the very pixels; the lossy ones come close, and are smaller
    for name in ("png", "ppm", "pgm", "tif", "bmp", "cvxi", "raw"):
        assert results["frame." + name][2] == 0, name
    for name in ("jpg", "jp2", "j2k"):
        assert 0 < results["frame." + name][2] < 10, name
        assert results["frame." + name][0] < results["frame.png"][0] / 2, name
    for name, (size, _, _) in results.items():
        assert size > 1000, name


def run_example_with(name, tmp_path, cameras, *args):
    env = dict(os.environ, PYTHONPATH=BUILD_PYTHON, CORVEX_SIM_CAMERAS=cameras)
    return subprocess.run(
        [sys.executable, os.path.join(ROOT, "examples", name), *args],
        env=env,
        capture_output=True,
        text=True,
        timeout=120,
        cwd=tmp_path,
    )


NEEDS_NO_CAMERA = {"enumeration.py", "genicam_strings.py"}
# The README's quick-start programs stay minimal: with no camera they stop at
# `cameras[0]`, whose error says that no camera was found.
QUICK_START = {"first_program.py", "browse_nodemap.py", "count_image_events.py"}
# A tool that cannot do its job says so with a failure status.
STATUS_WITHOUT_CAMERA = {"update_firmware.py": 1}


@pytest.mark.parametrize("path", EXAMPLES, ids=[os.path.basename(p) for p in EXAMPLES])
@pytest.mark.parametrize("cameras", ["", "none"])
def test_example_without_cameras_says_so_and_exits_cleanly(path, cameras, tmp_path):
    name = os.path.basename(path)
    result = run_example_with(name, tmp_path, cameras)
    if name in QUICK_START:
        assert result.returncode == 1
        assert "IndexError: no camera found: the camera list is empty" in result.stderr
        return
    assert result.returncode == STATUS_WITHOUT_CAMERA.get(name, 0), result.stderr
    assert "Traceback" not in result.stderr, result.stderr
    if name not in NEEDS_NO_CAMERA:
        said = result.stdout + result.stderr
        assert re.search(r"no (colour )?camera found|^0 camera\(s\) found", said, re.M), said


def test_device_events_example_counts_one_event_per_frame(tmp_path):
    output = run_example("device_events.py", tmp_path)
    assert "device event EventExposureEnd (ID 36865)" in output
    assert "5 ExposureEnd events for 5 frames" in output
    images = re.search(r"frame IDs of the images: ([\d ]+)", output).group(1).split()
    events = re.search(r"frame IDs of the events: ([\d ]+)", output).group(1).split()
    assert len(images) == 5
    assert events == images  # each event names its frame, in order
    assert "frames without an event: none" in output


def test_image_events_example_names_the_sdk_thread(tmp_path):
    output = run_example("image_events.py", tmp_path)
    match = re.search(
        r"(\d+) frames by event on (.+); main thread \((\w+)\) ticked (\d+) times", output
    )
    frames, threads, main_thread, ticks = match.groups()
    assert int(frames) > 0 and int(ticks) > 0
    assert main_thread == "MainThread"
    assert "MainThread" not in threads.split(", ")  # handlers run on the SDK's thread


def test_software_trigger_example_takes_one_frame_per_trigger(tmp_path):
    output = run_example("software_trigger.py", tmp_path)
    shots = re.findall(r"shot (\d): frame ID (\d+), 320 x 240", output)
    assert shots == [("0", "0"), ("1", "1"), ("2", "2")]
    assert "without a trigger: error -1011 (timeout)" in output


def test_chunk_data_example_reads_the_exposure_it_set(tmp_path):
    output = run_example("chunk_data.py", tmp_path)
    exposures = [float(value) for value in re.findall(r"exposure (\d+) us", output)]
    assert exposures == [2000.0, 4000.0, 8000.0]
    means = [float(value) for value in re.findall(r"mean ([\d.]+)", output)]
    assert means[0] < means[1] < means[2]  # longer exposures, brighter frames


def test_record_video_example_writes_the_files_it_reports(tmp_path):
    result = run_example_with("record_video.py", tmp_path, "mono:320x240", str(tmp_path))
    assert result.returncode == 0, result.stderr
    reported = re.findall(r"^(.+): (\d+) frames, (\d+) bytes$", result.stdout, re.M)
    assert [os.path.basename(path) for path, _, _ in reported] == [
        "frames.avi",
        "frames-mjpeg.avi",
        "frames.mp4",
    ]
    for path, frames, size in reported:
        assert int(frames) == 30
        assert os.path.getsize(path) == int(size) > 0


def test_logging_events_example_counts_what_it_printed(tmp_path):
    output = run_example("logging_events.py", tmp_path)
    printed = re.findall(r"^\[(\w+)\] (.+)$", output, re.M)
    count = int(re.search(r"(\d+) log message\(s\) at level DEBUG and above", output).group(1))
    assert ("INFO", "Camera VCAM-21084001 initialized") in printed
    assert count >= len(printed)
    assert count >= 2  # at least the news of each camera's Init
