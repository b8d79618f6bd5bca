"""The package as a user meets it: its layout, version and public names, its
type stubs under a strict type checker, and the README's programs."""

import os
import pydoc
import re
import subprocess
import textwrap

import _PyCorv
import PyCorv
import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def test_package_layout():
    folder = os.path.dirname(PyCorv.__file__)
    assert os.path.basename(PyCorv.__file__) == "__init__.py"
    for name in ("__init__.pyi", "py.typed", "_additions.py", "_package.py"):
        assert os.path.isfile(os.path.join(folder, name)), name
    assert os.path.dirname(_PyCorv.__file__) == os.path.dirname(folder)  # _PyCorv stays on top


def test_version_comes_from_pyproject():
    with open(os.path.join(ROOT, "pyproject.toml"), encoding="utf-8") as f:
        declared = re.search(r'^version = "([^"]+)"', f.read(), re.M).group(1)
    assert PyCorv.__version__ == declared


def test_public_names():
    public = set(PyCorv.__all__)
    assert {"CameraPtr", "System", "CorvexException", "IsReadable", "PixelFormat_Mono8"} <= public
    assert {"PixelFormatEnums", "EAccessMode", "Error"} <= public
    leftovers = {"__LINE_STR__", "__LOCATION__", "__WARN__", "__ERR__", "__TODO__"}
    assert not public & leftovers and all(hasattr(PyCorv, name) for name in leftovers)
    assert not [name for name in public if name.startswith("_")]
    assert all(hasattr(PyCorv, name) for name in public)
    shown = dir(PyCorv)
    assert "__version__" in shown and "CameraPtr" in shown
    for internal in ("_set_this", "_method", "_constant_names", "_additions", "_IntEnum"):
        assert internal not in shown and hasattr(PyCorv, internal)
    # Typed-enumeration classes come with camera features; no program names them.
    assert "IEnumerationT_PixelFormatEnums" not in shown
    assert isinstance(PyCorv.IEnumerationT_PixelFormatEnums, type)


def test_enumerations_list_their_members_not_the_methods_of_int():
    members = dir(PyCorv.PixelFormatEnums)
    assert "Mono8" in members and "BayerRG8" in members and "__add__" not in members
    assert PyCorv.PixelFormatEnums.Mono8 + 0 == PyCorv.PixelFormat_Mono8  # still ints
    text = pydoc.render_doc(PyCorv.EAccessMode, renderer=pydoc.plaintext)
    assert "RW = <EAccessMode.RW:" in text and "__add__" not in text


CHECKED = """
import PyCorv

def grab(camera: PyCorv.CameraPtr) -> None:
    for image in camera.frames(2, timeout=500):
        reveal_type(image.GetNDArray())
    reveal_type(camera.GetNodeMap().GetNodes())
    reveal_type(camera.ExposureTime.value)
    reveal_type(camera.PixelFormat.value)
    reveal_type(camera.GetNextImage(1000).GetFrameID())
    reveal_type(camera.BeginAcquisition())

def listed(system: PyCorv.SystemPtr) -> None:
    for camera in system.GetCameras():
        reveal_type(camera)
    reveal_type(PyCorv.PixelFormatEnums.Mono8)

def mistakes(camera: PyCorv.CameraPtr) -> None:
    camera.ExposureTime = 5000.0
    camera.GetNextImage("soon")
    camera.Width.value = "wide"
"""


@pytest.fixture(scope="module")
def type_check(tmp_path_factory):
    program = tmp_path_factory.mktemp("typed") / "checked.py"
    program.write_text(textwrap.dedent(CHECKED))
    result = subprocess.run(
        [os.path.join(ROOT, "scripts", "typecheck.sh"), str(program)],
        capture_output=True,
        text=True,
        timeout=300,
    )
    return result.stdout + result.stderr


@pytest.mark.parametrize(
    "line, shown",
    [
        (6, "numpy.ndarray[Any, numpy.dtype[Any]]"),
        (7, "list[PyCorv.INode]"),
        (8, "float"),
        (9, "str"),
        (10, "int"),
        (11, "None"),  # BeginAcquisition returns nothing
        (15, "PyCorv.CameraPtr"),
        (16, "Literal[PyCorv.PixelFormatEnums.Mono8]"),
    ],
)
def test_stubs_give_python_types(type_check, line, shown):
    assert re.search(
        r"checked\.py:%d: note: Revealed type is \"%s\??\"" % (line, re.escape(shown)), type_check
    ), type_check


@pytest.mark.parametrize(
    "line, error",
    [
        (
            19,
            'Incompatible types in assignment (expression has type "float", variable has type "IFloat")',
        ),
        (20, 'Argument 1 to "GetNextImage" of "_SWIG_CamPtr" has incompatible type "str"'),
        (
            21,
            'Incompatible types in assignment (expression has type "str", variable has type "int")',
        ),
    ],
)
def test_stubs_catch_mistakes(type_check, line, error):
    assert re.search(r"checked\.py:%d: error: .*%s" % (line, re.escape(error)), type_check), (
        type_check
    )


def test_examples_pass_the_strict_check():
    result = subprocess.run(
        [os.path.join(ROOT, "scripts", "typecheck.sh")], capture_output=True, text=True, timeout=300
    )
    assert result.returncode == 0, result.stdout + result.stderr


@pytest.mark.parametrize("example", ["first_program", "count_image_events", "browse_nodemap"])
def test_readme_programs_are_the_examples(example):
    """The README shows the examples' code (test_examples.py runs them, the type check checks them)."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(ROOT, "examples", example + ".py"), encoding="utf-8") as f:
        code = f.read()
    code = code[code.index("import ") :].rstrip("\n")
    assert "```python\n%s\n```" % code in readme


@pytest.mark.parametrize(
    "cls, words",
    [
        (
            PyCorv.CameraPtr,
            ["GetNextImage(grabTimeout) -> ImagePtr", "grabTimeout ms", "with camera:"],
        ),
        (PyCorv.ImagePtr, ["GetNDArray() -> numpy.ndarray", "time stamp (ns)"]),
        (PyCorv.SystemPtr, ["GetCameras() -> CameraList", "ReleaseInstance()"]),
        (PyCorv.IFloat, ["node.value", "GetUnit()"]),
        (PyCorv.INodeMap, ['nodes["Width"]']),
    ],
)
def test_help_describes_the_main_members(cls, words):
    import pydoc

    text = pydoc.render_doc(cls, renderer=pydoc.plaintext)
    assert all(word in text for word in words), [w for w in words if w not in text]


def test_feature_members_describe_themselves():
    assert PyCorv.CameraPtr.ExposureTime.__doc__ == (
        "The camera's feature ExposureTime as IFloat, in us: read or set it with .value "
        "(after Init())."
    )
    assert "as IEnumerationT_PixelFormatEnums:" in PyCorv.Camera.PixelFormat.__doc__


def test_installed_package_holds_the_sdk_libraries(tmp_path):
    """What pip installs: _PyCorv on top, the package with the SDK's libraries inside."""
    import shutil
    import sys

    cmake = shutil.which("cmake") or os.path.join(ROOT, ".venv", "bin", "cmake")
    build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(ROOT, "build"))
    done = subprocess.run(
        [cmake, "--install", build, "--prefix", str(tmp_path)], capture_output=True, text=True
    )
    assert done.returncode == 0, done.stderr
    top = sorted(p.name for p in tmp_path.iterdir())
    assert top == sorted(
        [
            "PyCorv",
            os.path.basename(_PyCorv.__file__),
            *[
                name
                for name in os.listdir(os.path.dirname(_PyCorv.__file__))
                if name.startswith("_PyCorvMethods.")
            ],
        ]
    )
    inside = set(os.listdir(tmp_path / "PyCorv"))
    assert {"libCorvex.so", "libCorvVideo.so", "libCorvUpdate.so", "py.typed"} <= inside
    environment = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    environment["PYTHONPATH"] = str(tmp_path)
    code = "import PyCorv, _PyCorv; print(PyCorv.__file__, _PyCorv.__file__, PyCorv.__version__)"
    ran = subprocess.run(
        [sys.executable, "-c", code], env=environment, capture_output=True, text=True, timeout=120
    )
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.split() == [
        str(tmp_path / "PyCorv" / "__init__.py"),
        str(tmp_path / os.path.basename(_PyCorv.__file__)),
        PyCorv.__version__,
    ]
