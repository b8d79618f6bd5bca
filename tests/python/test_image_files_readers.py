"""Image files written by the SDK open in independent readers (Pillow,
tifffile, glymur) with the same pixels, and files those readers write load
back through the SDK. Uses the test-only command line corvex_image_tool."""

import os
import subprocess

import numpy
import pytest
from conftest import BUILD_DIR

TOOL = os.path.join(BUILD_DIR, "bin", "corvex_image_tool")
Image = pytest.importorskip("PIL.Image")
tifffile = pytest.importorskip("tifffile")
glymur = pytest.importorskip("glymur")

pytestmark = pytest.mark.skipif(not os.path.exists(TOOL), reason="corvex_image_tool is not built")

WIDTH, HEIGHT = 67, 41
SHAPES = {
    "Mono8": ((HEIGHT, WIDTH), numpy.uint8),
    "Mono16": ((HEIGHT, WIDTH), numpy.uint16),
    "RGB8": ((HEIGHT, WIDTH, 3), numpy.uint8),
    "RGB16": ((HEIGHT, WIDTH, 3), numpy.uint16),
    "RGBa8": ((HEIGHT, WIDTH, 4), numpy.uint8),
}


def pattern(pixel_format):
    shape, dtype = SHAPES[pixel_format]
    top = numpy.iinfo(dtype).max
    y, x = numpy.indices(shape[:2])
    base = (
        numpy.sin(x * 0.13) * 0.3 + numpy.cos(y * 0.09) * 0.3 + 0.5 + ((x // 8 + y // 8) % 2) * 0.1
    ) * top
    if len(shape) == 3:
        base = numpy.stack([numpy.roll(base, 5 * c, axis=1) for c in range(shape[2])], axis=-1)
    return numpy.clip(base, 0, top).astype(dtype)


def save(tmp_path, ext, pixel_format, *settings):
    pixels = pattern(pixel_format)
    raw = tmp_path / "in.raw"
    raw.write_bytes(pixels.tobytes())
    out = tmp_path / f"out.{ext}"
    subprocess.run(
        [TOOL, "save", ext, str(WIDTH), str(HEIGHT), pixel_format, str(raw), str(out), *settings],
        check=True,
        capture_output=True,
    )
    return pixels, out


def load(tmp_path, path):
    raw = tmp_path / "out.raw"
    result = subprocess.run(
        [TOOL, "load", str(path), str(raw)], check=True, capture_output=True, text=True
    )
    width, height, pixel_format = result.stdout.split()
    shape, dtype = SHAPES[pixel_format]
    assert (int(width), int(height)) == (shape[1], shape[0])
    return numpy.frombuffer(raw.read_bytes(), dtype=dtype).reshape(shape), pixel_format


def psnr(a, b):
    mse = numpy.mean((a.astype(float) - b.astype(float)) ** 2)
    return 99.0 if mse == 0 else 10 * numpy.log10(255.0**2 / mse)


@pytest.mark.parametrize(
    "ext, pixel_format, settings",
    [
        ("png", "Mono8", ()),
        ("png", "Mono16", ("level=1",)),
        ("png", "RGB8", ("interlaced=1",)),
        ("png", "RGBa8", ()),
        ("pgm", "Mono8", ()),
        ("pgm", "Mono16", ()),
        ("ppm", "RGB8", ()),
        ("bmp", "RGB8", ()),
        ("bmp", "Mono8", ("indexed=1",)),
        ("tif", "Mono8", ("compression=none",)),
        ("tif", "RGB8", ("compression=lzw",)),
        ("tif", "Mono16", ("compression=adobe_deflate",)),
    ],
)
def test_pillow_reads_lossless_files(tmp_path, ext, pixel_format, settings):
    pixels, path = save(tmp_path, ext, pixel_format, *settings)
    # Pillow has no 16-bit RGB mode: those files are checked with tifffile and by the SDK's own tests.
    with Image.open(path) as image:
        read = numpy.asarray(image)
    numpy.testing.assert_array_equal(read.astype(pixels.dtype).reshape(pixels.shape), pixels)


@pytest.mark.parametrize(
    "pixel_format, compression",
    [
        ("Mono8", "none"),
        ("Mono16", "none"),
        ("RGB8", "none"),
        ("RGB16", "none"),
        ("RGBa8", "none"),
        ("Mono16", "adobe_deflate"),
        ("RGB8", "packbits"),
    ],
)
def test_tifffile_reads_tiff(tmp_path, pixel_format, compression):
    pixels, path = save(tmp_path, "tif", pixel_format, f"compression={compression}")
    numpy.testing.assert_array_equal(tifffile.imread(path), pixels)


@pytest.mark.parametrize("ext", ["jp2", "j2k"])
@pytest.mark.parametrize("pixel_format", ["Mono8", "Mono16", "RGB8"])
def test_glymur_reads_lossless_jpeg2000(tmp_path, ext, pixel_format):
    pixels, path = save(tmp_path, ext, pixel_format, "quality=100")
    numpy.testing.assert_array_equal(glymur.Jp2k(str(path))[:], pixels)


def test_lossy_files_decode_close_to_the_original(tmp_path):
    pixels, path = save(tmp_path, "jpg", "RGB8", "quality=90")
    with Image.open(path) as image:
        assert psnr(numpy.asarray(image), pixels) > 30
    pixels, path = save(tmp_path, "jpg", "Mono8", "progressive=1")
    with Image.open(path) as image:
        assert image.info.get("progressive") or image.info.get("progression")
        assert psnr(numpy.asarray(image), pixels) > 30
    pixels, path = save(tmp_path, "jp2", "RGB8")
    assert psnr(glymur.Jp2k(str(path))[:], pixels) > 30


@pytest.mark.parametrize(
    "ext, mode, pixel_format",
    [
        ("png", "L", "Mono8"),
        ("png", "RGB", "RGB8"),
        ("png", "RGBA", "RGBa8"),
        ("bmp", "RGB", "RGB8"),
        ("tif", "RGB", "RGB8"),
        ("pgm", "L", "Mono8"),
        ("ppm", "RGB", "RGB8"),
    ],
)
def test_sdk_reads_files_pillow_wrote(tmp_path, ext, mode, pixel_format):
    pixels = pattern(pixel_format)
    path = tmp_path / f"pillow.{ext}"
    Image.fromarray(pixels, mode).save(path)
    read, loaded_format = load(tmp_path, path)
    assert loaded_format == pixel_format
    numpy.testing.assert_array_equal(read, pixels)


def test_sdk_reads_files_tifffile_and_glymur_wrote(tmp_path):
    pixels = pattern("Mono16")
    tifffile.imwrite(tmp_path / "a.tif", pixels)
    read, _ = load(tmp_path, tmp_path / "a.tif")
    numpy.testing.assert_array_equal(read, pixels)
    colour = pattern("RGB8")
    tifffile.imwrite(tmp_path / "b.tif", colour, photometric="rgb")
    read, _ = load(tmp_path, tmp_path / "b.tif")
    numpy.testing.assert_array_equal(read, colour)
    glymur.Jp2k(str(tmp_path / "c.jp2"), data=colour)
    read, _ = load(tmp_path, tmp_path / "c.jp2")
    numpy.testing.assert_array_equal(read, colour)


def test_sdk_reads_lossy_files_pillow_wrote(tmp_path):
    for mode, pixel_format, settings in [
        ("RGB", "RGB8", {"quality": 90}),
        ("L", "Mono8", {"quality": 90, "progressive": True}),
    ]:
        pixels = pattern(pixel_format)
        Image.fromarray(pixels, mode).save(tmp_path / "pillow.jpg", **settings)
        read, loaded_format = load(tmp_path, tmp_path / "pillow.jpg")
        assert loaded_format == pixel_format
        assert psnr(read, pixels) > 30
