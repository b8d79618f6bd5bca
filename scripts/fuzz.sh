#!/usr/bin/env bash
# Longer fuzzing runs, on demand:
#   the wrapper fuzzer (tests/fuzz/wrapper_fuzz.py) for --minutes N, and
#   each libFuzzer target of sdk/fuzz for --target-seconds S, built with clang
#   in build-fuzz and started from the seed corpora in sdk/fuzz/corpus.
# New inputs go to build-fuzz/corpus/<target>, crashes to build-fuzz/artifacts/<target>.
# Usage: scripts/fuzz.sh [--minutes N] [--target-seconds S] [--seed N] [--wrapper-only|--targets-only]
set -euo pipefail
# Nothing here looks for real cameras on the machine's networks or USB.
export CORVEX_GEV_INTERFACES=none CORVEX_U3V=0
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes=10
target_seconds=60
seed="$(date +%s)"
run_wrapper=1
run_targets=1
while (($#)); do
  case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --target-seconds) target_seconds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --wrapper-only) run_targets=0; shift ;;
    --targets-only) run_wrapper=0; shift ;;
    *) echo "usage: $0 [--minutes N] [--target-seconds S] [--seed N] [--wrapper-only|--targets-only]" >&2; exit 2 ;;
  esac
done
export PATH="$root/.venv/bin:$PATH"
status=0

if ((run_targets)); then
  dir="$root/build-fuzz"
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$dir" -G Ninja -DPython3_EXECUTABLE="$root/.venv/bin/python" \
      -DPYCORV_FUZZ=ON -DPYCORV_BUILD_TESTS=OFF >/dev/null
  fi
  targets=()
  for source in "$root"/sdk/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
  for target in "${targets[@]}"; do
    mkdir -p "$dir/corpus/$target" "$dir/artifacts/$target"
    echo "fuzz.sh: $target for ${target_seconds}s"
    # The seed corpus is read, never written: new inputs land in build-fuzz.
    if ! "$dir/bin/$target" -max_total_time="$target_seconds" -rss_limit_mb=2048 -timeout=20 -seed="$seed" \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target/" \
      "$dir/corpus/$target" "$root/sdk/fuzz/corpus/$target" 2>"$dir/$target.log"; then
      echo "fuzz.sh: $target found a fault; see $dir/$target.log and $dir/artifacts/$target" >&2
      status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$dir/$target.log" | sed "s/^/  /" || true
  done
fi

if ((run_wrapper)); then
  echo "fuzz.sh: wrapper fuzzer for ${minutes} min, seed $seed"
  "$root/.venv/bin/python" "$root/tests/fuzz/wrapper_fuzz.py" --seconds "$((minutes * 60))" --seed "$seed" \
    --calls-per-function 40 --report "$root/build/wrapper-fuzz-$seed.json" || status=1
fi
exit "$status"
