#!/usr/bin/env bash
# Installs dependencies, builds, runs the whole suite, then runs it again in
# an address + undefined-behaviour sanitizer build. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh

echo "== format check"
bash scripts/check-format.sh

jobs=$(nproc 2>/dev/null || echo 2)

# ctest runs twice as many tests as there are cores, but each test that
# computes holds one of the build's core slots (cmake/QuibexTestCores.cmake):
# tests that mostly wait (quibex_test WAITS: retry pauses, stall limits, late
# servers) fill the rest, and no more tests compute at once than with
# -j<cores>.
run_tests() {
  ( cd "$1" && ctest --output-on-failure -j"$((2 * jobs))" --timeout 300 )
}

build_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIBEX_TEST_CORES="$jobs" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

soak_pid=""
stop_soak() {
  if [ -n "$soak_pid" ]; then
    kill "$soak_pid" 2>/dev/null || true
  fi
}
trap stop_soak EXIT

# Line tables are enough for the stacks of a failing test, and build much
# faster than full debug information; the sanitized build skips the benchmarks.
echo "== release build and tests"
build_suite build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
run_tests build

# The soak needs only the release build and spends its time waiting for
# faults to play out: it runs while the sanitizer build compiles (never beside
# the sanitized tests), and its verdicts (complete or absent installations,
# nothing hung within two minutes) do not depend on how busy the machine is.
echo "== fault soak (50 unattended installations, one fault each), beside the sanitizer build"
bash tools/soak/fault-soak.sh --runs 50 --build build >build/fault-soak.log 2>&1 &
soak_pid=$!

echo "== sanitizer build"
build_suite build-asan -DQUIBEX_SANITIZE=ON -DQUIBEX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"

echo "== fault soak result"
soak_status=0
wait "$soak_pid" || soak_status=$?
soak_pid=""
cat build/fault-soak.log
[ "$soak_status" -eq 0 ] || { echo "fault soak failed (exit $soak_status)"; exit 1; }

echo "== sanitizer tests (address, undefined)"
# A fresh sanitizer build starts from the release run's test times, so its
# long tests start first as well.
mkdir -p build-asan/Testing/Temporary
[ -f build-asan/Testing/Temporary/CTestCostData.txt ] ||
  cp build/Testing/Temporary/CTestCostData.txt build-asan/Testing/Temporary/
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_tests build-asan
# A fixed seed and a fixed number of runs: a finding here is repeatable, and
# random exploration stays with scripts/fuzz.sh.
echo "== fuzzing every parser (corpus replay, fixed seed)"
bash scripts/fuzz.sh --repeatable
echo "== all tests passed"
