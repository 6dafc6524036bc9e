#!/usr/bin/env bash
# The installer's main job on a fresh emulated machine: a package server on
# loopback hands out the sample Quibex package, and quibex-setup installs it
# unattended with the multi-part downloader. Then it shows what the
# installation left: the events, the installed files, the registry record,
# "set.ini", and that the product started. Exits with quibex-setup's status.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUIBEX_BUILD:-build}

work=$(mktemp -d "${TMPDIR:-/tmp}/quibex-demo.XXXXXX")
server_pid=""
collector_pid=""
stop() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
cleanup() {
  stop "$server_pid"
  stop "$collector_pid"
  if [ -z "${QUIBEX_DEMO_KEEP:-}" ]; then rm -rf "$work"; else echo "demo: kept $work"; fi
}
trap cleanup EXIT

# A fresh machine: its own system root, none of the host's Windows variables.
export QUIBEX_SYSROOT="$work/sysroot"
unset APPDATA LOCALAPPDATA TEMP TMP USERNAME USERPROFILE ProgramFiles "ProgramFiles(x86)" PUBLIC \
      QUIBEX_ACP QUIBEX_WINDOWS_VERSION QUIBEX_WOW64 QUIBEX_SHELL_OPEN_LOG QUIBEX_NETWORK 2>/dev/null || true
export QUIBEX_DEBUG_OUTPUT="$work/debug-output.log"

section() { printf '\n== %s\n' "$1"; }

# The port a server of ours printed in its first line, "listening on 127.0.0.1:<port>".
port_of() {
  local log=$1 port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$port"
}

section "analytics collector"
"$build/tools/collector/collector" --port 0 --output "$work/analytics.jsonl" \
  >"$work/collector.log" 2>&1 &
collector_pid=$!
collector_port=$(port_of "$work/collector.log")
if [ -z "$collector_port" ]; then
  echo "demo: the analytics collector did not start:"; cat "$work/collector.log"; exit 1
fi
export QUIBEX_COLLECTOR_URL="http://127.0.0.1:$collector_port/sa?project=demo"
export QUIBEX_LOCATION_URL="http://127.0.0.1:$collector_port/api/location_and_time"
echo "collecting usage reports at $QUIBEX_COLLECTOR_URL"

section "package server"
mkdir -p "$work/packages"
cp "$build/tools/sample-package/QuibexSetup.exe" "$work/packages/"
"$build/tools/package-server/package-server" --root "$work/packages" --port 0 \
  --product 355=QuibexSetup.exe >"$work/server.log" 2>&1 &
server_pid=$!
port=$(port_of "$work/server.log")
if [ -z "$port" ]; then
  echo "demo: the package server did not start:"; cat "$work/server.log"; exit 1
fi
url="http://127.0.0.1:$port/software/355"
echo "serving $(stat -c %s "$work/packages/QuibexSetup.exe") bytes of QuibexSetup.exe at $url"

section "quibex-setup -unattended=true -downloadtype=3 -downloadurl=$url"
set +e
# The product outlives the installer; its output must not hold ours open.
"$build/app/quibex-setup" -unattended=true -downloadtype=3 "-downloadurl=$url" \
  >"$work/setup.out" 2>"$work/setup.err" </dev/null
status=$?
set -e
cat "$work/setup.out"
[ -s "$work/setup.err" ] && { echo "(standard error)"; cat "$work/setup.err"; }
echo "exit status $status"

folder=$(sed -n 's/^folder //p' "$work/setup.out" | head -1)
host_folder=""
if [ -n "$folder" ]; then
  # C:\a\b is $QUIBEX_SYSROOT/drive_c/a/b on this machine.
  rel=${folder#?:}
  host_folder="$QUIBEX_SYSROOT/drive_$(printf '%s' "${folder:0:1}" | tr 'A-Z' 'a-z')${rel//\\//}"
fi

section "installed files in $folder"
if [ -n "$host_folder" ] && [ -d "$host_folder" ]; then
  (cd "$host_folder" && ls -l)
else
  echo "(no installation folder)"
fi

section "registry: HKEY_CURRENT_USER\\Software\\KeltoSoft\\Quibex"
if [ -x "$build/tools/reg/reg" ]; then
  "$build/tools/reg/reg" query 'HKCU\Software\KeltoSoft\Quibex' || true
else
  echo "(tools/reg is not built)"
fi

section "set.ini"
if [ -n "$host_folder" ] && [ -f "$host_folder/set.ini" ]; then cat "$host_folder/set.ini"; else echo "(none)"; fi

section "the product"
if [ -n "$host_folder" ]; then
  for _ in $(seq 1 50); do
    [ -f "$host_folder/Quibex.trace" ] && break
    sleep 0.1
  done
fi
if [ -n "$host_folder" ] && [ -f "$host_folder/Quibex.trace" ]; then
  echo "Quibex.exe left its trace:"
  cat "$host_folder/Quibex.trace"
  # Close it the way its user would, and see it go.
  touch "$host_folder/Quibex.quit"
  for _ in $(seq 1 50); do
    grep -q '^stopped' "$host_folder/Quibex.trace" && break
    sleep 0.1
  done
  tail -1 "$host_folder/Quibex.trace"
else
  echo "(Quibex.exe did not start)"
fi

section "usage reports the collector stored"
if [ -s "$work/analytics.jsonl" ]; then
  sed -n 's/.*"event":"\([^"]*\)".*"kt_task_name":"\([^"]*\)".*/\1 \2/p;t;s/.*"event":"\([^"]*\)".*/\1/p' \
    "$work/analytics.jsonl"
  echo "($(wc -l <"$work/analytics.jsonl") records)"
else
  echo "(none)"
fi

exit "$status"
