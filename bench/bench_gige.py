"""GigE Vision acquisition through PyCorv against Aravis's own C acquisition
loop, on the same emulated camera in the same run: 640x480 Mono8 at the
emulator's highest frame rate, frames per second and CPU time per frame
(process CPU, all threads, the emulator excluded), alternating, median of
several runs. Each run also shows the frames that failed (missing packets)
and those lost for want of a buffer. Budget: PyCorv >= 0.9x the C loop's
frame rate. Both sides compete with the emulator for the CPUs, so measure on
an otherwise idle machine.

    .venv/bin/python bench/bench_gige.py [--seconds 5] [--runs 3]

The benchmark re-runs itself inside a private network namespace that holds
only loopback (`unshare --net`, root needed); nothing is sent beyond it.
"""

import argparse
import fcntl
import os
import socket
import statistics
import struct
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BUILD = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
EMULATOR = os.path.join(BUILD, "bin", "corvex_fake_gige")
C_LOOP = os.path.join(BUILD, "bin", "corvex_aravis_loop")
SERIAL = "21090003"
WIDTH, HEIGHT = 640, 480


def enter_checked_namespace():
    names = [name for _, name in socket.if_nameindex()]
    if names != ["lo"]:
        sys.exit("refusing to run outside a private network namespace (interfaces: %s)" % names)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(probe, 0x8913, request))[1]
        fcntl.ioctl(probe, 0x8914, struct.pack("16sH14x", b"lo", flags | 1))


def c_loop(seconds):
    out = subprocess.run(
        [C_LOOP, SERIAL, str(WIDTH), str(HEIGHT), str(seconds)],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    fields = dict(part.split("=") for part in out.split())
    return (
        int(fields["frames"]),
        float(fields["seconds"]),
        float(fields["cpu"]),
        # Aravis counts the packets of the frames that found no buffer.
        {"failed": int(fields["failed"]), "packets without a buffer": int(fields["underruns"])},
    )


def pycorv_loop(PyCorv, seconds):
    system = PyCorv.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(SERIAL)
    camera.Init()
    nodemap = camera.GetNodeMap()
    PyCorv.CIntegerPtr(nodemap.GetNode("Width")).SetValue(WIDTH)
    PyCorv.CIntegerPtr(nodemap.GetNode("Height")).SetValue(HEIGHT)
    PyCorv.CEnumerationPtr(nodemap.GetNode("PixelFormat")).FromString("Mono8")
    rate = PyCorv.CFloatPtr(nodemap.GetNode("AcquisitionFrameRate"))
    rate.SetValue(rate.GetMax())
    camera.BeginAcquisition()
    frames = 0
    cpu0, start = time.process_time(), time.perf_counter()
    end = start + seconds
    while time.perf_counter() < end:
        try:
            image = camera.GetNextImage(100)
        except PyCorv.CorvexException:
            continue
        if not image.IsIncomplete():
            image.GetNDArray()
            frames += 1
        image.Release()
    elapsed, cpu = time.perf_counter() - start, time.process_time() - cpu0
    camera.EndAcquisition()
    stream = camera.TLStream
    losses = {
        "failed": stream.StreamFailedBufferCount.GetValue(),
        "lost": stream.StreamLostFrameCount.GetValue(),
        "missed packets": stream.StreamMissedPacketCount.GetValue(),
    }
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    return frames, elapsed, cpu, losses


def inside(args):
    enter_checked_namespace()
    import PyCorv

    emulator = subprocess.Popen(
        [EMULATOR, "-i", "lo", "-s", SERIAL], stdout=subprocess.PIPE, text=True
    )
    try:
        assert emulator.stdout.readline().strip() == "ready"
        results = {"aravis C loop": [], "PyCorv": []}
        for run in range(args.runs):
            for name, loop in (
                ("aravis C loop", c_loop),
                ("PyCorv", lambda s: pycorv_loop(PyCorv, s)),
            ):
                results[name].append(loop(args.seconds))
                frames, seconds, _, losses = results[name][-1]
                details = ", ".join("%s %d" % item for item in losses.items())
                print(
                    "  run %d %-14s %8.1f frames/s (%s)"
                    % (run + 1, name, frames / seconds, details)
                )
    finally:
        emulator.terminate()
        emulator.wait()
    rates = {}
    print("%dx%d Mono8, %d runs of %.1f s (median)" % (WIDTH, HEIGHT, args.runs, args.seconds))
    for name, runs in results.items():
        fps = statistics.median(f / s for f, s, _, _ in runs)
        cpu = statistics.median(c / max(f, 1) * 1e6 for f, _, c, _ in runs)
        rates[name] = fps
        print("  %-14s %8.1f frames/s  %7.1f us CPU/frame" % (name, fps, cpu))
    ratio = rates["PyCorv"] / rates["aravis C loop"]
    print(
        "  PyCorv / C loop: %.2fx (budget >= 0.9x) %s"
        % (ratio, "ok" if ratio >= 0.9 else "OVER BUDGET")
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inside:
        return inside(args)
    for program in (EMULATOR, C_LOOP):
        if not os.path.exists(program):
            sys.exit("%s is missing: build with libaravis-dev installed" % program)
    env = dict(
        os.environ,
        PYTHONPATH=os.path.join(BUILD, "python"),
        CORVEX_GEV_INTERFACES="lo",
        CORVEX_U3V="0",
        CORVEX_SIMULATION="0",
    )
    command = [
        sys.executable,
        os.path.abspath(__file__),
        "--inside",
        "--seconds",
        str(args.seconds),
        "--runs",
        str(args.runs),
    ]
    sys.exit(subprocess.run(["unshare", "--net", "--", *command], env=env).returncode)


if __name__ == "__main__":
    main()
