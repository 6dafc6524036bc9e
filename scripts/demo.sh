#!/usr/bin/env bash
# Builds the installer and runs its main job on the built-in demonstration
# setup: a fresh emulated machine, a local package server with the sample
# Quibex package, and an installation through the wizard (on the desktop, or
# driven in an Xvfb of its own), then the same installation done silently.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"

if [ ! -x build/app/quibex-setup ]; then
  echo "demo: the installer program is not built yet; the build above is all there is to run."
  exit 0
fi
exec bash scripts/demo-run.sh
