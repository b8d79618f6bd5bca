"""Python conveniences of the generated classes.

A class `<Class>Additions` here is the first base of the generated class
`<Class>` (the generator reads this file): readable `repr`, a `value` property
on value nodes, node maps indexed by feature name, context managers and frame
iteration. Everything calls the flat functions of _PyCorv through the
generated methods; nothing here changes what they do.
"""

from __future__ import annotations

import sys
import weakref
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from typing import TYPE_CHECKING, Any, Generic, TypeVar, overload

if TYPE_CHECKING:
    from types import TracebackType

    from . import CameraList, CameraPtr, ImagePtr, InterfaceList, SystemPtr

# What a node map hands out by interface: the typed smart pointer reaching
# every member of that interface.
_TYPED_POINTERS = {
    "intfIInteger": "CIntegerPtr",
    "intfIFloat": "CFloatPtr",
    "intfIBoolean": "CBooleanPtr",
    "intfIString": "CStringPtr",
    "intfIEnumeration": "CEnumerationPtr",
    "intfICommand": "CCommandPtr",
    "intfICategory": "CCategoryPtr",
    "intfIRegister": "CRegisterPtr",
    "intfIEnumEntry": "CEnumEntryPtr",
    "intfIValue": "CValuePtr",
}


def _package() -> Any:
    return sys.modules[__package__ or "PyCorv"]


def _error(code_name: str, message: str) -> Exception:
    """A CorvexException for a failure the package itself finds, with its own
    error code and message (the class attributes keep the last SDK error's)."""
    package = _package()
    error = package.CorvexException(message)
    error.errorcode = getattr(package, code_name)
    error.message = error.fullmessage = message
    return error


def _interface(node: Any) -> str:
    """'intfIInteger' and the like: the node's principal interface."""
    code = node.GetPrincipalInterfaceType()
    try:
        return str(_package().EInterfaceType(code).name)
    except ValueError:
        return "intfIValue"


def _describe_node(node: Any) -> str:
    """'<IInteger Width = 1920 px, RW>' and the like; never raises."""
    package = _package()
    try:
        name = node.GetName()
        kind = _interface(node)[4:]
        access = package.EAccessModeClass.ToString(node.GetAccessMode())
    except Exception:  # a node whose owner is gone, an empty pointer
        return "<%s (no node)>" % type(node).__name__
    text = "<%s %s" % (type(node).__name__, name)
    valued = ("IInteger", "IFloat", "IBoolean", "IString", "IEnumeration")
    if kind in valued and hasattr(node, "ToString") and access in ("RO", "RW"):
        try:
            value = node.ToString()
            unit = node.GetUnit() if kind in ("IInteger", "IFloat") else ""
            text += " = %s%s" % (
                repr(value) if kind == "IString" else value,
                " " + unit if unit else "",
            )
        except Exception:
            pass
    return text + ", %s>" % access


class _NodeAdditions:
    def __repr__(self) -> str:
        return _describe_node(self)


_T = TypeVar("_T")


class _Value(Generic[_T]):
    """`node.value`: read with GetValue and handed out as `read` makes it, written
    with SetValue after `write` (one descriptor, typed per node class)."""

    def __init__(
        self, read: Callable[[Any], _T], write: Callable[[Any], Any] | None = None, doc: str = ""
    ) -> None:
        self.read, self.write, self.__doc__ = read, write, doc

    @overload
    def __get__(self, node: None, owner: type) -> _Value[_T]: ...
    @overload
    def __get__(self, node: object, owner: type) -> _T: ...
    def __get__(self, node: Any, owner: type) -> Any:
        return self if node is None else self.read(node.GetValue())

    def __set__(self, node: Any, value: _T) -> None:
        node.SetValue(value if self.write is None else self.write(value))


_IN_ITS_UNIT = "The value (GetValue/SetValue), in the unit GetUnit() names."
_PLAIN = "The value (GetValue/SetValue)."


class _ValueAdditions(_NodeAdditions):
    """node.value reads and writes the node's value (GetValue/SetValue); on integer
    and float nodes GetUnit() names its unit; repr() shows name, value, unit and
    access mode."""

    value: _Value[Any] = _Value(lambda value: value, doc=_PLAIN)


class _IntegerAdditions(_ValueAdditions):
    value: _Value[int] = _Value(int, doc=_IN_ITS_UNIT)  # type: ignore[assignment]


class _FloatAdditions(_ValueAdditions):
    value: _Value[float] = _Value(float, float, _IN_ITS_UNIT)  # type: ignore[assignment]


class _BooleanAdditions(_ValueAdditions):
    value: _Value[bool] = _Value(bool, doc=_PLAIN)  # type: ignore[assignment]


class _StringAdditions(_ValueAdditions):
    value: _Value[str] = _Value(str, doc=_PLAIN)  # type: ignore[assignment]


class _EnumerationAdditions(_NodeAdditions):
    """node.value is the current entry's name ("Mono8") and takes a name or a value;
    GetEntries() lists the entries, GetCurrentEntry() gives the current one."""

    @property
    def value(self) -> str:
        """The symbolic name of the current entry ("Mono8"). Set it by name, or by
        integer: on a camera's typed member (IEnumerationT_...) the SDK's
        enumeration value (PyCorv.PixelFormat_Mono8, PyCorv.PixelFormatEnums.Mono8),
        on a node map's enumeration the entry's own value (SetIntValue)."""
        node: Any = self
        return str(node.ToString())

    @value.setter
    def value(self, value: str | int) -> None:
        node: Any = self
        if isinstance(value, str):
            if node.GetEntryByName(value) is None:
                package = _package()
                names = [
                    package.CEnumEntryPtr(entry).GetSymbolic()
                    for entry in node.GetEntries()
                    if package.IsAvailable(entry)
                ]
                raise _error(
                    "CORVEX_ERR_INVALID_PARAMETER",
                    "%s has no entry %r; its entries are %s"
                    % (node.GetName(), value, ", ".join(names)),
                )
            node.FromString(value)
        elif isinstance(value, int) and not isinstance(value, bool):
            if type(node).__name__.startswith("IEnumerationT_"):
                node.SetValue(int(value))  # the SDK's enumeration, e.g. PixelFormat_Mono8
            else:
                node.SetIntValue(int(value))  # the entry's own integer value
        else:
            raise TypeError(
                "%s takes an entry name (str) or an integer value, not %s"
                % (node.GetName(), type(value).__name__)
            )


# Node classes: their common base INode reads well, the value interfaces add `value`.
INodeAdditions = _NodeAdditions
IIntegerAdditions = _IntegerAdditions
IFloatAdditions = _FloatAdditions
IBooleanAdditions = _BooleanAdditions
IStringAdditions = _StringAdditions
IEnumerationAdditions = _EnumerationAdditions


class CNodePtrAdditions(_NodeAdditions):
    pass


class CValuePtrAdditions(_NodeAdditions):
    pass


class CCategoryPtrAdditions(_NodeAdditions):
    pass


class CCommandPtrAdditions(_NodeAdditions):
    pass


class CRegisterPtrAdditions(_NodeAdditions):
    pass


class CEnumEntryPtrAdditions(_NodeAdditions):
    pass


class CIntegerPtrAdditions(_IntegerAdditions):
    pass


class CFloatPtrAdditions(_FloatAdditions):
    pass


class CBooleanPtrAdditions(_BooleanAdditions):
    pass


class CStringPtrAdditions(_StringAdditions):
    pass


class CEnumerationPtrAdditions(_EnumerationAdditions):
    pass


class INodeMapAdditions:
    """A node map indexes and iterates like a dictionary of feature names:
    nodes["Width"] is the node as its typed pointer (CIntegerPtr, CEnumerationPtr,
    ...; KeyError for an unknown name), `name in nodes`, `for name in nodes`,
    len(nodes). GetNode(name) gives the plain INode (None when unknown)."""

    def __getitem__(self, name: str) -> Any:
        """The node of that name as its typed pointer (CIntegerPtr, CEnumerationPtr...)."""
        nodes: Any = self
        node = nodes.GetNode(name)
        if node is None:
            raise KeyError(name)
        pointer = _TYPED_POINTERS.get(_interface(node), "CNodePtr")
        return getattr(_package(), pointer)(node)

    def __contains__(self, name: object) -> bool:
        nodes: Any = self
        return isinstance(name, str) and nodes.GetNode(name) is not None

    def __iter__(self) -> Iterator[str]:
        """The names of the map's nodes."""
        nodes: Any = self
        return iter([node.GetName() for node in nodes.GetNodes()])

    def __len__(self) -> int:
        nodes: Any = self
        return int(nodes.GetNumNodes())

    def __repr__(self) -> str:
        nodes: Any = self
        try:
            return "<%s %s, %d nodes>" % (
                type(self).__name__,
                nodes.GetDeviceName(),
                nodes.GetNumNodes(),
            )
        except Exception:
            return "<%s>" % type(self).__name__


class _ListAdditions:
    """Lists of the SDK: readable, and cleared by a `with` block's end."""

    def __repr__(self) -> str:
        items: Any = self
        try:
            return "<%s of %d>" % (type(self).__name__, len(items))
        except Exception:
            return "<%s>" % type(self).__name__

    def __enter__(self) -> Any:
        return self

    def __exit__(
        self,
        kind: type[BaseException] | None,
        error: BaseException | None,
        traceback: TracebackType | None,
    ) -> None:
        items: Any = self
        items.Clear()


def _handed_out(owner: Any, item: Any) -> Any:
    """Notes a counted reference `owner` handed out, for the system's release."""
    taken = owner.__dict__.get("_taken")
    if taken is not None and item is not None:
        _note(taken, item)
        if isinstance(item, _package().InterfacePtr):
            item.__dict__["_taken"] = taken  # its cameras are the system's to let go too
    return item


def _list_for(taken: list[Any], items: Any) -> Any:
    """A list the system's `with` block lets go of, and whose items it notes."""
    items.__dict__["_taken"] = taken
    _note(taken, items)
    return items


def _note(taken: list[Any], item: Any) -> None:
    taken[:] = [ref for ref in taken if ref() is not None]  # what is gone needs no release
    taken.append(weakref.ref(item))


class CameraListAdditions(_ListAdditions):
    """cameras[i] and iteration give CameraPtr objects; GetBySerial(serial) and
    GetByDeviceID(id) find one (CorvexException when the list holds none);
    Clear() lets go of them (also at the end of `with cameras:`)."""

    def __getitem__(self, index: int) -> CameraPtr:
        cameras: Any = self
        try:
            return _handed_out(self, _package()._PyCorv.ICameraList___getitem__(cameras, index))
        except IndexError:
            if len(self) == 0:
                raise IndexError(
                    "no camera found: the camera list is empty (is a camera connected and"
                    " allowed by CORVEX_GEV_INTERFACES/CORVEX_U3V? CORVEX_SIM_CAMERAS chooses"
                    " simulated cameras)"
                ) from None
            raise

    def GetByIndex(self, index: int) -> CameraPtr:
        """The camera at that index (0 to len - 1)."""
        return _handed_out(self, _package()._PyCorv.CameraList_GetByIndex(self, index))

    def GetBySerial(self, serialNumber: str) -> CameraPtr:
        """The camera with that serial number; CorvexException when the list holds none."""
        camera = _package()._PyCorv.CameraList_GetBySerial(self, serialNumber)
        if not camera.IsValid():
            raise _error(
                "CORVEX_ERR_NOT_AVAILABLE",
                "No camera with serial number %r in this list (%d cameras)"
                % (serialNumber, len(self)),  # type: ignore[arg-type]
            )
        return _handed_out(self, camera)

    def GetByDeviceID(self, deviceID: str) -> CameraPtr:
        """The camera with that device ID; CorvexException when the list holds none."""
        camera = _package()._PyCorv.CameraList_GetByDeviceID(self, deviceID)
        if not camera.IsValid():
            raise _error(
                "CORVEX_ERR_NOT_AVAILABLE",
                "No camera with device ID %r in this list (%d cameras)" % (deviceID, len(self)),  # type: ignore[arg-type]
            )
        return _handed_out(self, camera)


class InterfaceListAdditions(_ListAdditions):
    def __getitem__(self, index: int) -> Any:
        interfaces: Any = self
        return _handed_out(self, _package()._PyCorv.IInterfaceList___getitem__(interfaces, index))


class ImageListAdditions(_ListAdditions):
    pass


class _SWIG_IFacePtrAdditions:
    def GetCameras(self, updateCameras: bool = True) -> CameraList:
        """The interface's cameras, updated first unless told not to."""
        cameras = _package()._PyCorv._SWIG_IFacePtr_GetCameras(self, updateCameras)
        taken = self.__dict__.get("_taken")  # set on an interface the system handed out
        return cameras if taken is None else _list_for(taken, cameras)


class SystemPtrAdditions:
    """Main members:
        GetCameras() -> CameraList      the cameras of every interface
        GetInterfaces() -> InterfaceList   the transport interfaces
        GetLibraryVersion() -> LibraryVersion   major, minor, type, build
        RegisterEventHandler(handler)   arrival and removal of devices and interfaces
        ReleaseInstance()               release the system: lists cleared, cameras let go first

    `with PyCorv.System.GetInstance() as system:` releases the system at the
    block's end, after what the block took from it: cameras taken from its lists
    are stopped, de-initialised and let go, the lists cleared."""

    def __repr__(self) -> str:
        system: Any = self
        if not system.IsValid():
            return "<SystemPtr (empty)>"
        version = system.GetLibraryVersion()
        return "<SystemPtr, library %d.%d.%d.%d>" % (
            version.major,
            version.minor,
            version.type,
            version.build,
        )

    def _taken_list(self) -> list[Any]:
        return self.__dict__.setdefault("_taken", [])  # type: ignore[no-any-return]

    def GetCameras(self, updateInterfaces: bool = True, updateCameras: bool = True) -> CameraList:
        """The cameras of every interface, the interfaces and their cameras updated
        first unless told not to."""
        flat = _package()._PyCorv._SWIG_SysPtr_GetCameras
        return _list_for(self._taken_list(), flat(self, updateInterfaces, updateCameras))

    def GetInterfaces(self, updateInterface: bool = True) -> InterfaceList:
        """The transport interfaces, updated first unless told not to."""
        flat = _package()._PyCorv._SWIG_SysPtr_GetInterfaces
        return _list_for(self._taken_list(), flat(self, updateInterface))

    def __enter__(self) -> SystemPtr:
        return self  # type: ignore[return-value]

    def __exit__(
        self,
        kind: type[BaseException] | None,
        error: BaseException | None,
        traceback: TracebackType | None,
    ) -> None:
        system: Any = self
        package = _package()
        taken = [ref() for ref in self._taken_list()]
        self._taken_list().clear()
        for item in taken:
            if isinstance(item, package.CameraPtr) and item.IsValid():
                _let_go_of_camera(item)
        for item in taken:
            if isinstance(item, (package.CameraList, package.InterfaceList)):
                item.Clear()
        for item in taken:
            if isinstance(item, package.InterfacePtr) and item.IsValid():
                _let_go(item, package.InterfacePtr)
        if not system.IsValid():
            return
        try:
            system.ReleaseInstance()
        except package.CorvexException:
            if kind is None:  # else the block's own error is the one to see
                raise


def _let_go(pointer: Any, cls: Any) -> None:
    """Empties a counted pointer the program still holds: the SDK reference it
    kept goes, the program's object becomes an empty pointer."""
    empty = cls()
    pointer.this, empty.this = empty.this, pointer.this
    del empty


def _let_go_of_camera(camera: Any) -> None:
    if camera.IsInitialized():
        if camera.IsStreaming():
            camera.EndAcquisition()
        camera.DeInit()
    _let_go(camera, _package().CameraPtr)


class CameraPtrAdditions:
    """Main members:
        Init() / DeInit()               open the camera and bind its feature members / close it
        ExposureTime, Gain, Width, PixelFormat, ...   its features as nodes (after Init):
                                        read and set them with .value, e.g. ExposureTime in us
        GetNodeMap() -> INodeMap        every feature by name: camera.GetNodeMap()["Width"]
        TLDevice, TLStream              transport-layer features (also before Init)
        BeginAcquisition() / EndAcquisition()   start and stop streaming
        GetNextImage(grabTimeout) -> ImagePtr   wait at most grabTimeout ms for the next
                                        image (EVENT_TIMEOUT_INFINITE: no limit); Release() it
        frames(count, timeout=1000)     iterate over images, each released in turn
        acquisition()                   a `with` block around Begin/EndAcquisition
        RegisterEventHandler(handler)   image and device events on the SDK's threads

    `with camera:` initialises it (Init) and de-initialises it (DeInit) at the
    block's end, ending its acquisition first."""

    def __repr__(self) -> str:
        camera: Any = self
        try:
            if not camera.IsValid():
                return "<CameraPtr (empty)>"
            device = camera.TLDevice
            return "<CameraPtr %s, serial %s, %s>" % (
                device.DeviceModelName.GetValue(),
                device.DeviceSerialNumber.GetValue(),
                "initialised" if camera.IsInitialized() else "not initialised",
            )
        except Exception:
            return "<CameraPtr>"

    def __enter__(self) -> CameraPtr:
        camera: Any = self
        if not camera.IsInitialized():
            camera.Init()
        return camera  # type: ignore[no-any-return]

    def __exit__(
        self,
        kind: type[BaseException] | None,
        error: BaseException | None,
        traceback: TracebackType | None,
    ) -> None:
        camera: Any = self
        if camera.IsValid() and camera.IsInitialized():
            if camera.IsStreaming():
                camera.EndAcquisition()
            camera.DeInit()

    @contextmanager
    def acquisition(self) -> Iterator[CameraPtr]:
        """BeginAcquisition now, EndAcquisition at the block's end."""
        camera: Any = self
        camera.BeginAcquisition()
        try:
            yield camera
        finally:
            if camera.IsStreaming():
                camera.EndAcquisition()

    def frames(self, count: int | None = None, timeout: int = 1000) -> Iterator[ImagePtr]:
        """`count` images (all that come when None), each waited for at most
        `timeout` ms and released when the loop moves on. Starts acquisition
        if the camera is not streaming, and then ends it after the last image."""
        camera: Any = self
        started = not camera.IsStreaming()
        if started:
            camera.BeginAcquisition()
        try:
            taken = 0
            while count is None or taken < count:
                image = camera.GetNextImage(timeout)
                try:
                    yield image
                finally:
                    image.Release()
                taken += 1
        finally:
            if started and camera.IsStreaming():
                camera.EndAcquisition()


class ImagePtrAdditions:
    """Main members:
        GetNDArray() -> numpy.ndarray   a copy of the pixels: (height, width) or
                                        (height, width, channels)
        GetWidth(), GetHeight()         size in pixels
        GetPixelFormatName() -> str     e.g. "Mono8", "BayerRG8"
        GetFrameID(), GetTimeStamp()    frame number and time stamp (ns)
        IsIncomplete(), GetImageStatus()   whether and why the frame is damaged
        Convert(format, algorithm) -> ImagePtr   another pixel format (demosaicing)
        Save(path[, options])           a picture file, format from the extension
        Release()                       hand the buffer back to the stream

    `with camera.GetNextImage(1000) as image:` releases the image at the block's end."""

    def __repr__(self) -> str:
        image: Any = self
        try:
            if not image.IsValid():
                return "<ImagePtr (empty)>"
            text = "<ImagePtr %dx%d %s, frame %d" % (
                image.GetWidth(),
                image.GetHeight(),
                image.GetPixelFormatName(),
                image.GetFrameID(),
            )
            return text + (", incomplete>" if image.IsIncomplete() else ">")
        except Exception:
            return "<ImagePtr>"

    def __enter__(self) -> ImagePtr:
        return self  # type: ignore[return-value]

    def __exit__(
        self,
        kind: type[BaseException] | None,
        error: BaseException | None,
        traceback: TracebackType | None,
    ) -> None:
        image: Any = self
        if image.IsValid():
            image.Release()


class EventHandlerAdditions:
    def __repr__(self) -> str:
        return "<%s handler>" % type(self).__name__


def check_features(cls: Any) -> None:
    """Gives the feature members of a camera class (properties over the flat
    `_get`/`_set`) errors a user can act on: before Init() a feature holds no
    node, and a plain value is set through the node, not the member."""
    for name, member in list(vars(cls).items()):
        if not isinstance(member, property) or member.fset is None:
            continue
        getter_name = getattr(member.fget, "__name__", "")
        if not getter_name.endswith("_" + name + "_get"):
            continue
        setattr(cls, name, _feature(name, member.fget, member.fset))


# Units of the common standard features, for their members' docstrings.
FEATURE_UNITS = {
    "ExposureTime": "us",
    "TriggerDelay": "us",
    "AcquisitionFrameRate": "Hz",
    "AcquisitionResultingFrameRate": "Hz",
    "AcquisitionLineRate": "Hz",
    "Gain": "dB",
    "BlackLevel": "percent",
    "DeviceTemperature": "C",
    "Width": "px",
    "Height": "px",
    "OffsetX": "px",
    "OffsetY": "px",
    "WidthMax": "px",
    "HeightMax": "px",
    "SensorWidth": "px",
    "SensorHeight": "px",
    "PayloadSize": "bytes",
    "DeviceLinkThroughputLimit": "bytes/s",
    "DeviceLinkSpeed": "bytes/s",
    "TimerDuration": "us",
    "TimerDelay": "us",
    "LineFilterWidth": "us",
    "PowerSupplyVoltage": "V",
    "PowerSupplyCurrent": "A",
    "GevSCPSPacketSize": "bytes",
    "GevSCPD": "ns",
}


def _feature_doc(name: str, get: Any) -> str:
    kind = (get.__doc__ or "").split("-> ", 1)[-1].split("\n", 1)[0].strip() or "node"
    unit = FEATURE_UNITS.get(name)
    return "The camera's feature %s as %s%s: read or set it with .value (after Init())." % (
        name,
        kind,
        ", in %s" % unit if unit else "",
    )


def _feature(name: str, get: Any, set_: Any) -> property:
    def read(camera: Any) -> Any:
        node = get(camera)
        if node is None and camera.IsValid() and not camera.IsInitialized():
            raise _error(
                "CORVEX_ERR_NOT_INITIALIZED",
                "Camera feature %s is not available before the camera is initialised: "
                "call camera.Init() (or use `with camera:`) first" % name,
            )
        return node

    def write(camera: Any, node: Any) -> None:
        if node is not None and not hasattr(node, "this"):
            raise TypeError(
                "camera.%s is the feature's node, not its value: set the value with "
                "camera.%s.value = %r (or camera.%s.SetValue(...))" % (name, name, node, name)
            )
        set_(camera, node)

    return property(read, write, doc=_feature_doc(name, get))
