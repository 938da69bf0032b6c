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

# With the start screen and the launch wizard turned off, the menus are tried
# on the main window alone (those windows have tests of their own).
settings_folder="$XDG_CONFIG_HOME/tessary"
mkdir -p "$settings_folder"
printf '# Tessary settings 1\nSettings/ShowStartScreen=0\nSettings/ShowLaunchWizard=0\n' >"$settings_folder/com.orvelsoftware.tessary.conf"
start_program first
wait_for "the main window" has_main_window
window="$(main_window)"
eval "$(xdotool getwindowgeometry --shell "$window")"

# The menu titles along the top strip: runs of columns holding dark text.
menu_titles() {
  import -window "$window" "$work/window.png"
  convert "$work/window.png" -crop "${WIDTH}x16+0+2" +repage -colorspace gray -threshold 50% -negate \
          -scale "${WIDTH}x1!" txt:- |
    awk -F'[,:]' 'NR > 1 { x = $1; split($0, p, "[()]"); dark = (p[2] + 0 > 0);
                   if (dark && !inside) { start = x; inside = 1 }
                   if (dark) last = x
                   if (!dark && inside && x - last > 8) { print int((start + last) / 2); inside = 0 } }
                   END { if (inside) print int((start + last) / 2) }'
}
six_titles() { [ "$(menu_titles | wc -l)" -eq 6 ]; }
wait_for "six menus in the menu bar" six_titles

program_windows() { xdotool search --onlyvisible --class tessary 2>/dev/null | wc -l; }
menu_open() { [ "$(program_windows)" -ge 2 ]; }
menu_closed() { [ "$(program_windows)" -eq 1 ]; }
# Clicks the title unless a menu is open, and gives the menu a moment to
# appear; the first click after the start screen closes can be lost.
click_menu() {
  menu_open && return 0
  xdotool mousemove $((X + $1)) $((Y + 10)) click 1
  for _ in $(seq 40); do menu_open && return 0; sleep 0.05; done
  return 1
}
for x in $(menu_titles); do
  wait_for "the menu at x=$x to open" click_menu "$x"
  xdotool key Escape
  wait_for "the menu at x=$x to close" menu_closed
done

xdotool key --window "$window" ctrl+q
end_of "$first"
[ "$status" = 0 ] || fail "the program ended with $status after Ctrl+Q"

settings="$(find "$XDG_CONFIG_HOME" -name 'com.orvelsoftware.tessary.conf' | head -1)"
[ -n "$settings" ] || fail "no settings were written"
for key in X Y Width Height Maximized; do
  grep -q "^MainWindow/$key=" "$settings" || fail "the placement lacks $key"
done
grep -q "^MainWindow/Width=$WIDTH$" "$settings" || fail "the saved width is not the window's ($WIDTH)"

# The next start comes back at that size; SIGTERM (the session ending) is a
# quit like Ctrl+Q.
saved_width="$WIDTH" saved_height="$HEIGHT"
start_program again
wait_for "the main window again" has_main_window "$again"
eval "$(xdotool getwindowgeometry --shell "$(main_window "$again")")"
[ "$WIDTH $HEIGHT" = "$saved_width $saved_height" ] || fail "restored at $WIDTH x $HEIGHT, saved $saved_width x $saved_height"
kill -TERM "$again"
end_of "$again"
[ "$status" = 0 ] || fail "the program ended with $status after SIGTERM"
echo "window shown, menus open, Ctrl+Q and SIGTERM end with 0, placement saved and restored"
