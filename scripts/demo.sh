#!/usr/bin/env bash
# Builds what the demo needs (the SDK and the Python module, no tests) and runs
# the demo program against the simulated cameras. The picture goes outside the
# repository unless a path is given: scripts/demo.sh [picture.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh" _PyCorv
build_dir="${PYCORV_BUILD_DIR:-$root/build}"
PYTHONPATH="$build_dir/python${PYTHONPATH:+:$PYTHONPATH}" "$root/.venv/bin/python" "$root/examples/acquisition.py" \
  "${1:-${TMPDIR:-/tmp}/pycorv-demo-frame.png}"
