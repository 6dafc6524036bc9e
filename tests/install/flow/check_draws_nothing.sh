#!/usr/bin/env bash
# Fails when a program needs a library that draws or talks to a display
# (X11, cairo, pango, fontconfig) or one of the window framework's.
#   check_draws_nothing.sh <program>
set -u
program=${1:?usage: check_draws_nothing.sh <program>}
if [ ! -f "$program" ]; then
  echo "no program at $program"
  exit 2
fi
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "cannot read the libraries $program needs"
  exit 2
fi
drawing=$(echo "$needed" | grep -Ei '^lib(X11|Xext|xcb|cairo|pango|fontconfig|freetype|harfbuzz|skinui)')
if [ -n "$drawing" ]; then
  echo "$program needs libraries that draw:"
  echo "$drawing"
  exit 1
fi
echo "draws nothing: $(echo $needed)"
