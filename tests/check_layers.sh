#!/usr/bin/env bash
# Checks the layering rules of the code base:
# - Qt and D-Bus headers appear only in platform/ and graphics/;
# - Linux-only headers and /proc or /sys readers appear only in foundation/ and net/.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0

sources() {
  find foundation archive formats ui app graphics platform net services bench \
       -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) 2>/dev/null
}

qt_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]+|Qt[A-Za-z]*/[^>]*|qdbus[^>]*)>'
linux_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(linux/[^>]*|pty\.h|sys/(syscall|inotify|sysinfo|prctl|signalfd|eventfd|epoll|sendfile|vfs|statfs)\.h)>'

while IFS= read -r f; do
  case "$f" in
    platform/*|graphics/*) ;;
    *) if grep -nE "$qt_pattern" "$f" >/dev/null; then
         echo "Qt header outside platform/ and graphics/: $f"; grep -nE "$qt_pattern" "$f"; status=1
       fi ;;
  esac
  case "$f" in
    foundation/*|net/*) ;;
    *) if grep -nE "$linux_pattern" "$f" >/dev/null; then
         echo "Linux-only header outside foundation/ and net/: $f"; grep -nE "$linux_pattern" "$f"; status=1
       fi
       if grep -nE '"/(proc|sys)/' "$f" >/dev/null; then
         echo "/proc or /sys reader outside foundation/ and net/: $f"; grep -nE '"/(proc|sys)/' "$f"; status=1
       fi ;;
  esac
done < <(sources)

# The system-facing libraries must not link Qt.
for cm in foundation/CMakeLists.txt archive/CMakeLists.txt formats/CMakeLists.txt; do
  if [ -f "$cm" ] && grep -n 'Qt6::' "$cm"; then
    echo "$cm links Qt"; status=1
  fi
done
exit $status
