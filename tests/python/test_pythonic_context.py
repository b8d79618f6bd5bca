"""Context managers and frame iteration: each block gives back what it took,
in the right order, also when the block fails."""

import textwrap

import pytest
from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)
from conftest import run_python


class Failure(Exception):
    pass


def test_camera_block_initialises_and_de_initialises(cameras):
    camera = cameras[0]
    with camera as entered:
        assert entered is camera and camera.IsInitialized()
        camera.BeginAcquisition()
    assert not camera.IsInitialized() and not camera.IsStreaming()
    with pytest.raises(Failure):
        with camera:
            raise Failure
    assert not camera.IsInitialized()


def test_acquisition_block_begins_and_ends(mono):
    with mono.acquisition() as streaming:
        assert streaming is mono and mono.IsStreaming()
        mono.GetNextImage(2000).Release()
    assert not mono.IsStreaming()
    with pytest.raises(Failure):
        with mono.acquisition():
            raise Failure
    assert not mono.IsStreaming()


def test_image_block_releases(mono):
    with mono.acquisition():
        with mono.GetNextImage(2000) as image:
            assert image.IsInUse()
        assert not image.IsInUse()
        with pytest.raises(Failure):
            with mono.GetNextImage(2000) as image:
                raise Failure
        assert not image.IsInUse()


def test_frames_release_each_image_when_the_loop_moves_on(mono):
    seen = []
    for image in mono.frames(3, timeout=2000):
        assert image.IsInUse() and mono.IsStreaming()
        assert all(not earlier.IsInUse() for earlier in seen)
        seen.append(image)
    assert len(seen) == 3 and not seen[-1].IsInUse()
    assert [image.GetFrameID() for image in seen] == sorted({i.GetFrameID() for i in seen})
    assert not mono.IsStreaming()  # it began the acquisition, so it ended it


def test_frames_stopped_early_still_clean_up(mono):
    for image in mono.frames(timeout=2000):  # no count: until the loop stops
        break
    assert not image.IsInUse() and not mono.IsStreaming()
    mono.BeginAcquisition()
    try:
        assert len([image.GetFrameID() for image in mono.frames(2, timeout=2000)]) == 2
        assert mono.IsStreaming()  # it did not begin this acquisition: it leaves it
    finally:
        mono.EndAcquisition()


SYSTEM_BLOCK = """
import PyCorv

with PyCorv.System.GetInstance() as system:
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    image.Release()
    interfaces = system.GetInterfaces()
# The block let go of the camera (stopped, de-initialised) and cleared both lists.
print(camera.IsValid(), len(cameras), len(interfaces))
again = PyCorv.System.GetInstance()  # a new system: the old one was released
print(len(again.GetCameras()))
"""

SYSTEM_BLOCK_THROUGH_INTERFACES = """
import PyCorv

with PyCorv.System.GetInstance() as system:
    interface = system.GetInterfaces()[0]
    cameras = interface.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.BeginAcquisition()
# Cameras reached through an interface are let go like the system's own.
print(camera.IsValid(), interface.IsValid(), len(cameras))
"""

SYSTEM_BLOCK_FAILING = """
import PyCorv

class Failure(Exception):
    pass

try:
    with PyCorv.System.GetInstance() as system:
        camera = system.GetCameras()[0]
        camera.Init()
        raise Failure("from the block")
except Failure as error:
    print("the block's own error:", error, camera.IsValid())
"""


@pytest.mark.parametrize(
    "program, output",
    [
        (SYSTEM_BLOCK, "False 0 0\n2\n"),
        (SYSTEM_BLOCK_THROUGH_INTERFACES, "False False 0\n"),
        (SYSTEM_BLOCK_FAILING, "the block's own error: from the block False\n"),
    ],
    ids=["ends", "through-interfaces", "fails"],
)
def test_system_block_releases_after_what_it_took(program, output):
    result = run_python(textwrap.dedent(program))
    assert result.returncode == 0, result.stderr
    assert result.stdout == output


def test_lists_clear_at_the_end_of_their_block(system):
    with system.GetCameras() as cameras:
        assert len(cameras) == 2
    assert len(cameras) == 0
