#!/usr/bin/env bash
# Fails when installer code outside platform/ includes a POSIX, X11, cairo or
# pango header. tools/, tests/ and bench/ stand outside the installer.
set -u
root=$1
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd\.h|fcntl\.h|dirent\.h|pthread\.h|signal\.h|spawn\.h|poll\.h|dlfcn\.h|termios\.h|netdb\.h|ifaddrs\.h|pwd\.h|grp\.h|sys/[^>]+|netinet/[^>]+|arpa/[^>]+|net/[^>]+|X11/[^>]+|cairo[^>]*|pango/[^>]+|fontconfig/[^>]+|glib[^>]*)>'
found=$(cd "$root" && grep -rEn --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
  "$pattern" app ui install download analytics skinui utils skin 2>/dev/null)
if [ -n "$found" ]; then
  echo "operating-system headers outside platform/:"
  echo "$found"
  exit 1
fi
echo "layering ok"
