"""Cost of a trivial wrapper call, flat and through the proxy, against the
floor: a C-API function with the same protocol (tuple unpack, interpreter
lock released and re-taken). Prints nanoseconds per call and the ratios.

    PYTHONPATH=build/python .venv/bin/python bench/bench_calls.py
"""

import os
import sys
import timeit

build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
sys.path.insert(0, os.path.join(build, "python"))

import _PyCorv  # noqa: E402
import _pycorv_floor  # noqa: E402
import PyCorv  # noqa: E402

NUMBER = 200_000
REPEAT = 15


def per_call(stmt, env):
    times = timeit.repeat(stmt, globals=env, number=NUMBER, repeat=REPEAT)
    return min(times) / NUMBER * 1e9


NODE_XML = """<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Bench" VendorName="PyCorv" StandardNameSpace="None" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ToolTip="bench" ProductGuid="00000000-0000-0000-0000-000000000001" VersionGuid="00000000-0000-0000-0000-000000000002"
  xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Integer Name="Gain"><Value>3</Value><Min>0</Min><Max>10</Max></Integer>
</RegisterDescription>"""


def node_getter():
    nodemap = PyCorv.NodeMap()
    nodemap.LoadXMLFromString(NODE_XML)
    return nodemap, nodemap.GetNode("Gain")


def main():
    nodemap, node = node_getter()
    integer = PyCorv.CIntegerPtr(node)
    s = PyCorv.gcstring("abc")
    env = {"floor": _pycorv_floor.floor_call, "flat": _PyCorv.gcstring_size, "s": s, "p": s.this}
    env.update(get=_PyCorv.IInteger_GetValue, node=integer.__deref__(), integer=integer)
    floor = per_call("floor(s)", env)
    node_flat = per_call("get(node)", env)
    node_proxy = per_call("integer.GetValue()", env)
    flat_proxy_arg = per_call("flat(s)", env)
    flat_pointer_arg = per_call("flat(p)", env)
    proxy = per_call("s.size()", env)
    print("floor: C-API function, same protocol      %7.1f ns" % floor)
    print(
        "flat gcstring_size(proxy object)          %7.1f ns  %.2f x floor"
        % (flat_proxy_arg, flat_proxy_arg / floor)
    )
    print(
        "flat gcstring_size(pointer object)        %7.1f ns  %.2f x floor"
        % (flat_pointer_arg, flat_pointer_arg / floor)
    )
    print(
        "proxy s.size()                            %7.1f ns  %.2f x flat"
        % (proxy, proxy / flat_proxy_arg)
    )
    print(
        "flat IInteger_GetValue(node)               %7.1f ns  %.2f x floor"
        % (node_flat, node_flat / floor)
    )
    print(
        "proxy CIntegerPtr.GetValue()              %7.1f ns  (through the checked pointer)"
        % node_proxy
    )
    print("budgets: flat <= 1.3 x floor; proxy <= 1.3 x flat")


if __name__ == "__main__":
    main()
