#!/usr/bin/env bash
# Composes previews of the four wizard pages and the five prompts from the
# built skin, and one contact sheet of them all.
#   bash skin/tools/preview-all.sh [build folder] [output folder]
# Needs python3, rsvg-convert and ImageMagick's montage; build the skin first:
#   cmake --build build --target quibex_skin_archive
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
out=${2:-$build/skin/preview}
stage=$build/skin/stage
[ -f "$stage/mainWnd.xml" ] || { echo "no built skin in $stage" >&2; exit 1; }
mkdir -p "$out"
preview() { python3 "$here/preview.py" --skin "$stage" "$@"; }

preview --window mainWnd.xml --page 0 --out "$out/page0.png"
preview --window mainWnd.xml --page 1 --set 'installDirEdit.text=C:\Program Files (x86)\Quibex' \
  --out "$out/page1.png"
preview --window mainWnd.xml --page 2 --frame 5 --set installPrg.value=42 \
  --set 'progressLb.text=正在安装中:42%，请稍候...' --out "$out/page2.png"
preview --window mainWnd.xml --page 3 --out "$out/page3.png"
preview --window MessageBox1Wnd.xml --set captionLbl.text=温馨提示 \
  --set "textLbl.text=安装程序检测到Quibex"$'\r\n'"正在运行，请退出程序后再安装" --out "$out/MessageBox1Wnd.png"
preview --window MessageBox2Wnd.xml --set captionLbl.text=温馨提示 --set textLbl.text=无效路径 \
  --out "$out/MessageBox2Wnd.png"
for prompt in InstalledPathTipWnd NetworkTipWnd exitTipWnd; do
  preview --window $prompt.xml --out "$out/$prompt.png"
done

montage -background '#E9EDF2' -geometry +0+0 -tile 2x "$out"/page0.png "$out"/page1.png \
  "$out"/page2.png "$out"/page3.png "$out/pages.png"
montage -background '#E9EDF2' -geometry +0+0 -tile 3x "$out"/MessageBox1Wnd.png "$out"/MessageBox2Wnd.png \
  "$out"/InstalledPathTipWnd.png "$out"/NetworkTipWnd.png "$out"/exitTipWnd.png "$out/prompts.png"
convert -background '#E9EDF2' "$out/pages.png" "$out/prompts.png" -gravity center -append \
  -depth 8 -define png:compression-level=9 "$out/sheet.png"
echo "previews in $out"
