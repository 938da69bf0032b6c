#!/usr/bin/env bash
# The real program on a virtual X display: its main window appears under the
# program's name with the start screen over it, which goes with Escape and,
# its check box cleared, stays away next time (the launch wizard comes
# instead); the menu bar's six menus each open; Ctrl+Q
# ends the program with status 0 and the window's placement is saved, and the
# next start, ended by SIGTERM, comes back at that size.
set -euo pipefail
program="$(realpath "$1")"
# Always on a display of its own, never the desktop of whoever runs the tests.
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

start_program first
wait_for "the main window" has_main_window
window="$(main_window)"

# A plain start shows the start screen; its check box is in its bottom-left
# corner (10 dialog units in, one unit above the bottom edge).
start_screen() { window_named '^Welcome to Tessary$'; }
has_start_screen() { [ -n "$(start_screen)" ]; }
no_start_screen() { [ -z "$(start_screen)" ]; }
wait_for "the start screen" has_start_screen
eval "$(xdotool getwindowgeometry --shell "$(start_screen)")"
xdotool mousemove $((X + 80 + 6)) $((Y + HEIGHT - 17)) click 1
# Escape goes to the focused window through the X server's own key state:
# sent to a named window, the key's release can find that window already
# gone, and the key then stays down and repeats.
give_keyboard "$(start_screen)"
xdotool key Escape
wait_for "the start screen to close" no_start_screen

eval "$(xdotool getwindowgeometry --shell "$window")"

six_titles() { [ "$(menu_titles "$window" "$WIDTH" | wc -l)" -eq 6 ]; }
wait_for "six menus in the menu bar" six_titles

menu_open() { [ "$(program_windows)" -ge 2 ]; }
menu_closed() { [ "$(program_windows)" -eq 1 ]; }
for x in $(menu_titles "$window" "$WIDTH"); do
  xdotool mousemove $((X + x)) $((Y + 10)) click 1
  wait_for "the menu at x=$x to open" menu_open
  xdotool key Escape
  wait_for "the menu at x=$x to close" menu_closed
done

give_keyboard "$window"
xdotool key ctrl+q
end_of "$first"
[ "$status" = 0 ] || fail "the program ended with $status after Ctrl+Q"

settings="$(find "$XDG_CONFIG_HOME" -name 'com.orvelsoftware.tessary.conf' | head -1)"
[ -n "$settings" ] || fail "no settings were written"
for key in X Y Width Height Maximized; do
  grep -q "^MainWindow/$key=" "$settings" || fail "the placement lacks $key"
done
grep -q "^MainWindow/Width=$WIDTH$" "$settings" || fail "the saved width is not the window's ($WIDTH)"
grep -q "^Settings/ShowStartScreen=0$" "$settings" || fail "the cleared check box was not kept"

# The next start comes back at that size; SIGTERM (the session ending) is a
# quit like Ctrl+Q.
saved_width="$WIDTH" saved_height="$HEIGHT"
start_program again
wait_for "the main window again" has_main_window "$again"
eval "$(xdotool getwindowgeometry --shell "$(main_window "$again")")"
[ "$WIDTH $HEIGHT" = "$saved_width $saved_height" ] || fail "restored at $WIDTH x $HEIGHT, saved $saved_width x $saved_height"
has_launch_wizard() { has_window '^Launch Tessary$'; }
wait_for "the launch wizard instead of the start screen" has_launch_wizard
has_start_screen && fail "the start screen came back"
kill -TERM "$again"
end_of "$again"
[ "$status" = 0 ] || fail "the program ended with $status after SIGTERM"
echo "window and start screen shown, menus open, Ctrl+Q and SIGTERM end with 0, placement saved and restored"
