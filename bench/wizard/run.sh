#!/usr/bin/env bash
# The wizard benchmark in one command: installs zenity, builds the release
# programs into build-bench/, starts one Xvfb of its own and runs
# wizard-bench under it.
#   bash bench/wizard/run.sh [--runs 9] [--size-mib 256] [--paint-only 1] [--at-2x 1]
# --at-2x 1 measures at display scale 2 instead (QUIBEX_SCALE=2 against
# zenity with GDK_SCALE=2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bash "$here/setup.sh"
build="${QUIBEX_BENCH_BUILD:-$root/build-bench}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBEX_WERROR=OFF >/dev/null
cmake --build "$build" --target wizard-bench quibex-setup package-server quibex_sample_package \
  -j"$(nproc)"

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "wizard-bench: no free display number"; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -br >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY=$display "$build/bench/wizard/wizard-bench" --build "$build" "$@"
