"""Conversion speed of the SDK next to OpenCV, in one run, on a 1920x1200 frame.

Runs the SDK's bench executable (corvex_bench_convert) and times OpenCV's
cvtColor on the same kind of frame, then prints the figures and the ratios
the budgets name:

- Bayer 8-bit -> RGB8, bilinear, one thread: SDK speed / OpenCV speed >= 1.0
- Mono12p -> Mono16: SDK rate >= 0.5 x memcpy of the output
- two threads / one thread >= 1.7 for demosaicing, Mono12p -> Mono16 and
  lossless decoding
- rendering the simulated camera's scene well inside a 60 fps frame period

    .venv/bin/pip install -r bench/requirements.txt
    .venv/bin/python bench/bench_convert.py [repeats [runs]]

Each run takes the best of `repeats` timings per figure; with several runs
(default 3) the median run's figure is printed, which keeps a run that another
process disturbed from deciding the result.
"""

import os
import statistics
import subprocess
import sys
import time

import numpy

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
WIDTH, HEIGHT = 1920, 1200


def best_of(function, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def sdk_figures(repeat):
    executable = os.path.join(BUILD, "bin", "corvex_bench_convert")
    output = subprocess.run(
        [executable, str(repeat)], check=True, capture_output=True, text=True
    ).stdout
    return {name: float(value) for name, value in (line.split() for line in output.splitlines())}


def opencv_figures(repeat):
    import cv2

    rng = numpy.random.default_rng(1)
    bayer = rng.integers(0, 256, (HEIGHT, WIDTH), dtype=numpy.uint8)
    figures = {}
    for threads in (1, 2):
        cv2.setNumThreads(threads)
        figures[f"opencv_bayer8_rgb8_t{threads}"] = best_of(
            lambda: cv2.cvtColor(bayer, cv2.COLOR_BayerRG2RGB), repeat
        )
    return figures


def main():
    repeat = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    samples = {}
    for _ in range(runs):
        run = sdk_figures(repeat)
        run.update(opencv_figures(repeat))
        for name, seconds in run.items():
            samples.setdefault(name, []).append(seconds)
    figures = {name: statistics.median(values) for name, values in samples.items()}
    print(f"median of {runs} runs, each the best of {repeat}")
    for name, seconds in figures.items():
        if name.startswith("lossless_ratio"):
            print(f"{name:32s} {seconds:8.3f} (coded / raw bytes)")
        else:
            print(f"{name:32s} {seconds * 1e3:8.3f} ms")
    ratios = {
        "bilinear 1 thread vs OpenCV 1 thread": figures["opencv_bayer8_rgb8_t1"]
        / figures["bayer8_rgb8_bilinear_t1"],
        "bilinear 2 threads vs OpenCV 2 threads": figures["opencv_bayer8_rgb8_t2"]
        / figures["bayer8_rgb8_bilinear_t2"],
        "Mono12p->Mono16 vs memcpy of the output": figures["memcpy_mono16"]
        / figures["mono12p_mono16_t1"],
        "bilinear 2 threads / 1 thread": figures["bayer8_rgb8_bilinear_t1"]
        / figures["bayer8_rgb8_bilinear_t2"],
        "HQ linear 2 threads / 1 thread": figures["bayer8_rgb8_hq_linear_t1"]
        / figures["bayer8_rgb8_hq_linear_t2"],
        "Mono12p->Mono16 2 threads / 1 thread": figures["mono12p_mono16_t1"]
        / figures["mono12p_mono16_t2"],
        "lossless decode 2 threads / 1 thread": figures["lossless_decode_bayer8_t1"]
        / figures["lossless_decode_bayer8_t2"],
        "60 fps frame period / scene render": (1 / 60) / figures["scene_render_bayer8"],
    }
    for name, ratio in ratios.items():
        print(f"{name:44s} {ratio:6.2f} x")


if __name__ == "__main__":
    main()
