#!/usr/bin/env bash
# Checks that C++ follows .clang-format (sdk/ has its own) and Python passes
# ruff's lint and format rules (ruff.toml). `--fix` rewrites files instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t cpp < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${cpp[@]}"
  .venv/bin/ruff check --fix -q .
  .venv/bin/ruff format -q .
else
  clang-format --dry-run -Werror "${cpp[@]}"
  .venv/bin/ruff check -q .
  .venv/bin/ruff format --check -q .
fi
