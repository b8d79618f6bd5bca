#!/usr/bin/env bash
# Sanitizer runs, each in its own build tree:
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer (build-asan): the C++
#         tests, then the Python suites in an interpreter with the sanitizer
#         runtime preloaded;
#   tsan  ThreadSanitizer (build-tsan): the SDK's C++ tests, threaded ones included.
# Usage: scripts/sanitize.sh [asan|tsan|all] [pytest options...]
set -euo pipefail
# Nothing here looks for real cameras on the machine's networks or USB.
export CORVEX_GEV_INTERFACES=none CORVEX_U3V=0
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
which="${1:-all}"
shift || true
export PATH="$root/.venv/bin:$PATH"
"$root/scripts/bootstrap.sh"

configure() {  # build-dir cmake-options...
  local dir="$1"
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DPython3_EXECUTABLE="$root/.venv/bin/python" "$@" >/dev/null
  fi
}

run_asan() {
  local dir="$root/build-asan"
  configure "$dir" -DPYCORV_SANITIZE=ON
  cmake --build "$dir" -j "$(nproc)"
  # The C++ programs are linked with the runtime and check for leaks too.
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
  # The interpreter is not built with the runtime: preload it. The interpreter
  # keeps its own allocations alive at exit on purpose, so leak reports there
  # would be about CPython, not us; the leak tests of the suites count our
  # objects themselves.
  local preload
  preload="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
  cd "$root"
  # PYTHONMALLOC=malloc sends Python objects through the checked allocator too;
  # --capture=sys leaves the sanitizers' reports on the terminal if a test dies.
  # A request for more memory than exists fails as it does without the sanitizer
  # (NumPy raises MemoryError) instead of stopping the run.
  LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 PYTHONMALLOC=malloc PYCORV_BUILD_DIR="$dir" \
    "$root/.venv/bin/python" -m pytest -q -p no:cacheprovider --capture=sys "$root/tests" "$@"
}

run_tsan() {
  local dir="$root/build-tsan"
  configure "$dir" -DPYCORV_SANITIZE_THREAD=ON
  cmake --build "$dir" -j "$(nproc)" --target corvex_sdk_tests
  # Every report is printed; the program then exits non-zero.
  TSAN_OPTIONS=second_deadlock_stack=1 "$dir/bin/corvex_sdk_tests" --gtest_brief=1
}

case "$which" in
  asan) run_asan "$@" ;;
  tsan) run_tsan ;;
  all) run_tsan && run_asan "$@" ;;
  *) echo "usage: $0 [asan|tsan|all] [pytest options...]" >&2; exit 2 ;;
esac
