#!/usr/bin/env bash
# Extracting with the keyboard on a virtual X display: "tessary some.zip",
# every row selected, Extract by its shortcut, the Extract Options dialog
# answered with Return; the files on disk are the source tree byte for byte.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src/docs/sub"
printf 'hello\n' > "$work/src/docs/a.txt"
printf 'bee\n' > "$work/src/docs/sub/b.txt"
head -c 5000 /dev/urandom > "$work/src/top.bin"
head -c 3000 /dev/zero | tr '\0' 'z' > "$work/src/zeta.txt"
(cd "$work/src" && zip -qr "$work/some.zip" docs top.bin zeta.txt)

# The report after the extraction asks instead of opening a file manager.
mkdir -p "$XDG_CONFIG_HOME/tessary"
printf '# Tessary settings 1\nSettings/ShowExtractFolder=0\n' > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"

cd "$work"
start_program first some.zip
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - some\.zip$'
main="$(window_named '^Tessary File Compression - some\.zip$')"

# A click on the list's first row puts the keyboard there; Ctrl+A selects
# every row, Ctrl+Shift+E is Extract Selected.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 10)) click 1
give_keyboard "$main"
xdotool key ctrl+a
xdotool key ctrl+shift+e
wait_for "the Extract Options dialog" has_window '^Extract Options - some$'
options="$(window_named '^Extract Options - some$')"
give_keyboard "$options"
xdotool key Return

# The dialog offers the archive's folder, where the window's Extract To field
# points after the open.
extracted() { [ -f "$work/some/docs/sub/b.txt" ] && diff -r "$work/src" "$work/some" >/dev/null; }
wait_for "the extracted files to match the source" extracted
# The report is a second window of the program, over the main one.
has_report() { [ "$(program_windows)" -ge 2 ]; }
wait_for "the extraction's report" has_report
echo "extracted some.zip into $work/some by the keyboard"
