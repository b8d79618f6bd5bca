#!/usr/bin/env bash
# Builds what is missing and runs the demo program against the SDK.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
build_dir="${PYCORV_BUILD_DIR:-$root/build}"
PYTHONPATH="$build_dir/python${PYTHONPATH:+:$PYTHONPATH}" "$root/.venv/bin/python" "$root/examples/acquisition.py" "$@"
