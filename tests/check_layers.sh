#!/usr/bin/env bash
# Checks the layering rules of the code base in one pass over the sources:
# - Qt and D-Bus headers appear only in platform/ and graphics/;
# - Linux-only headers and /proc or /sys readers appear only in foundation/ and net/;
# - a top folder includes only the folders below it (the table in the awk
#   program), and nothing but bench/ includes the tests' helpers;
# - the folders of foundation/ include each other without a cycle.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

find foundation archive formats ui app graphics platform net services bench \
     -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0 2>/dev/null |
  xargs -0 -r awk -v edges="$edges" '
    BEGIN {
      qt = "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]*|qdbus[^>]*)>"
      linux = "^[[:space:]]*#[[:space:]]*include[[:space:]]*<(linux/[^>]*|pty\\.h|sys/(syscall|inotify|sysinfo|prctl|signalfd|eventfd|epoll|sendfile|vfs|statfs)\\.h)>"
      local = "^[[:space:]]*#[[:space:]]*include[[:space:]]*\""
      # What each top folder may include besides itself.
      below["foundation"]   = ""
      below["archive"]      = "foundation"
      below["formats"]      = "foundation archive"
      below["net"]          = "foundation archive formats"
      below["graphics"]     = "foundation"
      below["platform"]     = "foundation graphics ui/framework"
      below["ui/framework"] = "foundation graphics platform"
      below["ui/drawn"]     = "foundation graphics platform ui/framework"
      # The e-mail dialogs: the network layer seen through the window stack.
      below["net/dialogs"]  = "foundation archive formats net graphics platform ui/framework ui/drawn"
      # The services and the work without a window that the window-less
      # entry holds: no window layer and no dialog.
      below["services/core"] = "foundation archive formats net"
      below["app/headless"]  = "foundation archive formats net services/core"
      below["services"]     = "foundation archive formats net net/dialogs graphics platform ui/framework ui/drawn services/core"
      below["app"]          = "foundation archive formats net net/dialogs graphics platform ui/framework ui/drawn services services/core app/headless"
      below["bench"]        = "foundation archive formats net net/dialogs graphics platform ui/framework ui/drawn services services/core app app/headless tests"
      bad = 0
    }
    function top(path) {
      if (path ~ /^ui\/[^\/]+\//) { split(path, p, "/"); return "ui/" p[2] }
      if (path ~ /^net\/dialogs\//) return "net/dialogs"
      if (path ~ /^services\/core\//) return "services/core"
      if (path ~ /^app\/headless\//) return "app/headless"
      sub(/\/.*/, "", path)
      return path
    }
    function fail(what) { print what ": " FILENAME ":" FNR ": " $0; bad = 1 }
    FNR == 1 { from = top(FILENAME) }
    {
      if (from != "platform" && from != "graphics" && $0 ~ qt) fail("Qt header outside platform/ and graphics/")
      if (from != "foundation" && from != "net") {
        if ($0 ~ linux) fail("Linux-only header outside foundation/ and net/")
        if ($0 ~ /"\/(proc|sys)\//) fail("/proc or /sys reader outside foundation/ and net/")
      }
      if ($0 !~ local) next
      target = $0
      sub(local, "", target)
      sub(/".*/, "", target)
      if (target !~ /\//) next
      to = top(target)
      if (to != from && index(" " below[from] " ", " " to " ") == 0)
        fail(from "/ includes " to "/")
      if (from == "foundation" && to == "foundation") {
        split(FILENAME, a, "/"); split(target, b, "/")
        if (a[2] != b[2]) print a[2], b[2] >> edges
      }
    }
    END { exit bad }
  ' || status=1

# tsort names a loop when the folders of foundation/ include each other in a circle.
if loops=$(tsort "$edges" 2>&1 >/dev/null) && [ -z "$loops" ]; then :; else
  echo "The folders of foundation/ include each other in a cycle:"; echo "$loops"; status=1
fi

# The system-facing libraries must not link Qt.
for cm in foundation/CMakeLists.txt archive/CMakeLists.txt formats/CMakeLists.txt; do
  if [ -f "$cm" ] && grep -n 'Qt6::' "$cm"; then
    echo "$cm links Qt"; status=1
  fi
done
exit $status
