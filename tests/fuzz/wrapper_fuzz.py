"""Wrapper fuzzer for the extension module.

Two modes, both seeded and reproducible:

* calls: every function of the module's method table is called with argument
  tuples drawn from a pool of values: None, extreme numbers, awkward text and
  bytes, NumPy arrays of every kind, objects whose conversions raise, and live
  SDK objects of every kind (from constructors, from the cameras' node maps,
  images from a stream), disowned ones, bare pointer objects and deleted ones.
  Arguments follow the types of the function's signature most of the time and
  are drawn from the whole pool otherwise.
* stateful: threads drive random sequences on live cameras: Init and DeInit,
  acquisition, images grabbed, converted, listed and dropped, features written
  while streaming, event handlers and node callbacks registered and removed,
  camera lists cleared.

The work runs in child processes. A child writes each call to its log before
making it, so a crash, an abort or a hang is attributed to that exact call; the
parent then starts a new child after it. A finding is a crash, a hang, or an
error the module must never raise (SystemError: a result without an error or an
error without a result).

    python tests/fuzz/wrapper_fuzz.py --seconds 60 --seed 1
    python tests/fuzz/wrapper_fuzz.py --seed 1 --only Image_Create --call 3   # one call, verbose
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD_DIR = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
PYTHON_DIR = os.path.join(BUILD_DIR, "python")
SIM_CAMERAS = "mono:64x48,color:64x32"

# Functions the calls mode leaves out, and why (not faults: they change the
# state every later call relies on, or wait as long as they are told).
HARNESS_SKIPS = {
    r"_swigregister$": "replaces the class a type is wrapped with for the rest of the process",
    r"^SWIG_PyInstanceMethod_New$": "wraps any callable by design",
}
# Grab timeouts are bounded so that a grab that is told to wait, waits briefly;
# container sizes so that a container told to hold billions of items does not
# fill the machine's memory (sizes beyond what can exist still get through).
BOUNDED_INTEGERS = {
    re.compile(r"GetNextImage"): (0, 200),
    re.compile(
        r"(vector|gcstring)\w*_(resize|reserve|assign|insert|append|__init__)$|^new_\w*(vector|gcstring)"
    ): (-(2**63), 10**6),
}
HUGE_SIZES = (10**6, 2**48)

# ---------------------------------------------------------------- the pool


class RaisingIndex:
    def __index__(self):
        raise RuntimeError("__index__ raised")

    def __int__(self):
        raise RuntimeError("__int__ raised")


class RaisingFloat:
    def __float__(self):
        raise RuntimeError("__float__ raised")


class RaisingBool:
    def __bool__(self):
        raise RuntimeError("__bool__ raised")


class RaisingLen:
    def __len__(self):
        raise RuntimeError("__len__ raised")

    def __getitem__(self, index):
        raise RuntimeError("__getitem__ raised")


class Entry:
    """One pool value: a label for the log, the value, its kind for type matching."""

    __slots__ = ("label", "value", "kind")

    def __init__(self, label, value, kind):
        self.label, self.value, self.kind = label, value, kind


def plain_values():
    nan = float("nan")
    ints = [
        0,
        1,
        -1,
        7,
        255,
        256,
        2**15,
        2**31 - 1,
        -(2**31),
        2**32,
        2**63 - 1,
        -(2**63),
        2**64 - 1,
        2**64,
        -(2**64),
        10**40,
    ]
    floats = [0.0, -0.0, 0.5, -1.5, 1e-310, 1e308, -1e308, float("inf"), -float("inf"), nan]
    texts = [
        "",
        "Width",
        "PixelFormat",
        "Mono8",
        "a\x00b",
        "\ud800",
        "\udfff\ud800x",
        "é" * 300,
        "x" * 70000,
        "\U0001f600",
        "1/0",
        "../x",
    ]
    raw = [
        b"",
        b"\x00" * 16,
        b"\xff" * 3,
        bytes(range(256)),
        bytearray(b"abcd"),
        memoryview(b"abcdef")[::2],
    ]
    others = [
        None,
        True,
        False,
        [],
        [1, "a", None],
        (),
        (1, 2),
        {},
        {"a": 1},
        object(),
        RaisingIndex(),
        RaisingFloat(),
        RaisingBool(),
        RaisingLen(),
        int,
        len,
        1j,
    ]
    out = []
    out += [Entry(f"int {v}", v, "int") for v in ints]
    out += [Entry(f"float {v!r}", v, "float") for v in floats]
    out += [Entry(f"bool {v}", v, "bool") for v in (True, False)]
    out += [Entry(f"str {v[:12]!r}~{len(v)}", v, "str") for v in texts]
    out += [Entry(f"bytes {bytes(v)[:8]!r}~{len(bytes(v))}", v, "bytes") for v in raw]
    out += [Entry(f"other {type(v).__name__}", v, "other") for v in others]
    return out


def array_values(rng):
    import numpy as np

    out = []
    dtypes = [
        "?",
        "i1",
        "u1",
        "i2",
        "u2",
        "i4",
        "u4",
        "i8",
        "u8",
        "f2",
        "f4",
        "f8",
        "c8",
        "c16",
        ">u2",
        ">f4",
        "O",
        "U3",
        "V4",
    ]
    shapes = [(), (0,), (7,), (3, 5), (2, 3, 4), (48, 64), (24, 32, 3), (1, 1, 1, 1)]
    for dtype in dtypes:
        for shape in shapes:
            if dtype in ("O", "U3", "V4") and len(shape) > 2:
                continue
            array = np.zeros(shape, dtype=dtype)
            if array.dtype.kind in "iuf" and array.size:
                array[...] = rng.randrange(0, 100)
            out.append(Entry(f"ndarray {dtype}{shape}", array, "array"))
    base = np.arange(48 * 64 * 4, dtype=np.uint8).reshape(48, 64, 4)
    variants = {
        "strided": base[:, ::2, 0],
        "fortran": np.asfortranarray(base[:, :, 0]),
        "negative-strides": base[::-1, ::-1, 0],
        "broadcast": np.broadcast_to(np.uint8(3), (48, 64)),
        "readonly": base[:, :, 0].copy(),
        "misaligned-u2": np.frombuffer(base.tobytes()[1:6145], dtype=np.uint16).reshape(48, 64),
    }
    variants["readonly"].flags.writeable = False
    out += [Entry(f"ndarray {name}", value, "array") for name, value in variants.items()]
    return out


def sdk_values(PyCorv, rng):
    """Live SDK objects of every kind the cameras, constructors and streams give."""
    out = []

    def add(label, make, kind=None):
        try:
            value = make()
        except Exception:  # a constructor that refuses is fine; record nothing
            return None
        if value is not None:
            out.append(Entry(label, value, kind or type(value).__name__))
        return value

    system = add("system", PyCorv.System.GetInstance)
    cameras = add("camera list", system.GetCameras)
    interfaces = add("interface list", system.GetInterfaces)
    add("library version", system.GetLibraryVersion)
    mono = add("camera 0 (initialised)", lambda: cameras[0])
    color = add("camera 1 (not initialised)", lambda: cameras[1])
    interface = add("interface 0", lambda: interfaces[0])
    mono.Init()
    node_maps = {
        "camera": add("node map camera", mono.GetNodeMap),
        "device": add("node map TL device", mono.GetTLDeviceNodeMap),
        "stream": add("node map TL stream", mono.GetTLStreamNodeMap),
        "device 1": add("node map TL device of camera 1", color.GetTLDeviceNodeMap),
        "system": add("node map system", system.GetTLNodeMap),
        "interface": add("node map interface", interface.GetTLNodeMap),
    }
    for name, node_map in node_maps.items():
        if node_map is None:
            continue
        try:
            nodes = list(node_map.GetNodes())
        except Exception:
            continue
        rng.shuffle(nodes)
        for node in nodes[:25]:
            try:
                label = f"node {name}:{node.GetName()} ({type(node).__name__})"
            except Exception:
                label = f"node {name}:?"
            out.append(Entry(label, node, type(node).__name__))
            for ptr_class in (
                "CValuePtr",
                "CIntegerPtr",
                "CEnumerationPtr",
                "CNodePtr",
                "CFloatPtr",
                "CStringPtr",
            ):
                if rng.random() < 0.1:
                    add(f"{ptr_class} of {label}", lambda: getattr(PyCorv, ptr_class)(node))
    for feature in (
        "Width",
        "Gain",
        "PixelFormat",
        "AcquisitionMode",
        "ExposureTime",
        "TriggerSoftware",
        "DeviceUserID",
        "UserSetSelector",
        "ChunkModeActive",
        "LUTValueAll",
    ):
        add(f"feature {feature}", lambda: getattr(mono, feature))
    members = [
        n[len("Camera_") : -len("_get")]
        for n in dir(PyCorv._PyCorv)
        if n.startswith("Camera_") and n.endswith("_get")
    ]
    for feature in rng.sample(members, min(80, len(members))):
        add(f"feature {feature}", lambda: getattr(mono, feature))
    for holder, prefix in (
        (mono.TLDevice, "TransportLayerDevice_"),
        (mono.TLStream, "TransportLayerStream_"),
        (
            interface.TLInterface
            if interface is not None and hasattr(interface, "TLInterface")
            else None,
            "TransportLayerInterface_",
        ),
        (system.TLSystem if hasattr(system, "TLSystem") else None, "TransportLayerSystem_"),
    ):
        if holder is None:
            continue
        members = [
            n[len(prefix) : -len("_get")]
            for n in dir(PyCorv._PyCorv)
            if n.startswith(prefix) and n.endswith("_get")
        ]
        for feature in rng.sample(members, min(15, len(members))):
            add(f"feature {prefix}{feature}", lambda: getattr(holder, feature))
    add("feature TLDevice.DeviceSerialNumber", lambda: mono.TLDevice.DeviceSerialNumber)
    add("feature TLStream.StreamBufferHandlingMode", lambda: mono.TLStream.StreamBufferHandlingMode)
    add("feature TLDevice (camera 1, not initialised)", lambda: color.TLDevice.DeviceModelName)
    # Images: made by the SDK, and grabbed from a stream.
    import numpy as np

    add("image empty", PyCorv.Image.Create)
    add(
        "image mono 16x8",
        lambda: PyCorv.Image.Create(
            16, 8, 0, 0, PyCorv.PixelFormat_Mono8, np.zeros((8, 16), np.uint8)
        ),
    )
    add(
        "image rgb 5x3",
        lambda: PyCorv.Image.Create(
            5, 3, 0, 0, PyCorv.PixelFormat_RGB8, np.zeros((3, 5, 3), np.uint8)
        ),
    )
    add(
        "image bayer 8x6",
        lambda: PyCorv.Image.Create(
            8, 6, 0, 0, PyCorv.PixelFormat_BayerRG8, np.zeros((6, 8), np.uint8)
        ),
    )
    try:
        mono.BeginAcquisition()
        add("image grabbed", lambda: mono.GetNextImage(1000))
        released = add("image grabbed then released", lambda: mono.GetNextImage(1000))
        if released is not None:
            released.Release()
        mono.EndAcquisition()
    except Exception:
        pass
    image_list = add("image list", PyCorv.ImageList)
    if image_list is not None:
        for entry in list(out):
            if entry.kind == "ImagePtr" and rng.random() < 0.5:
                try:
                    image_list.Add(entry.value)
                except Exception:
                    pass
    # Every class with a constructor that takes nothing, and a few that take something.
    for name in sorted(dir(PyCorv)):
        cls = getattr(PyCorv, name)
        if isinstance(cls, type) and hasattr(cls, "__swig_destroy__") and name not in ("System",):
            add(f"new {name}()", cls)
    add("gcstring 'Width'", lambda: PyCorv.gcstring("Width"))
    add("gcstring 'a\\0b'", lambda: PyCorv.gcstring("a\x00b"))
    add("node callback", lambda: PyCorv.NodeCallback())

    class Handler(PyCorv.ImageEventHandler):
        def OnImageEvent(self, image):
            image.GetNDArray()

    class Callback(PyCorv.NodeCallback):
        def CallbackFunction(self, node):
            node.GetName()

    add("image event handler (Python subclass)", Handler)
    add("node callback (Python subclass)", Callback)
    # What the smart pointers point to: cameras, images, the system, nodes.
    for entry in list(out):
        if (
            type(entry.value).__name__.endswith("Ptr")
            and hasattr(entry.value, "__deref__")
            and rng.random() < 0.7
        ):
            try:
                target = entry.value.__deref__()
            except Exception:
                continue
            if target is not None:
                out.append(Entry(f"target of {entry.label}", target, type(target).__name__))
    # Bare pointer objects, objects Python no longer owns, objects of the wrong type.
    for entry in list(out):
        this = getattr(entry.value, "this", None)
        if this is not None and rng.random() < 0.15:
            out.append(Entry(f"pointer object of {entry.label}", this, entry.kind))
    for name in ("ImageList", "CFeatureBag", "gcstring", "PNGOption", "NodeMap", "CameraList"):
        value = add(f"disowned {name}", getattr(PyCorv, name))
        if value is not None:
            value.this.disown()
    for name in (
        "ImageList",
        "gcstring",
        "JPEGOption",
        "NodeMap",
        "ImageEventHandler",
        "LibraryVersion",
    ):
        cls = getattr(PyCorv, name)
        try:
            value = cls()
            getattr(PyCorv._PyCorv, f"delete_{name}")(value)
        except Exception:
            continue
        out.append(Entry(f"deleted {name}", value, name))
    return out


def build_pool(rng):
    sys.path.insert(0, PYTHON_DIR)
    import PyCorv

    return PyCorv, plain_values() + array_values(rng) + sdk_values(PyCorv, rng)


# ---------------------------------------------------------------- signatures

SIGNATURE = re.compile(r"^([A-Za-z_][A-Za-z_0-9]*)\((.*)\)(?: -> .*)?$")


def signatures(name, doc):
    """The parameter-type lists of a function, one per form, from its docstring.

    Each block of the docstring is a signature line and its "Parameters" list;
    the method blocks leave `self` out except the last one, which names its type.
    """
    blocks = []
    for line in (doc or "").splitlines():
        match = SIGNATURE.match(line.strip())
        if match:
            names = [p.strip() for p in match.group(2).split(",") if p.strip()]
            blocks.append((names, []))
        elif ": " in line and blocks and not line.startswith(" "):
            blocks[-1][1].append(line.split(": ", 1)[1].strip())
    self_type = next((types[0] for names, types in blocks if names[:1] == ["self"] and types), None)
    forms, last_types = [], []
    for names, types in blocks:
        types = types or last_types  # "f() -> R" followed by "f(a) -> R" share the list below
        last_types = types
        has_self = names[:1] == ["self"]
        params = ([self_type] if self_type and not has_self else []) + types[: len(names)]
        for drop in range(sum("=" in p for p in names) + 1):
            forms.append(params[: len(params) - drop])
    return forms or [[]]


# The SDK's smart pointers stand for the objects they point to.
SMART_POINTERS = {
    "CameraBase": ("CameraPtr",),
    "Camera": ("CameraPtr",),
    "ICameraBase": ("CameraPtr",),
    "Image": ("ImagePtr",),
    "IImage": ("ImagePtr",),
    "System": ("SystemPtr",),
    "ISystem": ("SystemPtr",),
    "IInterface": ("InterfacePtr",),
    "LoggingEventData": ("LoggingEventDataPtr",),
}

INT_TYPES = re.compile(
    r"^(unsigned |signed )?(int|long|short|char|size_t|u?int\d+_t|int64_t|uint64_t|ptrdiff_t)"
)


def type_kind(native):
    """Which pool kind fits a native parameter type, or a class name."""
    text = native.replace("const", "").replace("&", "").replace("*", "").strip()
    if text in ("bool",):
        return "bool"
    if text in ("double", "float"):
        return "float"
    if text.startswith("enum ") or INT_TYPES.match(text):
        return "int"
    if text in ("char", "std::string", "Corvex::GenICam::gcstring") and "*" not in native:
        return "str"
    if text == "char" or text == "std::string":
        return "str"
    if text == "PyObject":
        return "any"
    match = re.match(r"Corvex::BasePtr<\s*(\w+)", text)
    if match:
        return match.group(1) + "Ptr"
    return text.split("::")[-1].split("<")[0].strip()


# ---------------------------------------------------------------- calls mode


def function_names(module):
    return sorted(
        n for n in dir(module) if type(getattr(module, n)).__name__ == "builtin_function_or_method"
    )


def skip_reason(name):
    for pattern, reason in HARNESS_SKIPS.items():
        if re.search(pattern, name):
            return reason
    return None


def choose_args(rng, pool, by_kind, form, name, PyCorv):
    args = []
    for native in form:
        kind = type_kind(native)
        choices = by_kind.get(kind)
        if choices is None:
            classes = [getattr(PyCorv, k, None) for k in (kind, *SMART_POINTERS.get(kind, ()))]
            classes = tuple(c for c in classes if isinstance(c, type))
            if classes:
                choices = [e for e in pool if isinstance(e.value, classes) or e.kind == kind]
            by_kind[kind] = choices or []
            choices = by_kind[kind]
        if choices and rng.random() < 0.9:
            entry = rng.choice(choices)
        else:
            entry = rng.choice(pool)
        if entry.kind == "int":
            for pattern, (low, high) in BOUNDED_INTEGERS.items():
                if (
                    pattern.search(name)
                    and not low <= entry.value <= high
                    and (high == 200 or HUGE_SIZES[0] < entry.value < HUGE_SIZES[1])
                ):
                    entry = Entry("int 50", 50, "int")
        args.append(entry)
    # Sometimes one argument too many or too few.
    roll = rng.random()
    if roll < 0.05 and args:
        args.pop()
    elif roll < 0.1:
        args.append(rng.choice(pool))
    return args


def fresh_object(PyCorv, name):
    """For delete_X and Destroy: a new object of that class that Python owns."""
    cls = getattr(PyCorv, name.split("_", 1)[1], None) if name.startswith("delete_") else None
    if isinstance(cls, type):
        try:
            value = cls()
            return Entry(f"fresh {cls.__name__}", value, cls.__name__)
        except Exception:
            return None
    return None


class CallLog:
    """Appends one line per call with os.write, so nothing sits in a buffer when the process dies."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)

    def write(self, record):
        os.write(self.fd, (json.dumps(record) + "\n").encode())


def call_rng(seed, name, index):
    return random.Random(f"{seed}:{name}:{index}")


def run_calls_child(args):
    import faulthandler
    import warnings

    warnings.simplefilter("ignore")
    faulthandler.enable()
    rng = random.Random(args.seed)
    PyCorv, pool = build_pool(rng)
    module = PyCorv._PyCorv
    log = CallLog(args.log)
    names = json.loads(sys.stdin.read())
    by_kind = {}
    for kind in ("int", "float", "bool", "str", "bytes", "array"):
        by_kind[kind] = [e for e in pool if e.kind == kind]
    by_kind["any"] = pool
    counts = {"calls": 0, "skipped": 0, "errors": 0, "system_errors": []}
    for name, first_index in names:
        indices = [
            index
            for index in range(first_index, args.calls_per_function)
            if not (args.only and args.call is not None and index != args.call)
        ]
        if skip_reason(name):
            counts["skipped"] += len(indices)
            continue
        function = getattr(module, name)
        forms = signatures(name, function.__doc__)
        for index in indices:
            r = call_rng(args.seed, name, index)
            form = r.choice(forms)
            chosen = choose_args(r, pool, by_kind, form, name, PyCorv)
            if re.search(r"^delete_|_Destroy$", name) and r.random() < 0.7:
                fresh = fresh_object(PyCorv, name)
                if fresh is not None:
                    chosen = [fresh] + chosen[1:]
            record = {"function": name, "index": index, "args": [e.label for e in chosen]}
            log.write(record)
            if args.only:
                print("call", name, record["args"], flush=True)
            faulthandler.dump_traceback_later(args.call_timeout, exit=True)
            try:
                result = function(*[e.value for e in chosen])
            except SystemError as error:
                counts["system_errors"].append({**record, "error": repr(error)})
                result = None
            except Exception as error:
                counts["errors"] += 1
                result = None
                if args.only:
                    print("raised", type(error).__name__, str(error)[:300], flush=True)
            else:
                if args.only:
                    print("returned", repr(result)[:300], flush=True)
            finally:
                faulthandler.cancel_dump_traceback_later()
            counts["calls"] += 1
            if result is not None and rng.random() < 0.02 and len(pool) < 3000:
                pool.append(Entry(f"result of {name}#{index}", result, type(result).__name__))
            del result
            log.write({"done": name, "index": index})
    print(json.dumps(counts), flush=True)


def fault_report(stderr):
    """What to keep of a dead child's error output: the interpreter's fault
    report from its start (the thread that crashed comes first), else the end."""
    start = stderr.find("Fatal Python error")
    return stderr[start : start + 8000] if start >= 0 else stderr[-2000:]


def tail_record(path):
    """The last call the child started and did not finish."""
    last = None
    try:
        with open(path) as log:
            for line in log:
                try:
                    record = json.loads(line)
                except ValueError:
                    continue
                if "function" in record:
                    last = record
                elif (
                    last
                    and record.get("done") == last["function"]
                    and record.get("index") == last["index"]
                ):
                    last = None
    except FileNotFoundError:
        pass
    return last


def child_command(args, extra):
    command = [
        sys.executable,
        os.path.abspath(__file__),
        "--child",
        "--seed",
        str(args.seed),
        "--calls-per-function",
        str(args.calls_per_function),
        "--call-timeout",
        str(args.call_timeout),
    ]
    return command + extra


def child_environment():
    environment = dict(os.environ)
    environment["PYTHONPATH"] = PYTHON_DIR
    environment["CORVEX_SIM_CAMERAS"] = SIM_CAMERAS
    environment.setdefault("PYTHONHASHSEED", "0")
    return environment


def run_calls(args, deadline, report):
    sys.path.insert(0, PYTHON_DIR)
    import _PyCorv

    names = function_names(_PyCorv)
    random.Random(args.seed).shuffle(names)
    if args.only:
        names = [args.only]
    queue = [[name, 0] for name in names]
    workdir = tempfile.mkdtemp(prefix="wrapper-fuzz-")
    batch = 0
    while queue and time.monotonic() < deadline:
        batch += 1
        chunk, queue = queue[: args.batch], queue[args.batch :]
        log_path = os.path.join(workdir, f"batch{batch}.log")
        command = child_command(
            args,
            ["--mode", "calls-child", "--log", log_path]
            + (
                ["--only", args.only]
                + (["--call", str(args.call)] if args.call is not None else [])
                if args.only
                else []
            ),
        )
        budget = max(10.0, deadline - time.monotonic() + 30)
        try:
            done = subprocess.run(
                command,
                input=json.dumps(chunk),
                capture_output=True,
                text=True,
                env=child_environment(),
                cwd=workdir,
                timeout=budget,
            )
            returncode, stdout, stderr = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired as expired:
            returncode, stdout, stderr = "timeout", expired.stdout or "", expired.stderr or ""
            stdout = stdout.decode(errors="replace") if isinstance(stdout, bytes) else stdout
            stderr = stderr.decode(errors="replace") if isinstance(stderr, bytes) else stderr
        if args.only:
            sys.stdout.write(stdout)
            sys.stderr.write(stderr[-4000:])
        summary = None
        for line in stdout.splitlines()[::-1]:
            if line.startswith("{"):
                try:
                    summary = json.loads(line)
                except ValueError:
                    pass
                break
        note_leak_messages(stdout, report)
        if returncode == 0 and summary is not None:
            report["calls"] += summary["calls"]
            report["skipped"] += summary["skipped"]
            report["findings"] += [
                dict(kind="SystemError", seed=args.seed, **e) for e in summary["system_errors"]
            ]
            continue
        last = tail_record(log_path)
        report["calls"] += count_done(log_path)
        if last is None:
            report["findings"].append(
                {
                    "kind": f"child failed ({returncode}) outside a call",
                    "seed": args.seed,
                    "stderr": fault_report(stderr),
                }
            )
            continue
        kind = (
            "hang"
            if "Timeout" in stderr[:300] or returncode == "timeout"
            else f"crash ({returncode})"
        )
        report["findings"].append(
            {
                "kind": kind,
                "seed": args.seed,
                **last,
                "stderr": fault_report(stderr),
                "reproduce": f"python tests/fuzz/wrapper_fuzz.py --seed {args.seed} --only {last['function']} --call {last['index']}",
            }
        )
        # Start again after the call that failed.
        position = [n for n, _ in chunk].index(last["function"])
        rest = chunk[position:]
        rest[0] = [rest[0][0], last["index"] + 1]
        queue = rest + queue
    report["functions"] = len(names) - len(queue)


def count_done(path):
    try:
        with open(path) as log:
            return sum(1 for line in log if line.startswith('{"done"'))
    except FileNotFoundError:
        return 0


def note_leak_messages(stdout, report):
    for line in stdout.splitlines():
        if "detected a memory leak" in line:
            report["leak_messages"][line] = report["leak_messages"].get(line, 0) + 1


# ---------------------------------------------------------------- stateful mode


class Stateful:
    """Random sequences on live cameras from several threads."""

    def __init__(self, PyCorv, seed, log):
        import threading

        self.PyCorv, self.seed, self.log = PyCorv, seed, log
        self.system = PyCorv.System.GetInstance()
        self.cameras = list(self.system.GetCameras())
        self.shared_lock = threading.Lock()
        self.images, self.handlers, self.callbacks = [], [], []
        self.image_list = PyCorv.ImageList()
        self.processor = getattr(PyCorv, "ImageProcessor", None)
        self.outcomes = {}
        self.operations = [getattr(self, n) for n in sorted(dir(self)) if n.startswith("op_")]

    def initialised(self, camera):
        return camera.IsInitialized()

    # Camera lifecycle and acquisition.
    def op_init(self, r):
        r.choice(self.cameras).Init()

    def op_deinit(self, r):
        camera = r.choice(self.cameras)
        camera.DeInit()

    def op_begin(self, r):
        r.choice(self.cameras).BeginAcquisition()

    def op_end(self, r):
        r.choice(self.cameras).EndAcquisition()

    def op_grab(self, r):
        image = r.choice(self.cameras).GetNextImage(r.choice((0, 20, 50)))
        with self.shared_lock:
            self.images.append(image)

    # Images.
    def pick_image(self, r):
        with self.shared_lock:
            return r.choice(self.images) if self.images else None

    def op_image_use(self, r):
        image = self.pick_image(r)
        if image is None:
            return
        action = r.randrange(6)
        if action == 0:
            image.GetNDArray()
        elif action == 1:
            image.Release()
        elif action == 2:
            image.Convert(
                r.choice(
                    (
                        self.PyCorv.PixelFormat_Mono8,
                        self.PyCorv.PixelFormat_RGB8,
                        self.PyCorv.PixelFormat_BGRa8,
                    )
                )
            )
        elif action == 3:
            image.GetWidth(), image.GetHeight(), image.IsIncomplete(), image.GetFrameID()
        elif action == 4:
            self.image_list.Add(image)
        else:
            image.GetChunkLayoutId()

    def op_image_drop(self, r):
        with self.shared_lock:
            if self.images:
                self.images.pop(r.randrange(len(self.images)))

    def op_image_list(self, r):
        action = r.randrange(3)
        if action == 0:
            self.image_list.Clear()
        elif action == 1 and self.image_list.GetSize():
            self.image_list.RemoveByIndex(r.randrange(self.image_list.GetSize()))
        else:
            self.image_list.GetSize()

    # Features, written while streaming or not.
    def op_feature(self, r):
        camera = r.choice(self.cameras)
        action = r.randrange(6)
        if action == 0:
            camera.Gain.SetValue(r.uniform(-5, 50))
        elif action == 1:
            camera.ExposureTime.SetValue(r.uniform(10, 50000))
        elif action == 2:
            camera.Width.SetValue(r.choice((8, 16, 32, 64, 4096)))
        elif action == 3:
            camera.PixelFormat.SetValue(
                r.choice(
                    (
                        self.PyCorv.PixelFormat_Mono8,
                        self.PyCorv.PixelFormat_BayerRG8,
                        self.PyCorv.PixelFormat_Mono16,
                    )
                )
            )
        elif action == 4:
            node = camera.GetNodeMap().GetNode(r.choice(("Width", "Height", "Gain", "Nope")))
            if node is not None:
                node.GetName()
        else:
            camera.TLStream.StreamBufferHandlingMode.GetCurrentEntry()

    # Event handlers and node callbacks.
    def op_handler(self, r):
        camera = r.choice(self.cameras)
        PyCorv = self.PyCorv

        class Handler(PyCorv.ImageEventHandler):
            def OnImageEvent(self, image):
                if r.random() < 0.5:
                    image.GetNDArray()
                image.Release()

        if r.random() < 0.5 or not self.handlers:
            handler = Handler()
            camera.RegisterEventHandler(handler)
            with self.shared_lock:
                self.handlers.append((camera, handler))
        else:
            with self.shared_lock:
                camera, handler = self.handlers.pop(r.randrange(len(self.handlers)))
            camera.UnregisterEventHandler(handler)

    def op_callback(self, r):
        camera = r.choice(self.cameras)
        PyCorv = self.PyCorv

        class Callback(PyCorv.NodeCallback):
            def CallbackFunction(self, node):
                node.GetName()

        if r.random() < 0.6 or not self.callbacks:
            callback = Callback()
            PyCorv.RegisterNodeCallback(camera.GetNodeMap().GetNode("Gain"), callback)
            with self.shared_lock:
                self.callbacks.append((camera, callback))
            if r.random() < 0.3:
                camera.Gain.SetValue(r.uniform(0, 10))
        else:
            with self.shared_lock:
                _, callback = self.callbacks.pop(r.randrange(len(self.callbacks)))
            PyCorv.DeregisterNodeCallback(callback)

    def drop_callbacks(self, camera):
        with self.shared_lock:
            mine = [c for c in self.callbacks if c[0] is camera]
            self.callbacks = [c for c in self.callbacks if c[0] is not camera]
        for _, callback in mine:
            try:
                self.PyCorv.DeregisterNodeCallback(callback)
            except Exception:
                pass

    def op_lists(self, r):
        cameras = self.system.GetCameras()
        if r.random() < 0.5:
            cameras.Clear()
        self.system.GetInterfaces().GetSize()

    def op_release_instance(self, r):
        # The cameras are still referenced, so the system must refuse.
        self.system.ReleaseInstance()

    def op_collect(self, r):
        import gc

        gc.collect()

    def thread_body(self, sequence, thread, length, errors):
        r = random.Random(f"{self.seed}:{sequence}:{thread}")
        for step in range(length):
            operation = r.choice(self.operations)
            self.log.write(
                {"sequence": sequence, "thread": thread, "step": step, "op": operation.__name__}
            )
            outcome = "ok"
            try:
                operation(r)
            except Exception as error:
                outcome = type(error).__name__
                if isinstance(error, SystemError):
                    errors.append(
                        {
                            "sequence": sequence,
                            "thread": thread,
                            "step": step,
                            "op": operation.__name__,
                            "error": repr(error),
                        }
                    )
            self.log.write({"done": [sequence, thread, step]})
            key = f"{operation.__name__[3:]} {outcome}"
            self.outcomes[key] = self.outcomes.get(key, 0) + 1

    def run_sequence(self, sequence, threads, length, errors):
        import threading

        workers = [
            threading.Thread(target=self.thread_body, args=(sequence, t, length, errors))
            for t in range(threads)
        ]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    def close(self):
        for camera in self.cameras:
            self.drop_callbacks(camera)
            for owner, handler in [h for h in self.handlers if h[0] is camera]:
                try:
                    owner.UnregisterEventHandler(handler)
                except Exception:
                    pass
            try:
                if camera.IsInitialized():
                    if camera.IsStreaming():
                        camera.EndAcquisition()
                    camera.DeInit()
            except Exception:
                pass
        self.images.clear()
        self.image_list.Clear()
        self.handlers.clear()
        self.callbacks.clear()
        del self.cameras[:]


def run_stateful_child(args):
    import faulthandler

    faulthandler.enable()
    sys.path.insert(0, PYTHON_DIR)
    import PyCorv

    log = CallLog(args.log)
    machine = Stateful(PyCorv, args.seed, log)
    errors = []
    first, count = args.first_sequence, args.sequences
    for sequence in range(first, first + count):
        faulthandler.dump_traceback_later(args.call_timeout * 4, exit=True)
        machine.run_sequence(sequence, args.threads, args.length, errors)
        faulthandler.cancel_dump_traceback_later()
    machine.close()
    system, outcomes = machine.system, machine.outcomes
    del machine
    import gc

    gc.collect()
    # Releasing the system at the end checks that the sequences left nothing referenced.
    system.ReleaseInstance()
    print(
        json.dumps({"sequences": count, "system_errors": errors, "outcomes": outcomes}), flush=True
    )


def in_flight(path):
    """The operations the threads had started and not finished."""
    started = {}
    try:
        with open(path) as log:
            for line in log:
                try:
                    record = json.loads(line)
                except ValueError:
                    continue
                if "op" in record:
                    started[(record["sequence"], record["thread"], record["step"])] = record
                elif "done" in record:
                    started.pop(tuple(record["done"]), None)
    except FileNotFoundError:
        pass
    return list(started.values())


def run_stateful(args, deadline, report):
    workdir = tempfile.mkdtemp(prefix="wrapper-fuzz-stateful-")
    sequence = args.first_sequence
    while time.monotonic() < deadline and (
        args.max_sequences is None or report["sequences"] < args.max_sequences
    ):
        log_path = os.path.join(workdir, f"from{sequence}.log")
        per_child = args.sequences
        command = child_command(
            args,
            [
                "--mode",
                "stateful-child",
                "--log",
                log_path,
                "--first-sequence",
                str(sequence),
                "--sequences",
                str(per_child),
                "--threads",
                str(args.threads),
                "--length",
                str(args.length),
            ],
        )
        try:
            done = subprocess.run(
                command,
                capture_output=True,
                text=True,
                env=child_environment(),
                cwd=workdir,
                timeout=max(30.0, args.call_timeout * 4 * per_child + 30),
            )
            returncode, stdout, stderr = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired as expired:
            returncode, stdout, stderr = "timeout", "", str(expired.stderr or "")
        note_leak_messages(stdout, report)
        summary = next(
            (json.loads(line) for line in stdout.splitlines()[::-1] if line.startswith("{")), None
        )
        if returncode == 0 and summary is not None:
            report["sequences"] += summary["sequences"]
            for key, value in summary["outcomes"].items():
                report["outcomes"][key] = report["outcomes"].get(key, 0) + value
            report["findings"] += [
                dict(kind="SystemError", mode="stateful", seed=args.seed, **e)
                for e in summary["system_errors"]
            ]
        else:
            running = in_flight(log_path)
            failed = max((r["sequence"] for r in running), default=sequence)
            report["sequences"] += failed - sequence + 1
            kind = (
                "hang"
                if "Timeout" in stderr[:300] or returncode == "timeout"
                else f"crash ({returncode})"
            )
            report["findings"].append(
                {
                    "kind": kind,
                    "mode": "stateful",
                    "seed": args.seed,
                    "sequence": failed,
                    "in_flight": running,
                    "stderr": fault_report(stderr),
                    "reproduce": f"python tests/fuzz/wrapper_fuzz.py --mode stateful --seed {args.seed} --first-sequence {failed} --max-sequences 1 --sequences 1",
                }
            )
            per_child = failed - sequence + 1
        sequence += per_child


# ---------------------------------------------------------------- entry point


def parse(argv):
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument(
        "--mode",
        default="both",
        choices=["both", "calls", "stateful", "calls-child", "stateful-child"],
    )
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60.0, help="time for the whole run")
    parser.add_argument("--calls-per-function", type=int, default=8)
    parser.add_argument("--batch", type=int, default=1500, help="functions per child process")
    parser.add_argument(
        "--call-timeout", type=float, default=10.0, help="a call that takes longer counts as a hang"
    )
    parser.add_argument("--threads", type=int, default=3)
    parser.add_argument("--length", type=int, default=40, help="operations per thread and sequence")
    parser.add_argument("--sequences", type=int, default=5, help="sequences per child process")
    parser.add_argument("--first-sequence", type=int, default=0)
    parser.add_argument("--max-sequences", type=int, default=None)
    parser.add_argument("--only", help="one function (calls mode)")
    parser.add_argument("--call", type=int, help="with --only: one call index")
    parser.add_argument("--report", help="write the JSON report here")
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--log", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def main(argv=None):
    args = parse(argv)
    if args.only and args.mode == "both":
        args.mode = "calls"
    if args.mode == "calls-child":
        return run_calls_child(args)
    if args.mode == "stateful-child":
        return run_stateful_child(args)
    started = time.monotonic()
    report = {
        "seed": args.seed,
        "calls": 0,
        "skipped": 0,
        "functions": 0,
        "sequences": 0,
        "findings": [],
        "leak_messages": {},
        "outcomes": {},
    }
    if args.mode in ("both", "calls"):
        share = 0.7 if args.mode == "both" else 1.0
        run_calls(args, started + args.seconds * share, report)
    if args.mode in ("both", "stateful"):
        run_stateful(args, started + args.seconds, report)
    report["seconds"] = round(time.monotonic() - started, 1)
    text = json.dumps(report, indent=1)
    if args.report:
        with open(args.report, "w") as out:
            out.write(text)
    summary = {
        k: report[k] for k in ("seed", "functions", "calls", "skipped", "sequences", "seconds")
    }
    print(json.dumps(summary))
    for finding in report["findings"]:
        print("FINDING", json.dumps({k: v for k, v in finding.items() if k != "stderr"})[:1500])
        print(finding.get("stderr", "")[-800:])
    if report["outcomes"]:
        print("stateful outcomes:", json.dumps(dict(sorted(report["outcomes"].items()))))
    for line, count in report["leak_messages"].items():
        print(f"leak message x{count}: {line}")
    return 1 if report["findings"] else 0


if __name__ == "__main__":
    sys.exit(main())
