#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (address + undefined
# sanitizers) into build-fuzz/ and runs each for the given seconds (default
# 30), starting from its committed corpus. New inputs go to a scratch corpus
# under build-fuzz/, never into the tree; a finding stops with non-zero and
# leaves its input as build-fuzz/findings/<target>/crash-*.
#   bash scripts/fuzz.sh [seconds per target] [target...]
#   bash scripts/fuzz.sh --repeatable [runs per target] [target...]
# --repeatable is the mode of scripts/test.sh: every committed corpus input is
# replayed once, then each target mutates for a fixed number of runs (default
# 10000) from a fixed seed and an empty scratch corpus, so two runs of the same
# tree try the same inputs and a failure always has a reason in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

repeatable=0
if [ "${1:-}" = "--repeatable" ]; then
  repeatable=1
  shift
  runs=${1:-10000}
  shift || true
else
  seconds=${1:-30}
  shift || true
fi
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
# One target's replay and mutation; its lines go to $build/fuzz-<target>.out
# so that targets running side by side print whole, in the order given.
fuzz_one() {
  local target=$1
  local source_dir=fuzz/$target
  local scratch=$build/corpus/$target
  local findings=$build/findings/$target
  local log=$build/fuzz-$target.log
  mkdir -p "$scratch" "$findings"
  local options=(-timeout=20 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
                 -artifact_prefix="$findings/")
  [ -f "$source_dir/$target.dict" ] && options+=(-dict="$source_dir/$target.dict")
  if [ $repeatable -eq 1 ]; then
    echo "== fuzz $target (corpus replay, then $runs runs from seed 1)"
    local inputs
    mapfile -t inputs < <(find "$source_dir/corpus" -type f | sort)
    if ! "$build/fuzz/fuzz_$target" "${options[@]}" "${inputs[@]}" >"$log.replay" 2>&1; then
      echo "   $target: FINDING in the committed corpus, see $log.replay"
      tail -40 "$log.replay"
      return 1
    fi
    rm -rf "$scratch" && mkdir -p "$scratch"
    options+=(-seed=1 -runs="$runs")
  else
    echo "== fuzz $target (${seconds}s)"
    options+=(-max_total_time="$seconds")
  fi
  if "$build/fuzz/fuzz_$target" "${options[@]}" "$scratch" "$source_dir/corpus" >"$log" 2>&1; then
    local execs rate cov features
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    echo "   $target: ${execs:-0} runs, ${rate:-0}/s, coverage ${cov:-0} edges, ${features:-0} features"
  else
    echo "   $target: FINDING, see $log and $findings/"
    tail -40 "$log"
    return 1
  fi
}

# Each target is one single-threaded process: as many run at once as there
# are cores. A target's result does not depend on its neighbours (fixed seed
# and run count in --repeatable, its own scratch corpus either way).
running=0
for target in "${targets[@]}"; do
  if [ $running -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  rm -f "$build/fuzz-$target.status"
  ( status=0
    fuzz_one "$target" >"$build/fuzz-$target.out" 2>&1 || status=$?
    echo $status >"$build/fuzz-$target.status" ) &
  running=$((running + 1))
done
wait
failed=0
for target in "${targets[@]}"; do
  cat "$build/fuzz-$target.out"
  [ "$(cat "$build/fuzz-$target.status" 2>/dev/null)" = 0 ] || failed=1
done
exit $failed
