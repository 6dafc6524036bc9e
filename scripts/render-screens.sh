#!/usr/bin/env bash
# Renders the installer's built-in skin into docs/screens/: the four pages of
# the main window as the wizard shows them, the first page again at display
# scale 2, and the five prompts.
# Usage: scripts/render-screens.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
render="${1:-build}/tools/skin-render/skin-render"
out=docs/screens
mkdir -p "$out"
page() {  # <png> <page> <title page> <background> [--attr ...]
  local png=$1 page=$2 title=$3 bg=$4
  shift 4
  "$render" --builtin mainWnd.xml "$out/$png" --select "mainTabLt=$page" \
    --select "titleTabLt=$title" --attr "winCtn=bkimage=res\\mainWnd\\$bg" "$@"
}
page main-0-install.png 0 1 bg1.png --attr backBtn=visible=false
page main-0-install@2x.png 0 1 bg1.png --attr backBtn=visible=false --scale 2
page main-1-custom.png 1 1 bg2.png --attr 'installDirEdit=text=C:\Program Files (x86)\Quibex'
page main-2-progress.png 2 1 bg3.png --attr backBtn=visible=false \
  --attr closebtn=visible=false \
  --attr 'progressAnLb=bkimage=res\mainWnd\installBtnAnimate\000.png' \
  --attr installPrg=value=42 --attr 'progressLb=text=正在安装中:42%，请稍候...'
page main-3-done.png 3 2 bg4.png --attr backBtn=visible=false
# The two message windows get their caption and text from the installer; show
# them as the running product and an invalid folder would.
"$render" --builtin MessageBox1Wnd.xml "$out/MessageBox1Wnd.png" --attr 'captionLbl=text=温馨提示' \
  --attr "textLbl=text=安装程序检测到Quibex"$'\r\n'"正在运行，请退出程序后再安装"
"$render" --builtin MessageBox2Wnd.xml "$out/MessageBox2Wnd.png" --attr 'captionLbl=text=温馨提示' \
  --attr 'textLbl=text=无效路径'
for prompt in InstalledPathTipWnd NetworkTipWnd exitTipWnd; do
  "$render" --builtin "$prompt.xml" "$out/$prompt.png"
done
