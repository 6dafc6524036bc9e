#!/usr/bin/env bash
# Fault soak: a bounded loop of unattended installations
# (quibex-setup -unattended=true) against tools/package-server, each with one
# fault drawn from the whole list and one of the three downloaders. After
# each run the installation must be complete and verified (exit 0, event
# 2003, record, product files equal to the package's, no package left) or
# absent (exit 1 or 2 with its event, no record, no product file, no package
# or piece of it left); a run that does not end within its limit counts as hung.
#   bash tools/soak/fault-soak.sh [--runs N] [--build DIR] [--seed S] [--keep]
# Prints one summary line; non-zero when a run was corrupt or hung.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=50
build=build
seed=$(( $(date +%s) % 32768 ))
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "fault-soak: unknown option $1" >&2; exit 2 ;;
  esac
done
RANDOM=$seed

setup=$PWD/$build/app/quibex-setup
server_bin=$PWD/$build/tools/package-server/package-server
sample=$PWD/$build/tools/sample-package
reg=$PWD/$build/tools/reg/reg
for f in "$setup" "$server_bin" "$sample/QuibexSetup.exe" "$reg"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "fault-soak: $f is not built" >&2; exit 2; }
done

base_dir=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base_dir=/dev/shm
work=$(mktemp -d "$base_dir/quibex-soak.XXXXXX")
server_pid=""
port=0
run_limit=120           # seconds before a run counts as hung
folder='C:\Apps\Quibex'

stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
start_server() {
  mkdir -p "$work/server"
  cp -f "$sample/QuibexSetup.exe" "$work/server/QuibexSetup.exe"
  : >"$work/server.out"
  "$server_bin" --root "$work/server" --port "$port" --product 355=QuibexSetup.exe \
    >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q '^listening on' "$work/server.out" && break
    sleep 0.05
  done
  port=$(sed -n 's/^listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/server.out")
  [ -n "$port" ] || { echo "fault-soak: the package server did not start" >&2; exit 2; }
}
cleanup() {
  stop_server
  [ "$keep" = 1 ] || rm -rf "$work"
}
trap cleanup EXIT

# Processes still running from one run's system root: ours, ended by id.
end_leftovers() {
  local root=$1 pid
  for pid in $(grep -lsa "QUIBEX_SYSROOT=$root" /proc/[0-9]*/environ 2>/dev/null |
               cut -d/ -f3); do
    [ "$pid" = "$$" ] && continue
    kill -9 "$pid" 2>/dev/null || true
  done
}

package_size=$(stat -c %s "$sample/QuibexSetup.exe")
kinds=(none status drop stall throttle digest short long head-length server-killed
       redirect-scheme range-whole range-shifted
       child-fails child-hangs child-silent child-no-verdict child-bursts child-recants
       child-floods-stderr child-reads-stdin child-chatters child-killed child-exits-3)
declare -A by_kind=()
installed=0 failed_cleanly=0 corrupt=0 hung=0

pick() { local options=("$@"); echo "${options[RANDOM % ${#options[@]}]}"; }
times_rule() { pick "&times=1" "&times=2" ""; }

start_server
for ((run = 1; run <= runs; run++)); do
  kind=$(pick "${kinds[@]}")
  type=$((RANDOM % 3 + 1))
  by_kind[$kind]=$(( ${by_kind[$kind]:-0} + 1 ))
  root=$work/run-$run/root
  mkdir -p "$root"
  rule="" child_fault="" kill_after="" release_after=""
  offset=$(( (RANDOM * 32768 + RANDOM) % (package_size + 1) ))
  case $kind in
    status) rule="status=$(pick 403 404 416 500 503)$(times_rule)" ;;
    drop) rule="close_after=$offset$(times_rule)" ;;
    stall)
      seconds=$((RANDOM % 7 + 1))
      [ "$seconds" -gt 3 ] && t="&times=1" || t=$(times_rule)
      rule="stall_after=$offset&stall_seconds=$seconds$t" ;;
    throttle) rule="rate=$((RANDOM % 8 * 500000 + 400000))" ;;
    digest) rule="digest=$(pick wrong upper missing)" ;;
    short) rule="short=$((RANDOM % 100000 + 1))$(times_rule)" ;;
    long) rule="long=$((RANDOM % 100000 + 1))$(times_rule)" ;;
    head-length) rule="method=HEAD&head_length=$(pick 0 1000 $((package_size - 1)) $((package_size + 1)) $((package_size * 2)))" ;;
    server-killed) rule="rate=1000000"; kill_after=$(pick 0.05 0.2 0.5 0.9 1.3) ;;
    redirect-scheme)
      rule="path=/software/355&redirect=$(pick ftp://127.0.0.1:1/QuibexSetup.exe file:///etc/hostname)" ;;
    range-whole) rule="range_reply=whole$(times_rule)" ;;
    range-shifted) rule="range_reply=shifted$(times_rule)" ;;
    child-fails) child_fault=$(pick fail fail,burst) ;;
    child-hangs) child_fault=linger; release_after=$(pick 0.5 1 2) ;;
    child-silent) child_fault=silent ;;
    child-no-verdict) child_fault=noverdict ;;
    child-bursts) child_fault=burst ;;
    child-recants) child_fault=recant ;;
    child-floods-stderr) child_fault=flood ;;
    child-reads-stdin) child_fault=stdin ;;
    child-chatters) child_fault=chatter ;;
    child-killed) child_fault=killed ;;
    child-exits-3) child_fault=exit3 ;;
  esac
  curl -s -X DELETE "http://127.0.0.1:$port/_faults" >/dev/null || true
  if [ -n "$rule" ]; then
    curl -sf -X POST --data-binary "$rule" "http://127.0.0.1:$port/_faults" >/dev/null ||
      { echo "fault-soak: the server refused the rule $rule" >&2; exit 2; }
  fi

  out=$work/run-$run/out
  release=$work/run-$run/release
  (
    export QUIBEX_SYSROOT=$root QUIBEX_SHELL_OPEN_LOG=$work/run-$run/shell.log
    export QUIBEX_COLLECTOR_URL=http://127.0.0.1:$port/sa QUIBEX_LOCATION_URL=http://127.0.0.1:$port
    export QUIBEX_SAMPLE_RELEASE=$release
    if [ -n "$child_fault" ]; then export QUIBEX_SAMPLE_FAULT=$child_fault; fi
    exec timeout -k 5 "$run_limit" "$setup" -unattended=true -downloadtype=$type \
      "-downloadurl=http://127.0.0.1:$port/software/355" "-installdir=$folder"
  ) >"$out" 2>"$work/run-$run/err" &
  setup_pid=$!
  if [ -n "$kill_after" ]; then
    sleep "$kill_after"
    stop_server
  fi
  if [ -n "$release_after" ]; then
    sleep "$release_after"
    touch "$release"
  fi
  status=0
  wait "$setup_pid" || status=$?
  end_leftovers "$root"
  [ -z "$server_pid" ] && start_server

  # What the run left behind.
  host_folder=$root/drive_c/Apps/Quibex
  recorded=0
  QUIBEX_SYSROOT=$root "$reg" query 'HKCU\Software\KeltoSoft\Quibex' /v InstallPath \
    >/dev/null 2>&1 && recorded=1
  package_left=$(find "$root" \( -name '__Package_*' -o -name '*.part' -o -name 'QuibexSetup*' \) \
                 -print 2>/dev/null | head -1)
  # set.ini is written when the package's installer starts (it reads it), so
  # it stays after a failed installation; every other file is the product's.
  product_files=$(find "$host_folder" -type f ! -name set.ini 2>/dev/null | wc -l)
  last_event=$(grep '^event ' "$out" | tail -1 | cut -d' ' -f2)
  first_verdict=$(grep -E '^event (1004|2003|2004) ' "$out" | head -1 | cut -d' ' -f2)
  verdict=""
  problem=""
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    verdict=hung
  elif [ "$status" -eq 0 ]; then
    files_match=1
    cmp -s "$host_folder/Quibex.exe" "$sample/Quibex.exe" || files_match=0
    cmp -s "$host_folder/uninst.exe" "$sample/uninst.exe" || files_match=0
    if ! grep -qx 'result 0' "$out"; then problem="no result line"
    elif [ "$first_verdict" != 2003 ]; then problem="exit 0 without event 2003"
    elif [ "$recorded" != 1 ]; then problem="installed without a record"
    elif [ "$files_match" != 1 ]; then problem="product files differ from the package's"
    elif [ -n "$package_left" ]; then problem="package left: $package_left"
    else verdict=installed; fi
  elif [ "$status" -eq 1 ] || [ "$status" -eq 2 ]; then
    expected=$([ "$status" -eq 1 ] && echo 1004 || echo 2004)
    if ! grep -qx "result $status" "$out"; then problem="no result line"
    elif [ "$last_event" != "$expected" ]; then problem="exit $status but last event $last_event"
    elif [ "$recorded" != 0 ]; then problem="failed but recorded"
    elif [ "$product_files" != 0 ]; then problem="failed but $product_files product files left"
    elif [ -n "$package_left" ]; then problem="package left: $package_left"
    else verdict=failed; fi
  else
    problem="exit status $status"
  fi
  case $verdict in
    installed) installed=$((installed + 1)) ;;
    failed) failed_cleanly=$((failed_cleanly + 1)) ;;
    hung) hung=$((hung + 1))
      echo "fault-soak: run $run ($kind ${rule}${child_fault}, downloader $type) hung" >&2 ;;
    *) corrupt=$((corrupt + 1))
      echo "fault-soak: run $run ($kind ${rule}${child_fault}, downloader $type): $problem" >&2
      tail -5 "$out" | sed 's/^/    /' >&2 ;;
  esac
  if [ "$keep" != 1 ] && [ -z "$problem" ] && [ "$verdict" != hung ]; then
    rm -rf "$work/run-$run"
  fi
done

faults=""
for kind in "${kinds[@]}"; do
  [ -n "${by_kind[$kind]:-}" ] && faults+="${faults:+ }$kind=${by_kind[$kind]}"
done
echo "soak: runs $runs (seed $seed), faults: $faults; installed $installed, failed cleanly $failed_cleanly, corrupt $corrupt, hung $hung"
[ "$corrupt" -eq 0 ] && [ "$hung" -eq 0 ]
