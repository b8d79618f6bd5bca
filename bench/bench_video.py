"""Recording speed of libCorvVideo against the ffmpeg program encoding the
same raw 1280x720 RGB8 frames with the same settings, side by side in one run
(alternating, median of several runs; both timed as whole processes that read
the frames from the same file).

    .venv/bin/python bench/bench_video.py [--frames 60] [--runs 3]

Settings shared by both sides: Motion JPEG at quality 75 (quantiser scale 8,
YUV 4:2:0 full range) in AVI; H.264 by libx264, preset veryfast, 1 Mbit/s,
YUV 4:2:0 in MP4; 30 frames/s; encoder threads as many as the machine has.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import numpy as np

build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
tool = os.path.join(build, "bin", "corvex_video_tool")
width, height, rate = 1280, 720, 30


def jpeg_qscale(quality):
    # The mapping libCorvVideo documents: quality 0..100 onto scale 31..1.
    return 31 - (quality * 30 + 50) // 100


def write_frames(path, count):
    y, x = np.mgrid[0:height, 0:width]
    rng = np.random.default_rng(1)
    noise = rng.integers(0, 24, size=(height, width, 3), dtype=np.uint8)
    with open(path, "wb") as out:
        for i in range(count):
            frame = np.empty((height, width, 3), np.uint8)
            for c in range(3):
                frame[..., c] = (x // 3 + y // 2 + i * 6 + c * 70) & 0xFF
            out.write((frame // 2 + noise + (i % 7)).tobytes())


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=60)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    if not shutil.which("ffmpeg"):
        raise SystemExit("ffmpeg is not installed (scripts/bootstrap.sh installs it)")
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "frames.rgb")
        write_frames(raw, args.frames)
        raw_input = [
            "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "%dx%d" % (width, height),
            "-r", str(rate), "-i", raw,
        ]  # fmt: skip
        cases = {
            "MJPEG q75": (
                ["ffmpeg", "-v", "error", "-y", *raw_input, "-c:v", "mjpeg",
                 "-q:v", str(jpeg_qscale(75)), "-pix_fmt", "yuvj420p", os.path.join(tmp, "ff.avi")],
                [tool, "mjpg", os.path.join(tmp, "corv.avi"), str(width), str(height), "RGB8", raw,
                 str(rate), "75"],
            ),
            "H.264 1 Mbit/s veryfast": (
                ["ffmpeg", "-v", "error", "-y", *raw_input, "-c:v", "libx264", "-preset", "veryfast",
                 "-b:v", "1000000", "-pix_fmt", "yuv420p", os.path.join(tmp, "ff.mp4")],
                [tool, "h264", os.path.join(tmp, "corv.mp4"), str(width), str(height), "RGB8", raw,
                 str(rate), "1000000"],
            ),
        }  # fmt: skip
        print(
            "%d frames of %dx%d RGB8, median of %d runs" % (args.frames, width, height, args.runs)
        )
        for name, (ffmpeg, ours) in cases.items():
            timed(ffmpeg)  # warm the file cache and the libraries
            ff_times, our_times = [], []
            for _ in range(args.runs):
                ff_times.append(timed(ffmpeg))
                our_times.append(timed(ours))
            ff_fps = args.frames / statistics.median(ff_times)
            our_fps = args.frames / statistics.median(our_times)
            print(
                "%-24s ffmpeg %7.1f frames/s  libCorvVideo %7.1f frames/s  ratio %.2f"
                % (name, ff_fps, our_fps, our_fps / ff_fps)
            )
    print("budget: ratio >= 0.9")


if __name__ == "__main__":
    main()
