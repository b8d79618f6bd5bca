"""Shared fixtures for the camera-layer tests: one system over small simulated cameras."""

import os

import pytest

SIM_CAMERAS = "mono:640x480,color:320x240"


@pytest.fixture(scope="session")
def PyCorv():
    import PyCorv

    return PyCorv


@pytest.fixture(scope="session")
def system(PyCorv):
    # The system reads the simulated camera set once, at its first GetInstance;
    # the variable is put back at once so that subprocesses see the defaults.
    previous = os.environ.get("CORVEX_SIM_CAMERAS")
    os.environ["CORVEX_SIM_CAMERAS"] = SIM_CAMERAS
    try:
        system = PyCorv.System.GetInstance()
    finally:
        if previous is None:
            del os.environ["CORVEX_SIM_CAMERAS"]
        else:
            os.environ["CORVEX_SIM_CAMERAS"] = previous
    cameras = system.GetCameras()
    models = [camera.TLDevice.DeviceModelName.GetValue() for camera in cameras]
    cameras.Clear()
    if models != ["Corvex Virtual M640x480", "Corvex Virtual C320x240"]:
        pytest.fail(
            "the system was created in this process before the simulated cameras could be chosen: %s"
            % models
        )
    return system


@pytest.fixture
def cameras(system):
    cameras = system.GetCameras()
    yield cameras
    cameras.Clear()


def _open(PyCorv, cameras, index):
    camera = cameras[index]
    camera.Init()
    yield camera
    if camera.IsStreaming():
        camera.EndAcquisition()
    camera.AcquisitionFrameRate.SetValue(60.0)
    camera.TriggerMode.SetValue(PyCorv.TriggerMode_Off)
    camera.PixelFormat.SetValue(
        PyCorv.PixelFormat_Mono8 if index == 0 else PyCorv.PixelFormat_BayerRG8
    )
    camera.DeInit()


@pytest.fixture
def mono(PyCorv, cameras):
    yield from _open(PyCorv, cameras, 0)


@pytest.fixture
def color(PyCorv, cameras):
    yield from _open(PyCorv, cameras, 1)
