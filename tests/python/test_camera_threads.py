"""Cameras used from several Python threads."""

import threading
import time

from camera_support import PyCorv, cameras, color, mono, system  # noqa: F401  (fixtures)


def test_waiting_for_an_image_lets_other_threads_run(PyCorv, mono):
    # The image is only triggered by this thread while the other one waits in
    # GetNextImage; if the wait kept the interpreter lock it would time out.
    mono.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    mono.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    mono.BeginAcquisition()
    waiting, result = threading.Event(), []

    def wait_for_image():
        waiting.set()
        try:
            image = mono.GetNextImage(3000)
            result.append(image.GetWidth())
            image.Release()
        except PyCorv.CorvexException as error:
            result.append(error)

    waiter = threading.Thread(target=wait_for_image)
    waiter.start()
    assert waiting.wait(10)
    time.sleep(0.2)
    still_waiting = waiter.is_alive()
    mono.TriggerSoftware.Execute()
    waiter.join(10)
    assert still_waiting and result == [640]


def test_counting_continues_while_another_thread_waits(PyCorv, mono):
    # The counting thread starts once the main thread is about to wait and
    # triggers the image only after far more iterations than fit in one
    # switch interval, so the image arrives only if the wait let it run.
    mono.TriggerMode.SetValue(PyCorv.TriggerMode_On)
    mono.TriggerSource.SetValue(PyCorv.TriggerSource_Software)
    mono.BeginAcquisition()
    entering, counted = threading.Event(), [0]

    def count_then_trigger():
        entering.wait(10)
        while counted[0] < 1_000_000:
            counted[0] += 1
        mono.TriggerSoftware.Execute()

    counter = threading.Thread(target=count_then_trigger)
    counter.start()
    try:
        entering.set()
        image = mono.GetNextImage(5000)
    finally:
        counter.join(10)
    assert counted[0] == 1_000_000 and image.GetWidth() == 640
    image.Release()


def test_two_cameras_acquire_from_two_threads(mono, color):
    results = {}

    def acquire(name, camera):
        try:
            camera.BeginAcquisition()
            try:
                for _ in range(5):
                    image = camera.GetNextImage(2000)
                    results.setdefault(name, []).append(
                        (image.GetFrameID(), image.GetNDArray().shape)
                    )
                    image.Release()
            finally:
                camera.EndAcquisition()
        except Exception as error:  # reported below
            results[name] = error

    threads = [
        threading.Thread(target=acquire, args=item) for item in (("mono", mono), ("color", color))
    ]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(20)
    assert [frame[1] for frame in results["mono"]] == [(480, 640)] * 5
    assert [frame[1] for frame in results["color"]] == [(240, 320)] * 5
    for name in results:
        frames = [frame[0] for frame in results[name]]
        assert frames == sorted(set(frames))
