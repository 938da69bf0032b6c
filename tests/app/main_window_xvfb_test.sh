#!/usr/bin/env bash
# The program on a virtual X display: "tessary some.zip", started in the
# archive's folder, shows the main window titled with the archive's name, and
# a screenshot of it has the file list's rows drawn: in the list's area, at
# least four separate bands of dark text (the column header and three rows),
# the rows' pictures (the names' column is in view, its folder picture blue),
# and the status strip along the bottom carries the archive's details. The
# program's icon comes onto the window once its first frame is painted.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src/docs"
printf 'hello\n' > "$work/src/docs/a.txt"
head -c 5000 /dev/zero | tr '\0' 't' > "$work/src/top.txt"
head -c 3000 /dev/zero | tr '\0' 'z' > "$work/src/zeta.bin"
(cd "$work/src" && zip -qr "$work/some.zip" docs top.txt zeta.bin)

cd "$work"
start_program first some.zip
archive_window() { window_named '^Tessary File Compression - some\.zip$'; }
# The window's id is taken in the same look that finds it.
found_archive_window() { window="$(archive_window)"; [ -n "$window" ]; }
wait_for "the window titled with the archive's name" found_archive_window

# Bands of rows with dark pixels in the list's area: right of the folder tree
# (the left quarter), between the top fifth and two thirds of the height.
row_bands() {
  import -window "$window" "$work/shot.png" 2>/dev/null || { echo 0; return; }
  read -r width height <<< "$(identify -format '%w %h' "$work/shot.png")"
  convert "$work/shot.png" -crop "$((width * 3 / 4 - 20))x$((height * 7 / 15))+$((width / 4 + 10))+$((height / 5))" \
          +repage -colorspace gray -threshold 35% -negate -scale "1x$((height * 7 / 15))!" txt:- |
    awk -F'[()]' 'NR > 1 { dark = ($2 + 0 > 0); if (dark && !inside) bands++; inside = dark } END { print bands + 0 }'
}
rows_drawn() { [ "$(row_bands)" -ge 4 ]; }
wait_for "the file list's rows to be drawn" rows_drawn
echo "main window $window shows the archive with $(row_bands) bands of text in its list"

# The names' column in view: the folder row's picture, a saturated blue,
# lies in the list's area.
blue_pixels() {
  read -r width height <<< "$(identify -format '%w %h' "$work/shot.png")"
  convert "$work/shot.png" -crop "$((width * 3 / 4 - 20))x$((height / 3))+$((width / 4 + 10))+$((height / 5))" \
          +repage -fx '(b > 0.6 && r < 0.5 && b - r > 0.3) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
folder_picture_drawn() { import -window "$window" "$work/shot.png" 2>/dev/null && [ "$(blue_pixels)" -ge 20 ]; }
wait_for "the folder row's picture in the list" folder_picture_drawn

# The status strip: the bottom 30 pixels hold dark text over most of the
# width (the version line and the archive's details).
strip_columns() {
  read -r width height <<< "$(identify -format '%w %h' "$work/shot.png")"
  convert "$work/shot.png" -crop "${width}x24+0+$((height - 27))" +repage -colorspace gray -threshold 35% -negate \
          -scale "${width}x1!" -threshold 1% -format '%[fx:round(mean*w)]' info:
}
strip_drawn() { import -window "$window" "$work/shot.png" 2>/dev/null && [ "$(strip_columns)" -ge 200 ]; }
wait_for "the status strip's texts" strip_drawn
echo "the list shows its names' pictures ($(blue_pixels) blue pixels); the status strip $(strip_columns) columns of text"

# The icon (set on the windows after the first frame) reaches the desktop:
# the window carries it in the sizes a window manager picks from.
has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (16 x 16)'; }
wait_for "the program's icon on the window" has_icon
echo "the window carries the program's icon"
