#!/usr/bin/env python3
"""Soak run: pushes a bounded number of frames through Python and churns
everything a long-running program registers and drops, then checks that
memory and object counts stay flat.

Each round grabs frames with GetNextImage while an image event handler also
receives them, reads and writes nodes, and registers and removes event
handlers and node callbacks. After a warm-up the bytes the C heap has handed
out (mallinfo2) and the interpreter's object count are sampled; the run fails
when either grows by more than its tolerance per frame:

    heap:     HEAP_TOLERANCE bytes per frame (a 64x48 frame alone is 3072
              bytes; a leak of a few bytes per call shows within a few
              thousand frames)
    objects:  OBJECT_TOLERANCE Python objects per frame

The resident set size is printed as well, but not judged: it moves in whole
pages as the allocator trims and grows its arenas.

Usage: soak.py [--frames N] [--camera KIND:WxH]; exit status 0 when flat.
"""

import argparse
import ctypes
import gc
import os
import sys
import threading
import time

HEAP_TOLERANCE = 64  # bytes per frame
OBJECT_TOLERANCE = 0.05  # Python objects per frame


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in (
            "arena",
            "ordblks",
            "smblks",
            "hblks",
            "hblkhd",
            "usmblks",
            "fsmblks",
            "uordblks",
            "fordblks",
            "keepcost",
        )
    ]


_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = _MallInfo2


def heap_bytes():
    """Bytes of the C heap in use: small blocks plus mapped large ones."""
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def rss_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=20000, help="frames after warm-up")
    parser.add_argument("--camera", default="mono:64x48", help="simulated camera")
    args = parser.parse_args()
    os.environ["CORVEX_SIM_CAMERAS"] = args.camera
    import PyCorv

    class Counter(PyCorv.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.count = 0
            self.lock = threading.Lock()

        def OnImageEvent(self, image):
            with self.lock:
                self.count += 1
            image.Release()

    class Changes(PyCorv.NodeCallback):
        def __init__(self):
            super().__init__()
            self.count = 0

        def CallbackFunction(self, node):
            self.count += 1

    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.AcquisitionFrameRateEnable.SetValue(False)
    width = camera.Width
    gain = camera.GetNodeMap().GetNode("Gain")
    frames = 0

    def round_of(n):
        nonlocal frames
        changes = Changes()
        PyCorv.RegisterNodeCallback(camera.GetNodeMap().GetNode("Width"), changes)
        camera.BeginAcquisition()  # frames taken with GetNextImage
        for _ in range(n):
            camera.GetNextImage(5000).Release()
            frames += 1
        camera.EndAcquisition()
        handler = Counter()  # then frames delivered as image events
        camera.RegisterEventHandler(handler)
        camera.BeginAcquisition()
        deadline = time.monotonic() + 10
        while handler.count < n // 10 and time.monotonic() < deadline:
            time.sleep(0.001)
        camera.EndAcquisition()
        camera.UnregisterEventHandler(handler)
        frames += handler.count
        width.SetValue(width.GetMax() if width.GetValue() != width.GetMax() else width.GetMin())
        if gain is not None:
            PyCorv.CFloatPtr(gain).GetValue()
        PyCorv.DeregisterNodeCallback(changes)

    per_round = 100
    for _ in range(20):  # warm-up: caches, pools and lazily built objects settle
        round_of(per_round)
    gc.collect()
    start_heap, start_rss = heap_bytes(), rss_bytes()
    start_objects, start_frames = len(gc.get_objects()), frames
    rounds = max(1, args.frames // per_round)
    for index in range(rounds):
        round_of(per_round)
        if (index + 1) % max(1, rounds // 5) == 0:
            gc.collect()
            print(
                "frames %7d  heap %8.1f KiB  rss %8.1f KiB  objects %7d"
                % (
                    frames - start_frames,
                    heap_bytes() / 1024,
                    rss_bytes() / 1024,
                    len(gc.get_objects()),
                ),
                flush=True,
            )
    gc.collect()
    counted = frames - start_frames
    heap_growth = (heap_bytes() - start_heap) / counted
    rss_growth = (rss_bytes() - start_rss) / counted
    object_growth = (len(gc.get_objects()) - start_objects) / counted
    camera.Width.SetValue(camera.Width.GetMax())
    camera.DeInit()
    camera = width = gain = None  # the members keep their camera alive
    cameras.Clear()
    system.ReleaseInstance()
    print(
        "per frame: heap %+.2f bytes (tolerance %d), objects %+.4f (tolerance %.2f), rss %+.2f bytes"
        % (heap_growth, HEAP_TOLERANCE, object_growth, OBJECT_TOLERANCE, rss_growth)
    )
    flat = heap_growth <= HEAP_TOLERANCE and object_growth <= OBJECT_TOLERANCE
    print("flat" if flat else "GROWING")
    return 0 if flat else 1


if __name__ == "__main__":
    sys.exit(main())
