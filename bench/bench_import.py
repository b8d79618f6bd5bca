"""Warm start-up cost of `import PyCorv` against `import numpy`, each in a
fresh interpreter (median of several runs, interpreter start subtracted).

    .venv/bin/python bench/bench_import.py
"""

import os
import statistics
import subprocess
import sys
import time

build = os.environ.get("PYCORV_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "build"))
env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))


def run(code, runs=15):
    samples = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([sys.executable, "-c", code], check=True, env=env)
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def main():
    run("import PyCorv", runs=2)  # warm the file cache and the .pyc files
    bare = run("pass")
    numpy = run("import numpy") - bare
    pycorv = run("import PyCorv") - bare
    print("import numpy   %6.1f ms" % (numpy * 1e3))
    print(
        "import PyCorv  %6.1f ms  (includes NumPy)  %.2f x numpy" % (pycorv * 1e3, pycorv / numpy)
    )
    print("budget: <= 2 x import numpy")


if __name__ == "__main__":
    main()
