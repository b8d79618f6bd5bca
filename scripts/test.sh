#!/usr/bin/env bash
# The project's test command: sets up what is missing, builds, then runs the
# C++ unit tests and the Python suites. Extra arguments go to pytest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
build_dir="${PYCORV_BUILD_DIR:-$root/build}"
export PATH="$root/.venv/bin:$PATH"
# The suites never look for real cameras on the machine's networks or USB; the
# real-camera tests bring their own emulator inside a private network namespace.
export CORVEX_GEV_INTERFACES=none CORVEX_U3V=0
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
cd "$root"
PYCORV_BUILD_DIR="$build_dir" "$root/.venv/bin/python" -m pytest -q "$root/tests" "$@"
