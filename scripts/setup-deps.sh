#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: quiet and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  clang libclang-rt-14-dev
  libcurl4-openssl-dev zlib1g-dev libjsoncpp-dev libarchive-dev libstb-dev
  libssl-dev libcpp-httplib-dev
  libx11-dev libxext-dev libcairo2-dev libpango1.0-dev
  # The skin's face falls back to WenQuanYi Micro Hei for Chinese and Latin
  # alike, then to DejaVu Sans; the tests measure texts with these two.
  fonts-wqy-microhei fonts-dejavu-core
  p7zip-full librsvg2-bin
  googletest libgtest-dev libgmock-dev xvfb xdotool imagemagick xcompmgr openbox
  x11-xserver-utils x11-utils
  locales
  libatk1.0-dev libatk-bridge2.0-dev at-spi2-core python3-pyatspi dbus
  curl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
