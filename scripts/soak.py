#!/usr/bin/env python3
"""Soak run: pushes a bounded number of frames through Python and churns
everything a long-running program registers and drops, then checks that
memory and object counts stay flat.

Each round grabs frames with GetNextImage while an image event handler also
receives them, reads and writes nodes, and registers and removes event
handlers and node callbacks. After a warm-up the resident set size (RSS) and
the interpreter's object count are sampled; the run fails when either grows
by more than its tolerance per frame:

    RSS:      RSS_TOLERANCE bytes per frame (allocator noise, not a leak of a
              frame: a 64x48 frame alone is 3072 bytes)
    objects:  OBJECT_TOLERANCE Python objects per frame

Usage: soak.py [--frames N] [--camera KIND:WxH]; exit status 0 when flat.
"""

import argparse
import gc
import os
import sys
import threading
import time

RSS_TOLERANCE = 64  # bytes per frame
OBJECT_TOLERANCE = 0.05  # Python objects per frame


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
    start_rss, start_objects, start_frames = rss_bytes(), len(gc.get_objects()), frames
    rounds = max(1, args.frames // per_round)
    for index in range(rounds):
        round_of(per_round)
        if (index + 1) % max(1, rounds // 5) == 0:
            gc.collect()
            print(
                "frames %7d  rss %8.1f KiB  objects %7d"
                % (frames - start_frames, rss_bytes() / 1024, len(gc.get_objects())),
                flush=True,
            )
    gc.collect()
    counted = frames - start_frames
    rss_growth = (rss_bytes() - start_rss) / counted
    object_growth = (len(gc.get_objects()) - start_objects) / counted
    camera.Width.SetValue(camera.Width.GetMax())
    camera.DeInit()
    camera = width = gain = None  # the members keep their camera alive
    cameras.Clear()
    system.ReleaseInstance()
    print(
        "per frame: rss %+.2f bytes (tolerance %d), objects %+.4f (tolerance %.2f)"
        % (rss_growth, RSS_TOLERANCE, object_growth, OBJECT_TOLERANCE)
    )
    flat = rss_growth <= RSS_TOLERANCE and object_growth <= OBJECT_TOLERANCE
    print("flat" if flat else "GROWING")
    return 0 if flat else 1


if __name__ == "__main__":
    sys.exit(main())
