#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address + undefined
# sanitizers) into build-fuzz/ and runs each for the given seconds (default
# 30), starting from its committed corpus. New inputs go to a scratch corpus
# under build-fuzz/, never into the tree; a finding stops with non-zero and
# leaves its input as build-fuzz/findings/<target>/crash-*.
#   bash scripts/fuzz.sh [seconds per target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
build=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)

# -O1 with line tables: quick to build on a fresh machine, stacks still readable;
# assertions stay on.
flags="-O1 -gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE= -DQUIBEX_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_COMPILER_LAUNCHER="$(command -v ccache || true)" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
cmake --build "$build" --target quibex_fuzzers -j"$jobs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets <"$build/fuzz-targets.txt"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/support/lsan.supp
failed=0
for target in "${targets[@]}"; do
  source_dir=fuzz/$target
  scratch=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$scratch" "$findings"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=8192
           -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "$source_dir/$target.dict" ] && options+=(-dict="$source_dir/$target.dict")
  log=$build/fuzz-$target.log
  echo "== fuzz $target (${seconds}s)"
  if "$build/fuzz/fuzz_$target" "${options[@]}" "$scratch" "$source_dir/corpus" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    echo "   $target: ${execs:-0} runs, ${rate:-0}/s, coverage ${cov:-0} edges, ${features:-0} features"
  else
    echo "   $target: FINDING, see $log and $findings/"
    tail -40 "$log"
    failed=1
  fi
done
exit $failed
