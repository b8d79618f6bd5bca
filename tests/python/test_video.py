"""Video recording from camera frames; the files are checked with ffprobe."""

import ctypes
import json
import shutil
import subprocess

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)

FRAMES = 6


def probe(path):
    """ffprobe's view of the file's first video stream, with its frames counted."""
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,nb_read_frames", "-of", "json", str(path)],
        capture_output=True, text=True, timeout=60, check=True,
    )  # fmt: skip
    return json.loads(out.stdout)["streams"][0]


@pytest.fixture
def small(mono):
    mono.Width.SetValue(160)
    mono.Height.SetValue(120)
    yield mono
    if mono.IsStreaming():
        mono.EndAcquisition()
    mono.Width.SetValue(640)
    mono.Height.SetValue(480)


def record(PyCorv, camera, path, option, frames=FRAMES):
    recorder = PyCorv.CorvVideo()
    recorder.Open(str(path), option)
    camera.BeginAcquisition()
    for _ in range(frames):
        image = camera.GetNextImage(5000)
        recorder.Append(image)
        image.Release()  # Append keeps its own copy of the pixels
    camera.EndAcquisition()
    recorder.Close()


needs_ffprobe = pytest.mark.skipif(
    shutil.which("ffprobe") is None, reason="ffprobe is not installed"
)


@needs_ffprobe
@pytest.mark.parametrize(
    "option_class, suffix, codec",
    [
        ("AVIOption", "avi", "rawvideo"),
        ("MJPGOption", "avi", "mjpeg"),
        ("H264Option", "mp4", "h264"),
    ],
)
def test_each_encoding_writes_a_playable_file(PyCorv, small, tmp_path, option_class, suffix, codec):
    option = getattr(PyCorv, option_class)()
    option.frameRate = 30.0
    path = tmp_path / ("clip." + suffix)
    record(PyCorv, small, path, option)
    stream = probe(path)
    assert stream["codec_name"] == codec
    assert (stream["width"], stream["height"]) == (160, 120)
    assert int(stream["nb_read_frames"]) == FRAMES


@needs_ffprobe
def test_colour_frames_and_an_explicit_size(PyCorv, color, tmp_path):
    option = PyCorv.MJPGOption()
    option.quality = 90
    path = tmp_path / "colour.avi"
    record(PyCorv, color, path, option, frames=3)
    stream = probe(path)
    assert (stream["codec_name"], stream["width"], stream["height"]) == ("mjpeg", 320, 240)
    assert int(stream["nb_read_frames"]) == 3


@needs_ffprobe
def test_maximum_file_size_splits_the_recording(PyCorv, small, tmp_path):
    recorder = PyCorv.CorvVideo()
    recorder.SetMaximumFileSize(1)  # megabytes: 160 x 120 grey frames fill one in about 55
    recorder.Open(str(tmp_path / "split.avi"), PyCorv.AVIOption())
    small.BeginAcquisition()
    for _ in range(70):
        image = small.GetNextImage(5000)
        recorder.Append(image)
        image.Release()
    small.EndAcquisition()
    recorder.Close()
    files = sorted(p.name for p in tmp_path.iterdir())
    assert files[:2] == ["split-0001.avi", "split.avi"]
    assert sum(int(probe(tmp_path / name)["nb_read_frames"]) for name in files) == 70


def test_option_records_start_with_their_defaults(PyCorv):
    avi, mjpg, h264 = PyCorv.AVIOption(), PyCorv.MJPGOption(), PyCorv.H264Option()
    assert (avi.frameRate, avi.width, avi.height) == (15.0, 0, 0)
    assert (mjpg.frameRate, mjpg.quality, mjpg.width, mjpg.height) == (15.0, 75, 0, 0)
    assert (h264.frameRate, h264.width, h264.height, h264.bitrate) == (15.0, 0, 0, 1000000)
    for record_, count in ((avi, 192), (mjpg, 192), (h264, 256)):
        words = (ctypes.c_uint * count).from_address(int(record_.reserved))
        assert list(words) == [0] * count


def test_reserved_copies_every_word(PyCorv):
    for option_class, count in (("AVIOption", 192), ("MJPGOption", 192), ("H264Option", 256)):
        source, target = getattr(PyCorv, option_class)(), getattr(PyCorv, option_class)()
        words = (ctypes.c_uint * count).from_address(int(source.reserved))
        for k in range(count):
            words[k] = k + 1
        target.reserved = source.reserved
        assert list((ctypes.c_uint * count).from_address(int(target.reserved))) == list(
            range(1, count + 1)
        )
        assert int(target.reserved) != int(source.reserved)
        with pytest.raises(ValueError) as info:
            target.reserved = None
        assert str(info.value) == (
            "invalid null reference in variable 'reserved' of type 'unsigned int [%d]'" % count
        )
        with pytest.raises(
            TypeError,
            match=r"^in method '%s_reserved_set', argument 2 of type 'unsigned int \[%d\]'$"
            % (option_class, count),
        ):
            target.reserved = 5


@pytest.mark.parametrize("option_class, count", [("AVIOption", 192), ("H264Option", 256)])
def test_reserved_docstrings_name_the_array(option_class, count):
    getter = getattr(_PyCorv, "%s_reserved_get" % option_class)
    setter = getattr(_PyCorv, "%s_reserved_set" % option_class)
    assert getter.__doc__.startswith("\n%s_reserved_get(self) -> unsigned int *\n" % option_class)
    assert setter.__doc__ == (
        "\n%s_reserved_set(self, reserved)\n\nParameters\n----------\n"
        "self: Corvex::Video::%s *\nreserved: unsigned int [%d]\n\n"
        % (option_class, option_class, count)
    )


def test_open_dispatches_on_the_option_type(PyCorv, tmp_path):
    recorder = PyCorv.CorvVideo()
    with pytest.raises(NotImplementedError) as info:
        recorder.Open(str(tmp_path / "x.avi"), 5)
    assert str(info.value) == (
        "Wrong number or type of arguments for overloaded function 'CorvVideo_Open'.\n"
        "  Possible C/C++ prototypes are:\n"
        "    Corvex::Video::CorvVideo::Open(char const *,Corvex::Video::AVIOption &)\n"
        "    Corvex::Video::CorvVideo::Open(char const *,Corvex::Video::MJPGOption &)\n"
        "    Corvex::Video::CorvVideo::Open(char const *,Corvex::Video::H264Option &)\n"
    )
    with pytest.raises(NotImplementedError):
        recorder.Open(5, PyCorv.AVIOption())


def test_argument_and_order_errors(PyCorv, small, tmp_path):
    recorder = PyCorv.CorvVideo()
    with pytest.raises(ValueError) as info:
        recorder.Append(None)
    assert str(info.value) == (
        "invalid null reference in method 'CorvVideo_Append', argument 2 of type 'Corvex::ImagePtr'"
    )
    with pytest.raises(
        TypeError, match=r"in method 'CorvVideo_Append', argument 2 of type 'Corvex::ImagePtr'"
    ):
        recorder.Append(5)
    with pytest.raises(
        OverflowError,
        match=r"in method 'CorvVideo_SetMaximumFileSize', argument 2 of type 'unsigned int'",
    ):
        recorder.SetMaximumFileSize(-1)
    with pytest.raises(
        OverflowError,
        match=r"in method 'MJPGOption_quality_set', argument 2 of type 'unsigned int'",
    ):
        PyCorv.MJPGOption().quality = -1
    with pytest.raises(
        TypeError, match=r"in method 'MJPGOption_frameRate_set', argument 2 of type 'float'"
    ):
        PyCorv.MJPGOption().frameRate = "fast"

    small.BeginAcquisition()
    image = small.GetNextImage(5000)
    with pytest.raises(PyCorv.CorvexException):
        recorder.Append(image)  # not open
    with pytest.raises(PyCorv.CorvexException):
        recorder.Open(str(tmp_path / "no-such-dir" / "x.avi"), PyCorv.AVIOption())
    recorder.Open(str(tmp_path / "once.avi"), PyCorv.AVIOption())
    with pytest.raises(PyCorv.CorvexException):
        recorder.Open(str(tmp_path / "twice.avi"), PyCorv.AVIOption())  # already open
    recorder.Append(image)
    image.Release()
    small.EndAcquisition()
    recorder.Close()
    assert (tmp_path / "once.avi").stat().st_size > 0


def test_flat_functions_and_ownership(PyCorv, tmp_path):
    recorder = _PyCorv.new_CorvVideo()
    option = _PyCorv.new_H264Option()
    assert _PyCorv.H264Option_bitrate_get(option) == 1000000
    _PyCorv.H264Option_bitrate_set(option, 250000)
    assert _PyCorv.H264Option_bitrate_get(option) == 250000
    with pytest.raises(PyCorv.CorvexException):
        _PyCorv.CorvVideo_Close(recorder)  # nothing is open
    _PyCorv.delete_H264Option(option)
    _PyCorv.delete_CorvVideo(recorder)
