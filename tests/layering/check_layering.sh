#!/usr/bin/env bash
# Fails when the installer's code crosses its layers:
# - code outside platform/ includes a POSIX, Linux, X11, cairo or pango header;
# - a folder includes one of our headers from a folder the layer table below
#   does not allow (our headers are included by their folder: "app/settings/...");
# - a file includes another folder's src/ (only platform/ui/src includes its
#   own), or a layer includes the headless backend's test header;
# - a source file lies in a folder the table does not know.
# tools/, tests/, bench/ and fuzz/ stand outside the installer; build trees
# and hidden folders hold no sources of ours.
#   check_layering.sh <source root>
set -u
root=${1:?usage: check_layering.sh <source root>}
if [ ! -d "$root" ]; then
  echo "no source tree at $root"
  exit 2
fi

# Which folder may include which, lowest first. A folder may also include
# everything its listed folders may include. "-": only itself.
layers=$(
  cat <<'EOF'
platform             -
platform/ui          platform
utils                platform
utils/pump           utils platform/ui
app/settings         utils
download             app/settings
install              download
analytics/sdk        platform
analytics/tracker    analytics/sdk
analytics/installer  analytics/tracker install
install/flow         install analytics/installer
skinui               platform/ui utils
skinui/access        skinui
skin                 -
ui                   skinui skinui/access install/flow analytics/installer utils/pump
app/unattended       install/flow analytics/installer
app                  utils/pump app/unattended ui
EOF
)
outside='tools|tests|bench|fuzz'
# System libraries a folder above platform/ may include, deliberately: the
# accessible objects are ATK objects (GObjects), which only the layer that
# publishes them on the accessibility bus sees.
system_allowed=$(
  cat <<'EOF'
skinui/access        atk|glib|glib-object
EOF
)

posix='aio|cpio|dirent|dlfcn|fcntl|fmtmsg|fnmatch|ftw|glob|grp|iconv|langinfo|libgen|monetary'
posix+='|mqueue|ndbm|netdb|nl_types|poll|pthread|pwd|regex|sched|search|semaphore|spawn|strings'
posix+='|stropts|syslog|tar|termios|trace|ulimit|unistd|utime|utmpx|wordexp|ifaddrs|execinfo'
posix+='|ucontext|pty|shadow|mntent|link|elf|malloc|alloca|err|error|features|endian|byteswap'
folders='sys|netinet|arpa|net|linux|asm|asm-generic|bits|gnu|X11|cairo|pango|fontconfig|glib|gio'
folders+='|gobject|harfbuzz|freetype2?|atk|at-spi-2.0|at-spi2-atk|dbus'

sources=$(cd "$root" && find . \
  \( -path './build*' -o -name '.*' ! -name . \) -prune -o \
  -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.inl' \
     -o -name '*.ipp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' \) \
  -print | sed 's|^\./||' | sort)

report=$(
  cd "$root" || exit 2
  printf '%s\n' "$sources" | grep -Ev "^(${outside})/|^$" | tr '\n' '\0' |
    xargs -0 -r grep -EHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*[>"]' /dev/null |
    awk -v table="$layers" -v posix="$posix" -v folders="$folders" -v sources="$sources" \
             -v outside="$outside" -v permitted="$system_allowed" '
    function owner(path,    best, f) {  # the longest table folder holding path
      best = ""
      for (f in allowed) {
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
      }
      return best
    }
    function closure(f,    list, n, i, parts) {  # every folder f may include
      if (f in done) return reach[f]
      done[f] = 1
      reach[f] = " " f " "
      n = split(allowed[f], parts, " ")
      for (i = 1; i <= n; i++) {
        if (parts[i] == "-") continue
        reach[f] = reach[f] closure(parts[i])
      }
      return reach[f]
    }
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; i++) {
        split(rows[i], cols, /[[:space:]]+/)
        folder = cols[1]
        rest = rows[i]
        sub(/^[^[:space:]]+[[:space:]]*/, "", rest)
        allowed[folder] = rest
      }
      n = split(permitted, rows, "\n")
      for (i = 1; i <= n; i++) {
        split(rows[i], cols, /[[:space:]]+/)
        if (cols[1] != "") system_ok[cols[1]] = "^<((" cols[2] ")/[^>]+|(" cols[2] ")\\.h)>$"
      }
      system_re = "^<((" posix ")\\.h|(" folders ")/[^>]+|cairo[^/>]*\\.h|g(lib|io|object)[^/>]*\\.h)>$"
      quoted_os_re = "^\"(" folders ")/[^\"]+\"$"
      m = split(sources, files, "\n")
      for (i = 1; i <= m; i++) {
        if (files[i] == "" || files[i] ~ ("^(" outside ")/")) continue
        if (owner(files[i]) == "" && !(files[i] in seen_unknown)) {
          seen_unknown[files[i]] = 1
          print "folder not in the layer table: " files[i]
        }
      }
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = $0; sub(/^[^:]*:[^:]*:/, "", rest)
      where = $0; sub(/^[^:]*:/, "", where); sub(/:.*/, "", where)
      header = rest
      sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*/, "", header)
      match(header, /^[<"][^>"]*[>"]/)
      header = substr(header, 1, RLENGTH)
      layer = owner(file)
      name = substr(header, 2, length(header) - 2)
      place = file ":" where ": " header
      if (layer in system_ok && header ~ system_ok[layer]) next
      if (layer != "platform" && layer != "platform/ui" &&
          (header ~ system_re || header ~ quoted_os_re)) {
        print "operating-system header outside platform/: " place
        next
      }
      if (substr(header, 1, 1) != "\"") next
      if (name ~ /(^|\/)src\// && !(layer == "platform/ui" && file ~ /^platform\/ui\/src\//)) {
        print "another folder'"'"'s src/ included: " place
        next
      }
      if (name ~ /(^|\/)(platform\/ui\/Headless\.h|HeadlessUi\.h)$/ && layer != "platform/ui") {
        print "the headless test header included by a layer: " place
        next
      }
      target = owner(name)
      if (target == "" || layer == "" || target == layer) next
      if (index(closure(layer), " " target " ") == 0) {
        print layer " may not include " target ": " place
      }
    }'
)
if [ -n "$report" ]; then
  echo "layering violations:"
  echo "$report"
  exit 1
fi
echo "layering ok"
