# Shared by the tests that drive the real program as a user does: sourced by a
# test script after it has set `program` to the binary under test, e.g.
#
#   program="$(realpath "$1")"
#   source "$(dirname "$0")/../support/desktop/real_input.sh"
#
# The first time through it starts the script again on a private virtual X
# display; then it starts a small window manager (openbox, as on a desktop:
# windows are framed, raised and given the keyboard when they come up or are
# clicked) and brings in the session functions of xsession.sh (private home,
# start_program, wait_for, find_windows, window_named, fail ...). On top of
# them it gives real mouse and keys through xdotool and pixel checks of
# screenshots. Nothing here waits for a fixed time: every wait is for a
# condition, with a deadline.

real_input_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
real_input_program_dir="$real_input_dir/../../app/program"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then
  TESSARY_ON_XVFB=1 exec "$real_input_program_dir/on-xvfb.sh" "$0" "$@"
fi
source "$real_input_program_dir/xsession.sh"

# --- the window manager ------------------------------------------------------

# openbox's own settings, kept in the private home: no desktop menu, new
# windows take the keyboard, a click raises and focuses.
mkdir -p "$XDG_CONFIG_HOME/openbox"
cat > "$XDG_CONFIG_HOME/openbox/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
EOF
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; }
openbox --sm-disable --config-file "$XDG_CONFIG_HOME/openbox/rc.xml" >"$work/openbox.out" 2>"$work/openbox.err" &
started+=("$!")
wait_for "the window manager to manage the display" window_manager_running

# --- windows -------------------------------------------------------------------

# window_geometry <window>: sets X, Y (the window's inside on the screen),
# WIDTH and HEIGHT.
window_geometry() {
  local x y w h
  read -r x y w h <<<"$(xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /^  Width/ { w = $NF } /^  Height/ { h = $NF } END { print x, y, w, h }')"
  [ -n "$h" ] || fail "window $1 is not on screen"
  X=$x Y=$y WIDTH=$w HEIGHT=$h
}

# active_window: the window the window manager has made active (empty when none).
active_window() { xdotool getactivewindow 2>/dev/null || true; }
is_active() { [ "$(active_window)" = "$1" ]; }

# activate <window>: raises the window and waits until it is the active one
# with the keyboard.
activate() {
  [ -n "$1" ] || fail "no window to activate"
  activated() {
    is_active "$1" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" 2>/dev/null
    return 1
  }
  wait_for "window $1 to be active" activated "$1"
}

# --- mouse and keys --------------------------------------------------------------

# Clicks are given at a point of a window, in pixels from its inside's top
# left corner. The pointer is moved there first, and the move is waited for.
point_at() { xdotool mousemove --window "$1" --sync "$2" "$3"; }
click_at() { point_at "$1" "$2" "$3"; xdotool click "${4:-1}"; }
# The clicks of a double or triple click follow each other as a hand's do:
# well inside the double-click time, slow enough for each to be seen apart.
double_click_at() { point_at "$1" "$2" "$3"; xdotool click --repeat 2 --delay 80 1; }
triple_click_at() { point_at "$1" "$2" "$3"; xdotool click --repeat 3 --delay 80 1; }
# press_at / release_at: a press and a release apart, for drags and for
# pressing on one spot and letting go on another.
press_at() { point_at "$1" "$2" "$3"; xdotool mousedown "${4:-1}"; }
release_at() { point_at "$1" "$2" "$3"; xdotool mouseup "${4:-1}"; }
# keys <key...>: keys pressed and released in turn, to whichever window has
# the keyboard (as a keyboard does), e.g. keys ctrl+e Tab Return.
keys() { xdotool key --delay 30 "$@"; }
# type_text <text>: the text typed key by key.
type_text() { xdotool type --delay 30 -- "$1"; }

# --- screenshots and pixels --------------------------------------------------------

# screenshot <file>: the whole screen as it is shown.
screenshot() { import -window root "$1" 2>/dev/null; }

# pixel <file> <x> <y>: the pixel's colour as "r g b", each 0..255.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    awk -F'[()]' 'NR == 2 { split($2, c, ","); printf "%d %d %d\n", c[1], c[2], c[3] }'
}

# colour_near "<r g b>" "<r g b>" [tolerance]: each channel of the two
# colours within the tolerance (default 40) of the other's.
colour_near() {
  local a=($1) b=($2) tolerance="${3:-40}" i
  [ "${#a[@]}" -eq 3 ] && [ "${#b[@]}" -eq 3 ] || return 1
  for i in 0 1 2; do
    [ "$(( a[i] > b[i] ? a[i] - b[i] : b[i] - a[i] ))" -le "$tolerance" ] || return 1
  done
}

# count_pixels <file> <WxH+X+Y> <condition>: how many pixels of the area meet
# the condition, an ImageMagick -fx expression of r, g, b (0..1) such as
# 'r > 0.8 && g > 0.8 && b > 0.8'.
count_pixels() {
  convert "$1" -crop "$2" +repage -fx "($3) ? 1 : 0" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# lightness <file> <WxH+X+Y>: the mean lightness of the area, 0..255.
lightness() {
  convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:round(mean*255)]' info: 2>/dev/null
}

# text_rows <file> <WxH+X+Y>: the middle y (in the area) of each band of rows
# holding dark text on a light background, one a line, from the top.
text_rows() {
  local height="${2#*x}"
  height="${height%%+*}"
  convert "$1" -crop "$2" +repage -colorspace gray -threshold 45% -negate -scale "1x$height!" txt:- 2>/dev/null |
    awk -F'[(),:]' 'NR > 1 { y = $2 + 0; dark = ($4 + 0 > 0)
         if (dark && !inside) start = y
         if (!dark && inside) print int((start + y - 1) / 2)
         inside = dark }'
}
