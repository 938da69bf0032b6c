#!/usr/bin/env bash
# Changing an archive on a virtual X display: "tessary some.zip", Add Files
# by its shortcut with the file's path typed into the panel, then the new row
# picked with a click and Delete (Remove). unzip -l shows the file added and
# then the original entries only.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src" "$work/add"
printf 'bee\n' > "$work/src/b.txt"
printf 'sea\n' > "$work/src/c.txt"
printf 'added\n' > "$work/add/aaa.txt"
(cd "$work/src" && zip -q "$work/some.zip" b.txt c.txt)

# No add-success notice and no question before the removal: the test looks
# at the archive, not at the notices.
mkdir -p "$XDG_CONFIG_HOME/tessary"
printf '# Tessary settings 1\nSettings/LoadFromFolder=%s\nSettings/DontShowAddSuccess=1\nSettings/ConfirmRemove=0\n' \
  "$work/add" > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"

entries() { unzip -Z1 "$work/some.zip" 2>/dev/null | sort | tr '\n' ' '; }

cd "$work"
start_program first some.zip
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - some\.zip$'
main="$(window_named '^Tessary File Compression - some\.zip$')"
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y main_width=$WIDTH main_height=$HEIGHT

# Ctrl+T is Add Files.
give_keyboard "$main"
xdotool key ctrl+t
wait_for "the Add Files panel" has_window '^Add Files to Archive$'
panel="$(window_named '^Add Files to Archive$')"
# The panel's file name field has the focus.
give_keyboard "$panel"
xdotool type --delay 20 "$work/add/aaa.txt"
xdotool key Return
added() { [ "$(entries)" = "aaa.txt b.txt c.txt " ]; }
wait_for "aaa.txt in the archive" added

# The rows of the list, found in a screenshot: bands of dark text right of
# the folder tree; the first is the header, the next the first row, aaa.txt.
# The look starts below the folder field, whose place over the list is
# fixed (menu bar, tool bar and field: 140 pixels) whatever the height.
first_row_y() {
  import -window "$main" "$work/shot.png" 2>/dev/null || return 1
  read -r width height <<< "$(identify -format '%w %h' "$work/shot.png")"
  local top=140
  convert "$work/shot.png" -crop "$((width * 3 / 4 - 20))x$((height * 7 / 15))+$((width / 4 + 10))+$top" \
          +repage -colorspace gray -threshold 35% -negate -scale "1x$((height * 7 / 15))!" txt:- |
    awk -F'[(),:]' -v top="$top" 'NR > 1 { y = $2 + 0; dark = ($4 + 0 > 0)
         if (dark && !inside) { bands++; start = y } if (!dark && inside && bands == 2) { print top + int((start + y) / 2); exit }
         inside = dark }'
}
three_rows() { row="$(first_row_y)" && [ -n "$row" ]; }
wait_for "the list to show the added row" three_rows
# The highlight of a picked row: saturated blue across the row's band.
row_highlight() {
  import -window "$main" "$work/shot.png" 2>/dev/null || { echo 0; return; }
  read -r width height <<< "$(identify -format '%w %h' "$work/shot.png")"
  convert "$work/shot.png" -crop "$((width / 2))x6+$((width / 4 + 10))+$((row - 3))" +repage \
          -fx '(b > 0.5 && b - r > 0.25) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
picked() { [ "$(row_highlight)" -ge $((main_width / 4)) ]; }
# The row is clicked again, at most every two seconds, while it shows no
# highlight: the list read again after the add may still be on its way and
# takes the first pick with it.
next_pick=0
pick_first_row() {
  picked && return 0
  if [ "$SECONDS" -ge "$next_pick" ]; then
    row="$(first_row_y)" || true
    [ -n "$row" ] && xdotool mousemove $((main_x + main_width / 4 + 60)) $((main_y + row)) click 1
    next_pick=$((SECONDS + 2))
  fi
  return 1
}
wait_for "the first row to be picked" pick_first_row
# Delete is Remove: it works only once the picked row has enabled it. The
# panel that closed took the keyboard with it.
press_delete() { give_keyboard "$main"; xdotool key Delete; }
press_delete
# A reading of the list that comes after the pick takes the pick with it, and
# Delete then finds no row chosen and does nothing. So when aaa.txt is still
# in the archive, its row has shown no highlight and no other window of the
# program has been up for three seconds on end (a removal under way keeps
# the pick, or shows its progress, and ends well within that on this small
# archive), the row is picked again and Delete pressed again.
removed() { [ "$(entries)" = "b.txt c.txt " ]; }
idle_since=""
repick=0
remove_first_row() {
  removed && return 0
  if [ "$repick" = 1 ]; then
    if pick_first_row; then repick=0; idle_since=""; press_delete; fi
  elif ! picked && added && [ "$(program_windows)" -eq 1 ]; then
    [ -n "$idle_since" ] || idle_since=$SECONDS
    [ $((SECONDS - idle_since)) -lt 3 ] || repick=1
  else
    idle_since=""
  fi
  return 1
}
wait_for "aaa.txt to be removed (entries: $(entries))" remove_first_row
[ "$(unzip -p "$work/some.zip" b.txt)" = "bee" ] || fail "b.txt changed"
echo "added aaa.txt through the panel and removed it again: $(entries)"
