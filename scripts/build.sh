#!/usr/bin/env bash
# Configures (once) and builds the in-place tree: build/lib holds the SDK
# libraries, build/python the extension module and the proxy package.
# Arguments name the targets to build (default: everything, tests included).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${PYCORV_BUILD_DIR:-$root/build}"
export PATH="$root/.venv/bin:$PATH"
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DPython3_EXECUTABLE="$root/.venv/bin/python" ${PYCORV_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "$(nproc)" ${1:+--target "$@"}
