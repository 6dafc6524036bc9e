#!/usr/bin/env bash
# Fails when installer code outside platform/ includes a POSIX, Linux, X11,
# cairo or pango header. tools/, tests/, fuzz/ and bench/ stand outside the
# installer; build trees and hidden folders hold no sources of ours. Every
# other folder is scanned, so a new one is covered without changing this.
#   check_layering.sh <source root>
set -u
root=${1:?usage: check_layering.sh <source root>}
if [ ! -d "$root" ]; then
  echo "no source tree at $root"
  exit 2
fi

posix='aio|cpio|dirent|dlfcn|fcntl|fmtmsg|fnmatch|ftw|glob|grp|iconv|langinfo|libgen|monetary'
posix+='|mqueue|ndbm|netdb|nl_types|poll|pthread|pwd|regex|sched|search|semaphore|spawn|strings'
posix+='|stropts|syslog|tar|termios|trace|ulimit|unistd|utime|utmpx|wordexp|ifaddrs|execinfo'
posix+='|ucontext|pty|shadow|mntent|link|elf|malloc|alloca|err|error|features|endian|byteswap'
folders='sys|netinet|arpa|net|linux|asm|asm-generic|bits|gnu|X11|cairo|pango|fontconfig|glib|gio'
folders+='|gobject|harfbuzz|freetype2?'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
system="<((${posix})\\.h|(${folders})/[^>]+|cairo[^/>]*\\.h)>"
# Quoted forms of the same folders ("X11/Xlib.h"); a bare quoted name is
# one of our own headers.
quoted="\"(${folders})/[^\"]+\""
pattern="${include}(${system}|${quoted})"

found=$(cd "$root" && find . \
  \( -path ./platform -o -path ./tools -o -path ./tests -o -path ./fuzz -o -path ./bench \
     -o -path './build*' \
     -o -name '.*' ! -name . \) -prune -o \
  -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.inl' \
     -o -name '*.ipp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) \
  -print0 | xargs -0 -r grep -EHn "$pattern")
if [ -n "$found" ]; then
  echo "operating-system headers outside platform/:"
  echo "$found"
  exit 1
fi
echo "layering ok"
