#!/usr/bin/env bash
# The wizard benchmark in one command: installs zenity, builds the release
# programs into build-bench/, starts one Xvfb of its own and runs
# wizard-bench under it, then the first-paint part again with an
# accessibility bus present (a session bus and at-spi2-core's launcher).
#   bash bench/wizard/run.sh [-j 2] [--nice 5] [--runs 9] [--size-mib 256] [--paint-only 1] [--at-2x 1]
#                            [--watch-by-copy 1]
# -j and --nice (or QUIBEX_BENCH_JOBS, QUIBEX_BENCH_NICE) keep the build from
# starving a shared machine; by default it builds with every core.
# --at-2x 1 measures at display scale 2 instead (QUIBEX_SCALE=2 against
# zenity with GDK_SCALE=2), without the bus part.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs="${QUIBEX_BENCH_JOBS:-$(nproc)}"
niceness="${QUIBEX_BENCH_NICE:-0}"
bench_args=()
at_2x=0
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --nice) niceness="$2"; shift 2 ;;
    --at-2x) at_2x="$2"; bench_args+=("$1" "$2"); shift 2 ;;
    *) bench_args+=("$1"); shift ;;
  esac
done
bash "$here/setup.sh"
build="${QUIBEX_BENCH_BUILD:-$root/build-bench}"
nice -n "$niceness" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUIBEX_WERROR=OFF >/dev/null
nice -n "$niceness" cmake --build "$build" --target wizard-bench quibex-setup package-server \
  quibex_sample_package -j"$jobs"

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
# Without a bus: nothing of the accessibility bridge may load.
DISPLAY=$display env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
  "$build/bench/wizard/wizard-bench" --build "$build" "${bench_args[@]}"
# With one, as on a desktop where a screen reader may run: the installer and
# zenity both publish their windows.
[ "$at_2x" = 0 ] || exit 0
DISPLAY=$display bash "$here/with-a11y-bus.sh" \
  "$build/bench/wizard/wizard-bench" --build "$build" "${bench_args[@]}" --paint-only 1 \
  --configuration a11y_bus
