"""The test module's declarations give exactly the checked-in output
(golden/peer/<file>.golden, named so that formatters leave them alone). After
an intended change of the output, regenerate them with
BINDGEN_UPDATE_GOLDEN=1 pytest tests/bindgen and review the difference."""

import os
import re
import subprocess
import sys

import pytest
from bindgen.generate import generate, write_all

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PEER = os.path.join(ROOT, "tests", "peer")
GOLDEN = os.path.join(os.path.dirname(__file__), "golden", "peer")


def peer_output():
    cpp, proxy, _ = generate(
        "_PyCorvPeer",
        "PyCorvPeer",
        [os.path.join(PEER, "peer.decl")],
        include_dirs=[PEER],
        units=4,
        no_numpy=True,
        out_dir=os.path.join(ROOT, "build", "tests", "peer", "_PyCorvPeer_generated"),
    )
    return {name + ".golden": text for name, text in {**cpp, **proxy}.items()}


def test_peer_declarations_give_the_golden_output():
    output = peer_output()
    if os.environ.get("BINDGEN_UPDATE_GOLDEN"):
        write_all([(GOLDEN, output)])
    assert sorted(os.listdir(GOLDEN)) == sorted(output)
    for name, text in output.items():
        with open(os.path.join(GOLDEN, name), encoding="utf-8") as f:
            golden = f.read()
        if text != golden:
            pytest.fail("%s differs from its golden copy in %s" % (name, GOLDEN))


def test_the_extension_module_declarations_are_accepted(tmp_path):
    """The module's own declarations, in the build's order, pass every check."""
    # The feature headers are generated from the SDK's feature table at build
    # time; make them here, so this test needs no build.
    generated = tmp_path / "include"
    subprocess.run(
        [
            sys.executable,
            os.path.join(ROOT, "sdk", "features", "generate.py"),
            os.path.join(ROOT, "sdk", "features", "features.txt"),
            "--include-dir",
            str(generated),
            "--source-dir",
            str(tmp_path / "src"),
        ],
        check=True,
    )
    with open(os.path.join(ROOT, "wrap", "CMakeLists.txt"), encoding="utf-8") as f:
        decls = re.findall(r"\$\{CMAKE_CURRENT_SOURCE_DIR\}/(\S+\.decl)", f.read())
    assert decls
    cpp, proxy, inputs = generate(
        "_PyCorv",
        "PyCorv",
        [os.path.join(ROOT, "wrap", d) for d in decls],
        include_dirs=[os.path.join(ROOT, "sdk", "include"), str(generated)],
    )
    assert {"module.cpp", "wrappers_0.cpp"} <= set(cpp) and "PyCorv.py" in proxy
    assert os.path.join(ROOT, "sdk", "features", "features.txt") in inputs
