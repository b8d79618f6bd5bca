#!/usr/bin/env bash
# Type-checks the examples strictly (settings: [tool.mypy] in pyproject.toml)
# against the built package as an installed PyCorv is seen: a throwaway virtual
# environment whose .pth names build/python (and this project's environment,
# for NumPy's types), so that mypy finds the package, its py.typed and its
# stubs with no search-path setting of its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${PYCORV_BUILD_DIR:-$root/build}"
if [ ! -f "$build_dir/python/PyCorv/py.typed" ]; then
  echo "typecheck: no built package in $build_dir/python; run ./scripts/build.sh first" >&2
  exit 1
fi
environment="$(mktemp -d)"
trap 'rm -rf "$environment"' EXIT
"$root/.venv/bin/python" -m venv --without-pip "$environment"
site_of() { "$1" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])'; }
printf '%s\n%s\n' "$build_dir/python" "$(site_of "$root/.venv/bin/python")" \
  > "$(site_of "$environment/bin/python")/pycorv-build.pth"
cd "$root"
"$root/.venv/bin/mypy" --python-executable "$environment/bin/python" "$@"
