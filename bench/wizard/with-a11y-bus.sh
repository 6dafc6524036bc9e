#!/usr/bin/env bash
# Runs a command inside a session bus of its own on which at-spi2-core's
# launcher has started the accessibility bus, as a desktop with assistive
# technology enabled has it; takes both down after.
#   bash bench/wizard/with-a11y-bus.sh <command> [args...]
set -euo pipefail
if [ -z "${QUIBEX_IN_SESSION_BUS:-}" ]; then
  exec env QUIBEX_IN_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "with-a11y-bus: $launcher is missing (at-spi2-core)"; exit 1; }
"$launcher" --launch-immediately &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null || true; wait "$launcher_pid" 2>/dev/null || true' EXIT
owned=0
for _ in $(seq 1 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; then
    owned=1
    break
  fi
  sleep 0.05
done
[ "$owned" = 1 ] || { echo "with-a11y-bus: the accessibility bus did not start"; exit 1; }
"$@"
