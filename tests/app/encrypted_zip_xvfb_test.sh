#!/usr/bin/env bash
# An encrypted zip and a zip of folders with the real program on a virtual X
# display, driven by real mouse and keys, each result checked on disk:
#  1. "tessary locked.zip" (zip -P): the Extract hint is on screen (its
#     pixels, its corners showing the window below) after the window has
#     settled and after the next key;
#  2. Ctrl+E, the Extract Options dialog answered with Return, the password
#     typed wrong once ("Incorrect Password" answered), then right: the file
#     on disk equals the source;
#  3. Open from the row's context menu: the file handed to the desktop is the
#     source's; Ctrl+C copies the row, and Ctrl+V in a second archive adds it;
#  4. the Encryption Manager (Tools > Encrypt...) with a wrong current
#     password: "The password is not valid for this archive." is on screen
#     after the testing window went;
#  5. a zip made by zip -r: its folder row copied with Ctrl+C and pasted into
#     the second archive: unzip lists the folder's files there.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src/docs/sub" "$work/one" "$work/two"
printf 'hello\n' > "$work/src/docs/a.txt"
printf 'bee\n' > "$work/src/docs/sub/b.txt"
head -c 5000 /dev/urandom > "$work/one/top.bin"
printf 'zeta\n' > "$work/two/zeta.txt"
# One row each at the root: the first row of the list is the one acted on.
(cd "$work/one" && zip -q -P secret "$work/locked.zip" top.bin)
(cd "$work/src" && zip -qr "$work/folders.zip" docs)
(cd "$work/two" && zip -q "$work/second.zip" zeta.txt)
grep -qx 'docs/' <<<"$(unzip -Z1 "$work/folders.zip")" || fail "zip -r stored no folder entry"

mkdir -p "$XDG_CONFIG_HOME/tessary"
printf '# Tessary settings 1\nSettings/ShowExtractFolder=0\nSettings/DontShowAddSuccess=1\nSettings/ShowStartScreen=0\n' \
  > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
record_xdg_open

# --- Windows and pixels ------------------------------------------------------------
# tooltip_at <window>: the program's bubble on screen (a tooltip-type window)
# that touches the window's rectangle, or nothing.
tooltip_at() {
  local window near
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
  for window in $(find_windows --onlyvisible --class tessary); do
    grep -q _NET_WM_WINDOW_TYPE_TOOLTIP <<<"$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null)" || continue
    eval "$(xdotool getwindowgeometry --shell "$window")"
    near=$(( X <= right && X + WIDTH >= left && Y <= bottom && Y + HEIGHT >= top ))
    [ "$near" = 1 ] && { echo "$window"; return 0; }
  done
  return 0
}
# bubble_painted <window>: a bubble at the window is on screen, and the
# screen shows its light fill over most of its area (pixels of a screenshot
# of the whole display: a window over the bubble would show instead).
bubble_painted() {
  local window fill
  window="$(tooltip_at "$1")"
  [ -n "$window" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -gt 20 ] && [ "$HEIGHT" -gt 10 ] || return 1
  # With a pixel of what lies around it where the screen has one.
  local left=$((X > 0 ? 1 : 0)) top=$((Y > 0 ? 1 : 0))
  import -window root -crop "$((WIDTH + left + 1))x$((HEIGHT + top + 1))+$((X - left))+$((Y - top))" +repage \
         "$work/around.png" 2>/dev/null || return 1
  convert "$work/around.png" -crop "${WIDTH}x${HEIGHT}+${left}+${top}" +repage "$work/bubble.png" || return 1
  fill="$(convert "$work/bubble.png" -fill black +opaque 'rgb(235,235,235)' -fill white -opaque 'rgb(235,235,235)' \
          -format '%[fx:int(mean*w*h+0.5)]' info:)"
  [ "$fill" -gt $((WIDTH * HEIGHT / 3)) ] || return 1
  bubble_at="$X $Y $WIDTH $HEIGHT $left $top"
}
# pixel_at <image> <x> <y>: the pixel's red, green and blue, 0-255.
pixel_at() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}
main_bubble() { bubble_painted "$(main)"; }
# corners_show_below <window> <what>: the rounded corners of the bubble last
# seen by bubble_painted are clean where they lie over the window: each
# outermost corner pixel of the bubble's rectangle shows the window below
# (the colour of one of the window's pixels just beside the bubble), and no
# pixel of the body's four corners (4 by 4, where its rounded edge turns) is
# near black. No compositing manager runs here: a see-through or half-painted
# corner pixel would be black or near black.
corners_show_below() {
  local what="$2" bx by bw bh left top corner cx cy dx dy nx ny colour beside near over=0 dark
  read -r bx by bw bh left top <<<"$bubble_at"
  eval "$(xdotool getwindowgeometry --shell "$1")"
  inside() { [ "$1" -ge "$X" ] && [ "$1" -lt $((X + WIDTH)) ] && [ "$2" -ge "$Y" ] && [ "$2" -lt $((Y + HEIGHT)) ]; }
  for corner in "0 0 -1 -1" "$((bw - 1)) 0 1 -1" "0 $((bh - 1)) -1 1" "$((bw - 1)) $((bh - 1)) 1 1"; do
    read -r cx cy dx dy <<<"$corner"
    inside $((bx + cx)) $((by + cy)) || continue
    colour="$(pixel_at "$work/around.png" $((cx + left)) $((cy + top)))"
    # The window's pixels beside the corner, outside the bubble: across,
    # above or below, and diagonally.
    near=
    for beside in "$dx 0" "0 $dy" "$dx $dy"; do
      read -r nx ny <<<"$beside"
      nx=$((cx + nx)) ny=$((cy + ny))
      [ $((nx + left)) -ge 0 ] && [ $((ny + top)) -ge 0 ] && [ "$nx" -le "$bw" ] && [ "$ny" -le "$bh" ] || continue
      inside $((bx + nx)) $((by + ny)) || continue
      beside="$(pixel_at "$work/around.png" $((nx + left)) $((ny + top)))"
      near="$near ($beside)"
      # shellcheck disable=SC2086 # two colours, three numbers each
      set -- $colour $beside
      [ $(( ($1 - $4) ** 2 < 100 && ($2 - $5) ** 2 < 100 && ($3 - $6) ** 2 < 100 )) = 1 ] && { near=same; break; }
    done
    [ -n "$near" ] || continue
    over=$((over + 1))
    [ "$near" = same ] || fail "$what: its corner at $cx,$cy shows ($colour), not the window below:$near"
  done
  [ "$over" -gt 0 ] || fail "$what: no corner over its window to look at"
  # The body: the rows and columns its grey edge runs along (the arrow's band
  # lies beyond it on one side). Its corners' pixels over the window, none
  # near black.
  dark="$(convert "$work/bubble.png" -depth 8 txt:- | awk -F'[,: ()]+' -v bx="$bx" -v by="$by" \
      -v wx="$X" -v wy="$Y" -v ww="$WIDTH" -v wh="$HEIGHT" -v w="$bw" -v h="$bh" '
    NR > 1 { v = $3 + 0; if ($4 + 0 > v) v = $4 + 0; if ($5 + 0 > v) v = $5 + 0; grey[$1 "," $2] = v }
    function edge(x, y) { return grey[x "," y] >= 100 && grey[x "," y] <= 150 }
    END {
      q1 = int(w / 4); q3 = int(3 * w / 4); t = -1; b = -1
      for (y = 0; y < h; y++) if (edge(q1, y) && edge(q3, y)) { if (t < 0) t = y; b = y }
      r1 = int(t + (b - t) / 4); r3 = int(t + 3 * (b - t) / 4); l = -1; r = -1
      for (x = 0; x < w; x++) if (edge(x, r1) && edge(x, r3)) { if (l < 0) l = x; r = x }
      if (t < 0 || l < 0) { print "no edge found"; exit }
      split(l " " t " " r - 3 " " t " " l " " b - 3 " " r - 3 " " b - 3, c, " ")
      for (k = 1; k <= 8; k += 2)
        for (x = c[k]; x < c[k] + 4; x++) for (y = c[k + 1]; y < c[k + 1] + 4; y++) {
          if (bx + x < wx || bx + x >= wx + ww || by + y < wy || by + y >= wy + wh) continue
          if (grey[x "," y] < 64) printf "%d,%d ", x, y
        }
    }')"
  [ -z "$dark" ] || fail "$what: near-black pixels at the corners of its body: $dark"
  [ -n "${TESSARY_KEEP_SCREENSHOTS:-}" ] && cp "$work/bubble.png" "$TESSARY_KEEP_SCREENSHOTS/${what// /-}.png"
  return 0
}
# still_there <what> <check> <since>: after the next key the bubble is still
# on screen. A bubble keeps for 10 seconds: one that may have been shown 8
# seconds ago or more (since the event that brought it, on a slow machine)
# may have reached its time, and proves nothing either way.
still_there() {
  xdotool key shift
  "$2" && return 0
  [ $((SECONDS - $3)) -ge 8 ] && { echo "$1: not checked again, the machine was too slow"; return 0; }
  fail "$1 went at the next key"
}
no_bubble() { [ -z "$(tooltip_at "$(main)")" ]; }
# box_over <window>: a message box (transient) with the keyboard
# over the window.
message_box_over() {
  local box
  box="$(xdotool getwindowfocus 2>/dev/null)" || return 1
  [ "$box" != "$1" ] && is_box "$box" &&
    grep -q " $(printf '0x%x' "$1")\$" <<<"$(xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null)"
}
main() { main_window "$first"; }
first_row() {
  eval "$(xdotool getwindowgeometry --shell "$(main)")"
  row_x=$((X + WIDTH / 2)) row_y=$((Y + HEIGHT * 3 / 10))
}
type_password() {
  local dialog
  wait_for "the password prompt" has_window '^Password Required$'
  dialog="$(window_named '^Password Required$')"
  give_keyboard "$dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_for "the password prompt to close" window_gone "$dialog"
}
entries() { unzip -Z1 "$1" 2>/dev/null | sort | tr '\n' ' '; }
# paste_into_list: a click on the list's empty part below the rows puts the
# keyboard there, as a user pastes into the list; then Ctrl+V.
# The list's first row copied (Ctrl+C) and pasted (Ctrl+V) into second.zip.
copy_first_row_into_second() {
  first_row
  xdotool mousemove "$row_x" "$row_y" click 1
  give_keyboard "$(main)"
  xdotool key ctrl+c
  run_program hand second.zip
  wait_for "the window to show second.zip" has_window '^Tessary File Compression - second\.zip$'
  paste_into_list
}

paste_into_list() {
  eval "$(xdotool getwindowgeometry --shell "$(main)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 6 / 10)) click 1
  give_keyboard "$(main)"
  xdotool key ctrl+v
}

cd "$work"
start_program first locked.zip
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - locked\.zip$'
opened_at=$SECONDS

# 1. The Extract hint, still there after the next event. The window moved as
# a window manager moves it: the hint goes with it and stays beside its
# control.
wait_for "the Extract hint on screen" main_bubble
shown_at=$SECONDS
corners_show_below "$(main)" "the Extract hint"
hint=
for window in $(find_windows --onlyvisible --class tessary); do
  grep -q _NET_WM_WINDOW_TYPE_TOOLTIP <<<"$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null)" && hint=$window
done
[ -n "$hint" ] || fail "no Extract hint to move with the window"
hint_shown() { xwininfo -id "$hint" 2>/dev/null | grep -q IsViewable; }
# hint_offset: where the hint is from the main window's top left corner.
hint_offset() {
  local wx wy
  eval "$(xdotool getwindowgeometry --shell "$(main)")"
  wx=$X wy=$Y
  eval "$(xdotool getwindowgeometry --shell "$hint")"
  echo "$((X - wx)) $((Y - wy))"
}
offset="$(hint_offset)"
eval "$(xdotool getwindowgeometry --shell "$(main)")"
before="$X $Y"
xdotool windowmove "$(main)" $((X + 120)) $((Y + 70))
window_moved() { eval "$(xdotool getwindowgeometry --shell "$(main)")"; [ "$X $Y" != "$before" ]; }
wait_for "the window to move" window_moved
moved_at=$SECONDS
xdotool key shift
# Cheap looks only while the hint's time runs: its place, or its going.
beside_or_gone() { ! hint_shown || [ "$(hint_offset)" = "$offset" ]; }
wait_for "the hint beside its control in the moved window (or its time up)" beside_or_gone
if hint_shown; then
  still_there "the moved Extract hint" main_bubble "$opened_at"
  echo "the Extract hint is on screen and moved with its window"
elif [ $((moved_at - shown_at)) -ge 4 ]; then
  # Shown for 10 seconds: moved this late, it may have reached its time.
  echo "the moved hint: not checked, the machine was too slow"
else
  fail "the Extract hint stayed where the window had been ($offset from it before the move) until it went"
fi

# 2. Extract All, the password wrong once, then right.
first_row
xdotool mousemove "$row_x" "$row_y" click 1
wait_for "the hint to go at the click" no_bubble
give_keyboard "$(main)"
xdotool key ctrl+e
wait_for "the Extract Options dialog" has_window '^Extract Options - locked$'
options="$(window_named '^Extract Options - locked$')"
give_keyboard "$options"
xdotool key Return
type_password wrong
box_over_main() { message_box_over "$(main)"; }
wait_for "the Incorrect Password box" box_over_main
xdotool key Return
type_password secret
extracted() { cmp -s "$work/one/top.bin" "$work/locked/top.bin"; }
wait_for "the file extracted with the password" extracted
answer_box "the extraction's report" "$(main)"
echo "extracted locked.zip with the password typed"

# 3. Open from the context menu, then copy the row and paste it into the
# second archive.
first_row
xdotool mousemove "$row_x" "$row_y" click 3
menu_up() { [ "$(find_windows --onlyvisible --pid "$first" | wc -l)" -gt 1 ]; }
wait_for "the list's context menu" menu_up
xdotool key Down Return
opened() { grep -q 'top\.bin' "$work/xdg-open.log" && cmp -s "$work/one/top.bin" "$(grep 'top\.bin' "$work/xdg-open.log" | tail -1)"; }
wait_for "the row opened with the desktop's program" opened
has_window '^Password Required$' && fail "the password was asked again"
copy_first_row_into_second
pasted_file() { [ "$(entries "$work/second.zip")" = "top.bin zeta.txt " ]; }
wait_for "the copied file in second.zip" pasted_file
unzip -tq "$work/second.zip" >/dev/null || fail "second.zip does not test"
echo "opened and copied from locked.zip"

# 4. The Encryption Manager with a wrong current password: its bubble.
run_program hand locked.zip
wait_for "the window to show locked.zip" has_window '^Tessary File Compression - locked\.zip$'
give_keyboard "$(main)"
tools_x=
tools_title() {
  local titles
  eval "$(xdotool getwindowgeometry --shell "$(main)")"
  titles="$(menu_titles "$(main)" "$WIDTH" | tr '\n' ' ')"
  [ "$(wc -w <<<"$titles")" -eq 6 ] || return 1
  tools_x="$(cut -d' ' -f4 <<<"$titles")"
}
wait_for "the six titles of the menu bar" tools_title
eval "$(xdotool getwindowgeometry --shell "$(main)")"
xdotool mousemove $((X + tools_x)) $((Y + 10)) click 1
wait_for "the Tools menu" menu_up
# Quick Zip, then Encrypt...
xdotool key Down Down Return
wait_for "the Encryption Manager" has_window '^Encryption Manager$'
manager="$(window_named '^Encryption Manager$')"
give_keyboard "$manager"
xdotool type --delay 20 "not it"
xdotool key Return
refused_at=$SECONDS
manager_bubble() { bubble_painted "$manager"; }
wait_for "the wrong-password bubble on screen" manager_bubble
corners_show_below "$manager" "the wrong-password bubble"
still_there "the wrong-password bubble" manager_bubble "$refused_at"
xdotool key Escape
wait_for "the Encryption Manager to close" window_gone "$manager"
unzip -tq -P secret "$work/locked.zip" >/dev/null || fail "locked.zip changed"
echo "the wrong-password bubble is on screen"

# 5. A folder row of a zip -r archive copied and pasted into second.zip.
run_program hand folders.zip
wait_for "the window to show folders.zip" has_window '^Tessary File Compression - folders\.zip$'
copy_first_row_into_second
pasted_folder() { grep -qx 'docs/sub/b.txt' <<<"$(unzip -Z1 "$work/second.zip" 2>/dev/null)"; }
wait_for "the copied folder in second.zip" pasted_folder
grep -qx 'docs/a.txt' <<<"$(unzip -Z1 "$work/second.zip")" || fail "docs/a.txt is not in second.zip: $(entries "$work/second.zip")"
unzip -tq "$work/second.zip" >/dev/null || fail "second.zip does not test"
echo "copied the folder row of folders.zip into second.zip: $(entries "$work/second.zip")"
