"""The counted smart pointers: construction, comparison, the raw pointee, and
forwarding of the pointee's members."""

import _PyCorv
import pytest
from camera_support import PyCorv, cameras, mono, system  # noqa: F401  (fixtures)

POINTERS = [
    # derived class, BasePtr instance, pointee type shown in messages, full instance type
    (
        "SystemPtr",
        "_SWIG_SysPtr",
        "Corvex::BasePtr< ISystem >",
        "Corvex::BasePtr< Corvex::ISystem >",
    ),
    (
        "InterfacePtr",
        "_SWIG_IFacePtr",
        "Corvex::BasePtr< IInterface >",
        "Corvex::BasePtr< Corvex::IInterface >",
    ),
    (
        "CameraPtr",
        "_SWIG_CamPtr",
        "Corvex::BasePtr< Camera,ICameraBase >",
        "Corvex::BasePtr< Corvex::Camera,Corvex::ICameraBase >",
    ),
    ("ImagePtr", "_SWIG_ImgPtr", "Corvex::BasePtr< IImage >", "Corvex::BasePtr< Corvex::IImage >"),
    (
        "LoggingEventDataPtr",
        "_SWIG_LogPtr",
        "Corvex::BasePtr< LoggingEventData >",
        "Corvex::BasePtr< Corvex::LoggingEventData >",
    ),
]


@pytest.mark.parametrize("name, base, shown, full", POINTERS)
def test_constructors(PyCorv, name, base, shown, full):
    cls = getattr(PyCorv, name)
    assert issubclass(cls, getattr(PyCorv, base))
    for args in ((), (0,)):
        pointer = cls(*args)
        assert pointer.thisown and not pointer.IsValid() and not pointer.__nonzero__()
        assert pointer.get() is None and pointer == 0
    with pytest.raises(ValueError) as info:
        cls(None)
    assert str(info.value) == (
        "invalid null reference in method 'new_%s', argument 1 of type 'std::nullptr_t const'"
        % name
    )
    for bad in ("x", 2**40, 1.5):
        with pytest.raises(NotImplementedError) as info:
            cls(bad)
        assert str(info.value) == (
            "Wrong number or type of arguments for overloaded function 'new_%s'.\n"
            "  Possible C/C++ prototypes are:\n"
            "    Corvex::%s::%s()\n    Corvex::%s::%s(int const)\n"
            "    Corvex::%s::%s(long const)\n    Corvex::%s::%s(std::nullptr_t const)\n"
            % ((name,) + (name,) * 8)
        )
    copy = getattr(PyCorv, base)(cls())
    assert type(copy).__name__ == base and copy.thisown and not copy.IsValid()


@pytest.mark.parametrize("name, base, shown, full", POINTERS)
def test_self_of_another_pointer_is_refused(PyCorv, name, base, shown, full):
    other = PyCorv.CameraPtr() if name != "CameraPtr" else PyCorv.ImagePtr()
    with pytest.raises(TypeError) as info:
        getattr(_PyCorv, base + "_IsValid")(other)
    assert str(info.value) == "in method '%s_IsValid', argument 1 of type '%s const *'" % (
        base,
        shown,
    )
    with pytest.raises(ValueError) as info:
        getattr(_PyCorv, base + "___eq__")(getattr(PyCorv, name)(), None)
    assert str(
        info.value
    ) == "invalid null reference in method '%s___eq__', argument 2 of type '%s const &'" % (
        base,
        full,
    )


def test_comparison(PyCorv, cameras):
    first, again, second = cameras[0], cameras.GetByIndex(0), cameras[1]
    assert first is not again and first == again and not first == second
    assert first != second and not (first != again)
    assert not first == 0 and PyCorv.CameraPtr() == 0
    # Unsupported operands: the wrapper answers NotImplemented, Python falls back.
    assert _PyCorv._SWIG_CamPtr___eq__(first, "x") is NotImplemented
    assert _PyCorv._SWIG_CamPtr___eq__(first, 2**40) is NotImplemented
    assert not first == "x"
    with pytest.raises(ValueError, match="invalid null reference in method '_SWIG_CamPtr___eq__'"):
        first == None  # noqa: E711  (the comparison itself is under test)


def test_raw_pointee(PyCorv, cameras):
    pointer = cameras[0]
    raw, got = pointer.__deref__(), pointer.get()
    assert isinstance(raw, PyCorv.Camera) and isinstance(got, PyCorv.Camera)
    assert not raw.thisown and raw.GetUniqueID() == pointer.GetUniqueID()
    # The raw camera reaches the flat wrappers of each class of the camera.
    assert (
        _PyCorv.CameraBase_GetUniqueID(raw)
        == _PyCorv.ICameraBase_GetUniqueID(raw)
        == pointer.GetUniqueID()
    )
    assert raw.IsValid()  # the camera's own validity, not the pointer's
    with pytest.raises(PyCorv.CorvexException, match="dereference null pointer"):
        PyCorv.CameraPtr().__deref__()


def test_forwarded_members_check_their_self(PyCorv, mono):
    with pytest.raises(TypeError) as info:
        _PyCorv._SWIG_CamPtr_Init(PyCorv.ImagePtr())
    assert (
        str(info.value)
        == "in method '_SWIG_CamPtr_Init', argument 1 of type 'Corvex::BasePtr< Camera,ICameraBase > *'"
    )
    assert _PyCorv._SWIG_CamPtr_Width_get(mono).GetValue() == 640
    with pytest.raises(PyCorv.CorvexException):
        _PyCorv._SWIG_CamPtr_Width_get(PyCorv.CameraPtr())
    doc = _PyCorv._SWIG_SysPtr_GetCameras.__doc__
    assert (
        "_SWIG_SysPtr_GetCameras(self) -> CameraList" in doc
        and "self: Corvex::BasePtr< ISystem > *" in doc
    )


def test_raw_feature_accessors(PyCorv, mono):
    raw = mono.__deref__()
    assert _PyCorv.Camera_Width_get(raw).GetValue() == 640
    _PyCorv.Camera_Width_set(raw, mono.Height)  # accepted, changes nothing
    assert mono.Width.GetValue() == 640 and mono.Height.GetValue() == 480
    with pytest.raises(TypeError) as info:
        _PyCorv.Camera_Width_get(mono)
    assert str(info.value) == "in method 'Camera_Width_get', argument 1 of type 'Corvex::Camera *'"
    with pytest.raises(
        ValueError,
        match=r"invalid null reference in method 'Camera_ExposureTime_set', argument 2 "
        r"of type 'Corvex::GenApi::IFloat &'",
    ):
        _PyCorv.Camera_ExposureTime_set(raw, None)
