"""PNG and JPEG save speed of the SDK against Pillow on the same libraries
(zlib, libjpeg-turbo), 1920x1200 frames, same settings, in one run.
The SDK side runs in-process through the test tool's bench command.

Pillow's wheels bring their own libjpeg-turbo (a newer one than Debian's), so
for a comparison on the same libraries Pillow is built from source against the
system's; the script says which libraries each side uses:

    .venv/bin/pip install --force-reinstall --no-deps --no-binary pillow "pillow==$(.venv/bin/python -c 'import PIL; print(PIL.__version__)')"
    .venv/bin/python bench/bench_files.py
"""

import os
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

BUILD = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
TOOL = os.path.join(BUILD, "bin", "corvex_image_tool")
WIDTH, HEIGHT = 1920, 1200
REPEATS = int(os.environ.get("BENCH_REPEATS", "10"))


def frame(channels):
    # A camera-like scene: smooth shading, edges and sensor noise.
    y, x = numpy.indices((HEIGHT, WIDTH))
    rng = numpy.random.default_rng(1)
    base = 128 + 60 * numpy.sin(x / 90.0) * numpy.cos(y / 70.0) + 30 * ((x // 64 + y // 64) % 2)
    planes = [base + 10 * c + rng.normal(0, 3, base.shape) for c in range(channels)]
    pixels = numpy.clip(numpy.stack(planes, axis=-1), 0, 255).astype(numpy.uint8)
    return pixels[..., 0] if channels == 1 else pixels


def pillow_ms(pixels, path, **settings):
    image = Image.fromarray(pixels)
    image.save(path, **settings)
    start = time.perf_counter()
    for _ in range(REPEATS):
        image.save(path, **settings)
    return (time.perf_counter() - start) / REPEATS * 1000


def sdk_ms(pixels, pixel_format, ext, path, *settings):
    with tempfile.NamedTemporaryFile(suffix=".raw") as raw:
        raw.write(pixels.tobytes())
        raw.flush()
        result = subprocess.run(
            [
                TOOL,
                "bench",
                ext,
                str(WIDTH),
                str(HEIGHT),
                pixel_format,
                raw.name,
                path,
                str(REPEATS),
                *settings,
            ],
            check=True,
            capture_output=True,
            text=True,
        )
    return float(result.stdout)


def loaded_libraries(process, names):
    """The shared objects of those names that a process has mapped."""
    with open(f"/proc/{process}/maps") as maps:
        paths = {line.split()[-1] for line in maps if "/" in line}
    return sorted(path for path in paths if any(f"/{name}" in path for name in names))


def main():
    if not os.path.exists(TOOL):
        sys.exit(f"build corvex_image_tool first ({TOOL})")
    Image.fromarray(frame(1)[:8, :8]).save(os.devnull, "JPEG")  # loads Pillow's codecs
    pillow = loaded_libraries("self", ("libjpeg", "libz."))
    linked = subprocess.run(["ldd", TOOL], capture_output=True, text=True, check=True).stdout
    ours = sorted(
        {line.split()[2] for line in linked.splitlines() if "libjpeg" in line or "libz." in line}
    )
    print("SDK uses:   ", ", ".join(ours))
    print("Pillow uses:", ", ".join(pillow))
    if any("pillow.libs" in path for path in pillow):
        print(
            "  (its own libjpeg-turbo, not the system's: see the note at the top for a fair comparison)"
        )
    cases = [
        ("PNG RGB8 level 6", 3, "RGB8", "png", ("level=6",), {"compress_level": 6}),
        ("PNG Mono8 level 6", 1, "Mono8", "png", ("level=6",), {"compress_level": 6}),
        ("PNG RGB8 level 1", 3, "RGB8", "png", ("level=1",), {"compress_level": 1}),
        ("JPEG RGB8 q75", 3, "RGB8", "jpg", ("quality=75",), {"quality": 75}),
        ("JPEG Mono8 q75", 1, "Mono8", "jpg", ("quality=75",), {"quality": 75}),
        (
            "JPEG RGB8 q90 progressive",
            3,
            "RGB8",
            "jpg",
            ("quality=90", "progressive=1"),
            {"quality": 90, "progressive": True},
        ),
    ]
    print(f"{WIDTH}x{HEIGHT}, mean of {REPEATS} saves (ms; lower is better)")
    print(f"{'case':30} {'SDK':>9} {'Pillow':>9} {'SDK speed-up':>13}")
    with tempfile.TemporaryDirectory() as tmp:
        for name, channels, pixel_format, ext, settings, pillow_settings in cases:
            pixels = frame(channels)
            ours = sdk_ms(pixels, pixel_format, ext, os.path.join(tmp, f"sdk.{ext}"), *settings)
            theirs = pillow_ms(pixels, os.path.join(tmp, f"pil.{ext}"), **pillow_settings)
            print(f"{name:30} {ours:9.2f} {theirs:9.2f} {theirs / ours:12.2f}x")


if __name__ == "__main__":
    main()
