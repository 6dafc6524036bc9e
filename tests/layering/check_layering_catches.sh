#!/usr/bin/env bash
# The layering check on small trees of its own: code that may include
# operating-system headers or a lower layer's headers passes, and each kind
# of violation is caught.
#   check_layering_catches.sh <check_layering.sh>
set -u
check=${1:?usage: check_layering_catches.sh <check_layering.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

put() {  # put <tree> <file> <line>
  mkdir -p "$(dirname "$1/$2")"
  printf '%s\n' "$3" >"$1/$2"
}

clean_tree() {  # the allowed includes, in every place that may hold them
  local tree=$1
  rm -rf "$tree"
  put "$tree" platform/src/Files.cpp '#include <unistd.h>'
  put "$tree" platform/ui/x11/Window.cpp '#include <X11/Xlib.h>'
  put "$tree" tools/reg/RegMain.cpp '#include <sys/stat.h>'
  put "$tree" tests/utils/Test.cpp '#include <signal.h>'
  put "$tree" fuzz/transfer_answer/AnswerServer.cpp '#include <sys/socket.h>'
  put "$tree" bench/ui/Bench.cpp '#include <cairo.h>'
  put "$tree" build-asan/generated.cpp '#include <pthread.h>'
  put "$tree" utils/src/Text.cpp '#include <string>'
  put "$tree" utils/src/Time.cpp '#include <ctime>'
  put "$tree" utils/src/Log.cpp '#include "utils/Log.h"'
  put "$tree" utils/src/Find.cpp '#include "search.h"'
  put "$tree" utils/src/Note.cpp '// #include <unistd.h> is for platform/ only'
  put "$tree" fuzz/ProfileFuzz.cpp '#include <unistd.h>'
  put "$tree" platform/ui/src/Windows.cpp '#include "WindowSystem.h"'
  put "$tree" platform/ui/src/HeadlessControl.cpp '#include "platform/ui/Headless.h"'
  put "$tree" platform/ui/x11/Backend.cpp '#include "platform/ui/Backend.h"'
  put "$tree" download/src/Route.cpp '#include "app/settings/InstallerSettings.h"'
  put "$tree" analytics/installer/src/Reports.cpp '#include "utils/Log.h"'
  put "$tree" install/flow/src/Flow.cpp '#include "analytics/installer/InstallerAnalytics.h"'
  put "$tree" ui/MainWnd.cpp '#include "skinui/WindowImplBase.h"'
  put "$tree" app/main.cpp '#include "ui/MainWnd.h"'
  put "$tree" tests/ui/MainWndTest.cpp '#include "HeadlessUi.h"'
  put "$tree" skinui/access/src/Object.cpp '#include <atk/atk.h>'
  put "$tree" skinui/access/src/Tree.cpp '#include <glib-object.h>'
  put "$tree" platform/ui/src/Bus.cpp '#include <gio/gio.h>'
  put "$tree" ui/Texts.cpp '#include "skinui/access/Accessibility.h"'
}

expect() {  # expect <status> <what>
  local status=$1 what=$2 output
  output=$(bash "$check" "$work/tree")
  local got=$?
  if [ "$got" -ne "$status" ]; then
    echo "FAIL: $what: exit status $got, expected $status"
    echo "$output"
    failures=$((failures + 1))
  fi
}

clean_tree "$work/tree"
expect 0 "a tree whose operating-system headers are all in allowed places"

violations=(
  'utils/src/Files.cpp|#include <unistd.h>'
  'install/src/Runner.cpp|#include <sys/wait.h>'
  'ui/MainWnd.h|  #  include <X11/Xlib.h>'
  'skinui/src/Render.cpp|#include <cairo.h>'
  'skinui/src/Text.cpp|#include <pango/pangocairo.h>'
  'skinui/src/Fonts.cpp|#include <fontconfig/fontconfig.h>'
  'analytics/sdk/Queue.hpp|#include <pthread.h>'
  'app/main.cc|#include "X11/Xutil.h"'
  'download/src/Net.cpp|#include <netinet/in.h>'
  'newlayer/src/Anything.cpp|#include <dirent.h>'
  'utils/src/Inline.inl|#include <linux/limits.h>'
  'download/src/Fetch.cpp|#include "install/CInstaller.h"'
  'platform/src/Files.cpp|#include "utils/Log.h"'
  'utils/src/Wait.cpp|#include "platform/ui/Window.h"'
  'analytics/sdk/src/Post.cpp|#include "utils/Log.h"'
  'skinui/src/Window.cpp|#include "ui/MainWnd.h"'
  'app/settings/src/Records.cpp|#include "download/CurlClient.h"'
  'platform/ui/x11/Window.cpp|#include "../src/WindowSystem.h"'
  'install/src/Runner.cpp|#include "download/src/CurlClient.h"'
  'ui/MainWnd.cpp|#include "platform/ui/Headless.h"'
  'skinui/src/Probe.cpp|#include "HeadlessUi.h"'
  'newlayer/Thing.cpp|#include <string>'
  'skinui/src/Control.cpp|#include <atk/atk.h>'
  'ui/Window.cpp|#include <glib.h>'
  'skinui/access/src/Bus.cpp|#include <gio/gio.h>'
  'skinui/access/src/Bridge.cpp|#include <at-spi2-atk/2.0/atk-bridge.h>'
  'skinui/src/Window.cpp|#include "skinui/access/Accessibility.h"'
)
for entry in "${violations[@]}"; do
  file=${entry%%|*}
  line=${entry#*|}
  clean_tree "$work/tree"
  put "$work/tree" "$file" "$line"
  expect 1 "$line in $file"
done

expect_missing_root() {
  bash "$check" "$work/no-such-tree" >/dev/null
  if [ $? -eq 0 ]; then
    echo "FAIL: a missing source tree passed the check"
    failures=$((failures + 1))
  fi
}
expect_missing_root

if [ "$failures" -ne 0 ]; then
  echo "$failures layering case(s) failed"
  exit 1
fi
echo "layering check catches every violation"
