#!/usr/bin/env bash
# The tool bar's "Orvel Suite" button clicked as a user clicks it, on a
# virtual X display with a fresh home and an xdg-open first on PATH that only
# writes down what it is asked to open: the "Orvel Software Suite" window
# comes up over the main window, the settings count the opening as one from
# a window ("SuiteUsage/oi" = 1, no "oe"), and nothing is opened.
#
# The tool bar is drawn: its buttons are no windows of their own. The suite
# button is the last button of the left group, right before the group's
# separator, a one-pixel vertical line of one colour in the button area. The
# test finds that line in a grab of the window and clicks left of it.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

record_xdg_open

# No start screen over the window; the program starts with an archive.
settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
mkdir -p "$(dirname "$settings")" "$work/src"
printf '# Tessary settings 1\nSettings/ShowStartScreen=0\n' > "$settings"
printf 'hello\n' > "$work/src/a.txt"
(cd "$work/src" && zip -q "$work/t.zip" a.txt)

cd "$work"
start_program first t.zip
found_main() { main="$(window_named '^Tessary File Compression - t\.zip$')"; [ -n "$main" ]; }
wait_for "the window titled with the archive's name" found_main
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y main_width=$WIDTH main_height=$HEIGHT
# The pointer away from the tool bar: no button shows its hover frame.
xdotool mousemove $((main_x + main_width / 2)) $((main_y + main_height - 40))

# separator: prints "x top bottom" (window pixels) of the tool bar's
# separator in a grab of the window's upper part: a vertical line of one
# colour, at least 30 pixels long, whose neighbours on both sides agree with
# each other on every row and differ from it, and change from its top to its
# bottom (the button area's background is a top-to-bottom gradient, the same
# across a row). Of several, the longest, then the rightmost; nothing when
# there is none.
separator() {
  import -window "$main" -crop "${main_width}x200+0+0" +repage -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end]); at = end
at += 1
width, height = int(fields[1]), int(fields[2])
pixels = data[at:]
def rgb(x, y):
    i = 3 * (y * width + x)
    return pixels[i:i + 3]
best = None
for x in range(10, width - 10):
    run, start, colour = 0, 0, None
    for y in range(height + 1):
        line = False
        if y < height:
            here, left, right = rgb(x, y), rgb(x - 1, y), rgb(x + 1, y)
            line = left == right and here != left
        if line and here == colour:
            run += 1
            continue
        if run >= 30 and rgb(x - 1, start) != rgb(x - 1, start + run - 1):
            if best is None or (run, x) >= (best[0], best[1]): best = (run, x, start, start + run - 1)
        if line: run, start, colour = 1, y, here
        else: run, colour = 0, None
if best: print(best[1], best[2], best[3])
'
}
# Found the same in two grabs one after the other: the window has painted.
found_separator() {
  local first second
  first="$(separator)" && second="$(separator)" && [ -n "$first" ] && [ "$first" = "$second" ] || return 1
  read -r sep_x sep_top sep_bottom <<< "$first"
}
wait_for "the separator after the suite button" found_separator
echo "the separator at x $sep_x, from y $sep_top to $sep_bottom"

# The suite button ends half a gap (5 pixels at scale 1) before the line and
# is at least 32 pixels wide: 20 pixels left of the line is inside it.
suite_up() { has_window '^Orvel Software Suite$'; }
xdotool mousemove $((main_x + sep_x - 20)) $((main_y + (sep_top + sep_bottom) / 2)) click 1
wait_for "the Orvel Software Suite window" suite_up
suite="$(window_named '^Orvel Software Suite$')"

# Over the main window: above it in the display's stacking order (xwininfo
# lists the top window first) and its middle inside the main window.
stacking="$(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')"
suite_place="$(grep -nx "$(printf '0x%x' "$suite")" <<< "$stacking" | cut -d: -f1)"
main_place="$(grep -nx "$(printf '0x%x' "$main")" <<< "$stacking" | cut -d: -f1)"
[ -n "$suite_place" ] && [ -n "$main_place" ] && [ "$suite_place" -lt "$main_place" ] ||
  fail "the suite window is not above the main window: $(xwininfo -root -children)"
eval "$(xdotool getwindowgeometry --shell "$suite")"
centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
[ "$centre_x" -ge "$main_x" ] && [ "$centre_x" -lt $((main_x + main_width)) ] &&
  [ "$centre_y" -ge "$main_y" ] && [ "$centre_y" -lt $((main_y + main_height)) ] ||
  fail "the suite window ($X,$Y ${WIDTH}x$HEIGHT) is not over the main window ($main_x,$main_y ${main_width}x$main_height)"

# Closed with Escape, the program quit with Ctrl+Q: the settings on disk.
give_keyboard "$suite"
xdotool key Escape
suite_gone() { ! suite_up; }
wait_for "the suite window to close" suite_gone
give_keyboard_to_main "$first"
xdotool key ctrl+q
end_of "$first"
[ "$status" = 0 ] || fail "the program ended with $status"
grep -qx 'SuiteUsage/oi=1' "$settings" || fail "no SuiteUsage/oi=1: $(grep SuiteUsage "$settings" || true)"
! grep -q '^SuiteUsage/oe=' "$settings" || fail "counted as opened without a window: $(grep SuiteUsage "$settings")"
[ ! -s "$work/xdg-open.log" ] || fail "something was opened: $(cat "$work/xdg-open.log")"
echo "the suite button opens the suite over the window, counted as opened from it, nothing opened"
