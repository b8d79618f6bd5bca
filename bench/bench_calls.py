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

import _pycorv_floor  # noqa: E402
import _PyCorv  # noqa: E402
import PyCorv  # noqa: E402

NUMBER = 200_000
REPEAT = 15


def per_call(stmt, env):
    times = timeit.repeat(stmt, globals=env, number=NUMBER, repeat=REPEAT)
    return min(times) / NUMBER * 1e9


def main():
    s = PyCorv.gcstring("abc")
    env = {"floor": _pycorv_floor.floor_call, "flat": _PyCorv.gcstring_size, "s": s, "p": s.this}
    floor = per_call("floor(s)", env)
    flat_proxy_arg = per_call("flat(s)", env)
    flat_pointer_arg = per_call("flat(p)", env)
    proxy = per_call("s.size()", env)
    print("floor: C-API function, same protocol      %7.1f ns" % floor)
    print("flat gcstring_size(proxy object)          %7.1f ns  %.2f x floor" % (flat_proxy_arg, flat_proxy_arg / floor))
    print("flat gcstring_size(pointer object)        %7.1f ns  %.2f x floor" % (flat_pointer_arg, flat_pointer_arg / floor))
    print("proxy s.size()                            %7.1f ns  %.2f x flat" % (proxy, proxy / flat_proxy_arg))
    print("budgets: flat <= 1.3 x floor; proxy <= 1.3 x flat")


if __name__ == "__main__":
    main()
