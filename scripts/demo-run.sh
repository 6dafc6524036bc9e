#!/usr/bin/env bash
# The installer on a fresh emulated machine, as a newcomer meets it: a
# package server on loopback hands out the sample Quibex package, and
# quibex-setup installs it through its wizard. With a desktop (DISPLAY
# reachable) the wizard opens there and waits for you; without one the demo
# starts its own Xvfb, clicks through the quick path by the controls' names
# in the inspection file, and saves a screenshot of each page and of the
# prompt a second run shows, all in Chinese (LANG=zh_CN.UTF-8), and of the
# wizard on another fresh machine at display scale 2 in English
# (LANG=en_US.UTF-8, QUIBEX_SCALE=2). Then it shows what the installation left: the
# files, the registry record, "set.ini", the product's trace and the usage
# reports. Last, the same installation silently (-unattended=true) on
# another fresh machine. Exits with the wizard's status.
#   QUIBEX_DEMO_SCREENS=<folder>  where the screenshots go (default build/demo-screens)
#   QUIBEX_DEMO_XVFB=1            use an Xvfb even when a desktop is reachable
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QUIBEX_BUILD:-build}
screens=${QUIBEX_DEMO_SCREENS:-$build/demo-screens}

work=$(mktemp -d "${TMPDIR:-/tmp}/quibex-demo.XXXXXX")
server_pid=""
plain_server_pid=""
collector_pid=""
xvfb_pid=""
setup_pid=""
stop() { if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi; }
cleanup() {
  stop "$setup_pid"
  stop "$server_pid"
  stop "$plain_server_pid"
  stop "$collector_pid"
  stop "$xvfb_pid"
  if [ -z "${QUIBEX_DEMO_KEEP:-}" ]; then rm -rf "$work"; else echo "demo: kept $work"; fi
}
trap cleanup EXIT

# A fresh machine: its own system root, none of the host's Windows variables.
fresh_machine() {
  export QUIBEX_SYSROOT="$1"
  unset APPDATA LOCALAPPDATA TEMP TMP USERNAME USERPROFILE ProgramFiles "ProgramFiles(x86)" PUBLIC \
        QUIBEX_ACP QUIBEX_WINDOWS_VERSION QUIBEX_WOW64 QUIBEX_SHELL_OPEN_LOG QUIBEX_NETWORK 2>/dev/null || true
}
fresh_machine "$work/sysroot"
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
# Throttled, so the progress page stays long enough to be seen.
"$build/tools/package-server/package-server" --root "$work/packages" --port 0 \
  --product 355=QuibexSetup.exe --fault rate=262144 >"$work/server.log" 2>&1 &
server_pid=$!
port=$(port_of "$work/server.log")
if [ -z "$port" ]; then
  echo "demo: the package server did not start:"; cat "$work/server.log"; exit 1
fi
url="http://127.0.0.1:$port/software/355"
echo "serving $(stat -c %s "$work/packages/QuibexSetup.exe") bytes of QuibexSetup.exe at $url (256 KiB/s)"

ui_find() { "$build/tools/ui-find/ui-find" "$@"; }
# A screenshot of the screen, cut to the rectangle "left top right bottom"
# grown by the drop shadow's margin (device pixels: twice as wide at 2x).
shoot() {
  local png=$1 rect=$2 margin=${3:-12} l t r b
  read -r l t r b <<<"$rect"
  l=$((l > margin ? l - margin : 0)); t=$((t > margin ? t - margin : 0))
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$((r - l + margin))x$((b - t + margin))+$l+$t" +repage "$screens/$png"
  echo "  $screens/$png"
}

status=0
if [ -z "${QUIBEX_DEMO_XVFB:-}" ] && [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  section "the wizard on your desktop ($DISPLAY)"
  echo "Install Quibex with it: \"立即安装\" installs into the proposed folder, \"自定义安装\" lets you"
  echo "choose the folder and the shortcuts. The demo goes on when the window closes."
  set +e
  "$build/app/quibex-setup" "-downloadurl=$url" >"$work/setup.out" 2>"$work/setup.err" </dev/null
  status=$?
  set -e
else
  section "the wizard under Xvfb, driven by the names of its controls"
  display=""
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "demo: no free X display number for Xvfb"; exit 1; }
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  export QUIBEX_UI_INSPECT="$work/inspect.json"
  mkdir -p "$screens"
  # The screenshots show the wizard as a Chinese desktop gets it.
  env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 \
    "$build/app/quibex-setup" "-downloadurl=$url" >"$work/setup.out" 2>"$work/setup.err" </dev/null &
  setup_pid=$!
  window() { ui_find "$QUIBEX_UI_INSPECT" --window MainWnd --wait 30; }
  ui_find "$QUIBEX_UI_INSPECT" defaultInstallBtn --wait 30 >/dev/null
  # Described in the inspection file is not yet mapped on the screen.
  timeout 20 xdotool search --sync --onlyvisible --name '^Quibex ' >/dev/null || true
  echo "page 0, the start page:"
  shoot main-0-install.png "$(window)"
  # After a key the focused 立即安装 wears the accent ring; a click hides it.
  xdotool search --onlyvisible --pid "$setup_pid" --name '^Quibex ' windowfocus --sync \
    key --delay 50 Tab shift+Tab
  sleep 1
  echo "page 0 after Tab and Shift+Tab, the focus ring:"
  shoot focus-ring.png "$(window)"
  ui_find "$QUIBEX_UI_INSPECT" customeBtn --click >/dev/null
  ui_find "$QUIBEX_UI_INSPECT" installDirEdit --wait 10 >/dev/null
  echo "page 1, the custom options (自定义安装):"
  shoot main-1-custom.png "$(window)"
  ui_find "$QUIBEX_UI_INSPECT" backBtn --click >/dev/null
  ui_find "$QUIBEX_UI_INSPECT" defaultInstallBtn --wait 10 --click >/dev/null
  ui_find "$QUIBEX_UI_INSPECT" installPrg --wait 10 >/dev/null
  sleep 1
  echo "page 2, installing (立即安装):"
  shoot main-2-progress.png "$(window)"
  ui_find "$QUIBEX_UI_INSPECT" openProduceBtn --wait 120 >/dev/null
  sleep 1
  echo "page 3, installed:"
  shoot main-3-done.png "$(window)"
  ui_find "$QUIBEX_UI_INSPECT" openProduceBtn --click >/dev/null
  set +e
  wait "$setup_pid"
  status=$?
  set -e
  setup_pid=""
fi
echo "the wizard ended with status $status"
[ -s "$work/setup.err" ] && { echo "(standard error)"; cat "$work/setup.err"; }

folder=$("$build/tools/reg/reg" query 'HKCU\Software\KeltoSoft\Quibex' /v InstallPath 2>/dev/null |
  sed -n 's/.*REG_SZ *//p' | tr -d '\r' | head -1)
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
  sed -n 's/.*"event":"\([^"]*\)".*"kt_task_name":"\([^"]*\)".*/\1 \2/p;t
          s/.*"event":"\([^"]*\)".*"kt_name":"\([^"]*\)".*/\1 \2/p;t
          s/.*"event":"\([^"]*\)".*/\1/p' "$work/analytics.jsonl"
  echo "($(wc -l <"$work/analytics.jsonl") records)"
else
  echo "(none)"
fi

if [ -n "$xvfb_pid" ]; then
  section "a second run finds the installation"
  env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 \
    "$build/app/quibex-setup" "-downloadurl=$url" >"$work/second.out" 2>&1 </dev/null &
  setup_pid=$!
  ui_find "$QUIBEX_UI_INSPECT" okBtn --wait 30 >/dev/null
  echo "the installed-path prompt (检测到计算机中已存在此软件):"
  shoot InstalledPathTipWnd.png "$(ui_find "$QUIBEX_UI_INSPECT" --window InstalledPathTipWnd --wait 10)"
  ui_find "$QUIBEX_UI_INSPECT" closebtn --click >/dev/null
  wait "$setup_pid" || true
  setup_pid=""

  section "the wizard in English at display scale 2, on another fresh machine"
  (
    fresh_machine "$work/english-sysroot"
    # A file of its own: the last run's description must not answer for it.
    export QUIBEX_UI_INSPECT="$work/inspect-en.json"
    env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 QUIBEX_SCALE=2 \
      "$build/app/quibex-setup" "-downloadurl=$url" >"$work/english.out" 2>&1 </dev/null &
    english_pid=$!
    ui_find "$QUIBEX_UI_INSPECT" defaultInstallBtn --wait 30 >/dev/null
    timeout 20 xdotool search --sync --onlyvisible --name '^Quibex Setup' >/dev/null || true
    echo "page 0 at 2x (LANG=en_US.UTF-8, QUIBEX_SCALE=2):"
    shoot main-0-install-en@2x.png "$(window)" 24
    ui_find "$QUIBEX_UI_INSPECT" defaultInstallBtn --click >/dev/null
    ui_find "$QUIBEX_UI_INSPECT" openProduceBtn --wait 120 >/dev/null
    # The description changes before the page is painted.
    sleep 1
    echo "page 3 at 2x, installed:"
    shoot main-3-done-en@2x.png "$(window)" 24
    ui_find "$QUIBEX_UI_INSPECT" closebtn --click >/dev/null
    wait "$english_pid" || true
  )
  echo "screenshots are in $screens"
fi

section "silent deployment: quibex-setup -unattended=true on another fresh machine"
"$build/tools/package-server/package-server" --root "$work/packages" --port 0 \
  --product 355=QuibexSetup.exe >"$work/plain-server.log" 2>&1 &
plain_server_pid=$!
plain_port=$(port_of "$work/plain-server.log")
fresh_machine "$work/silent-sysroot"
export QUIBEX_SHELL_OPEN_LOG="$work/silent-shell-open.log"
echo "quibex-setup -unattended=true -downloadtype=3 -downloadurl=http://127.0.0.1:$plain_port/software/355"
set +e
"$build/app/quibex-setup" -unattended=true -downloadtype=3 \
  "-downloadurl=http://127.0.0.1:$plain_port/software/355" </dev/null
silent=$?
set -e
echo "exit status $silent"

exit "$status"
