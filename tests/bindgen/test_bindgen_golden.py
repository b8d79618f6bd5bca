"""The test module's declarations give exactly the checked-in output
(golden/peer/<file>.golden, named so that formatters leave them alone). After
an intended change of the output, regenerate them with
BINDGEN_UPDATE_GOLDEN=1 pytest tests/bindgen and review the difference."""

import os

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
