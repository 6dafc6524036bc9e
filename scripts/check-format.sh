#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what clang-format makes of it
# with the project's .clang-format; lists the differences. In a git checkout
# the tracked files are checked, elsewhere every source outside build trees.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.cc' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inl'
else
  find . \( -path './build*' -o -name '.*' ! -name . \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.h' -o -name '*.hh' \
       -o -name '*.hpp' -o -name '*.inl' \) -print0
fi | xargs -0 -r clang-format --dry-run -Werror
echo "format ok"
