#!/usr/bin/env bash
# Installs dependencies, builds, runs the whole suite, then runs it again in
# an address + undefined-behaviour sanitizer build. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

echo "== format check"
bash scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ( cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300 )
}

# Line tables are enough for the stacks of a failing test, and build much
# faster than full debug information; the sanitized build skips the benchmarks.
echo "== release build and tests"
run_suite build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== sanitizer build and tests (address, undefined)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_suite build-asan -DQUIBEX_SANITIZE=ON -DQUIBEX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# A fixed seed and a fixed number of runs: a finding here is repeatable, and
# random exploration stays with scripts/fuzz.sh.
echo "== fuzzing every parser (corpus replay, fixed seed)"
bash scripts/fuzz.sh --repeatable
echo "== fault soak (50 unattended installations, one fault each)"
bash tools/soak/fault-soak.sh --runs 50 --build build
echo "== all tests passed"
