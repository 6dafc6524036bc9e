#!/usr/bin/env bash
# The download benchmark in one command: installs the peers, builds the
# release benchmark into build-bench/ and runs it.
#   bash bench/download/run.sh [--size-mib 256] [--runs 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bash "$here/setup.sh"
build="${QUIBEX_BENCH_BUILD:-$root/build-bench}"
# Optimised code meets compiler warnings that debug builds never see; they
# do not stop a measurement.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBEX_WERROR=OFF >/dev/null
cmake --build "$build" --target download-bench -j"$(nproc)"
"$build/bench/download/download-bench" "$@"
