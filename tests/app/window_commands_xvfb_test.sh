#!/usr/bin/env bash
# The main window's commands as a user meets them on a virtual X display, with
# an xdg-open first on PATH that only writes down what it is asked to open:
# switching the tool bar's tabs opens nothing; Ctrl+, opens the settings
# sheet and no key is owned twice; each File > Launch item starts its program
# or says it is not installed; Ctrl+L opens another archive and the large
# Extract button extracts beside it; a handed-over text file leaves the window
# running with its archive, and handed-over .deb and .tbz2 files open in it;
# the archive folder's pop-up moves the archive.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src/docs" "$work/A" "$work/B" "$work/C"
record_xdg_open
# The one program of the Launch menu that is installed here.
cat > "$work/bin/Paperune" <<EOF
#!/bin/sh
echo Paperune >> "$work/launched.log"
EOF
chmod +x "$work/bin/Paperune"

printf 'hello\n' > "$work/src/docs/a.txt"
head -c 5000 /dev/zero | tr '\0' 't' > "$work/src/top.txt"
(cd "$work/src" && zip -qr "$work/A/t.zip" docs top.txt && zip -qr "$work/B/s.zip" docs top.txt)
cp "$work/A/t.zip" "$work/A.copy"
echo "not an archive" > "$work/notes.txt"
(cd "$work/src" && tar cjf "$work/t.tbz2" docs top.txt)
mkdir -p "$work/deb"
(cd "$work/deb" && printf '2.0\n' > debian-binary && tar czf control.tar.gz -C "$work/src" top.txt &&
  tar czf data.tar.gz -C "$work/src" docs && ar rc "$work/x.deb" debian-binary control.tar.gz data.tar.gz)

# No start screen and no report after an extraction: the test looks at the
# files, not at the notices.
mkdir -p "$XDG_CONFIG_HOME/tessary"
printf '# Tessary settings 1\nSettings/ShowStartScreen=0\nSettings/ShowExtractFolder=0\nSettings/LoadFromFolder=%s\n' \
  "$work/B" > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"

# A message box of the first program: a window of its own without the main
# window's title, not a menu.
message_box() {
  local window name state
  for window in $(find_windows --all --onlyvisible --pid "$first" --name ''); do
    name="$(xdotool getwindowname "$window" 2>/dev/null)" || continue
    [[ "$name" =~ ^(Tessary|Tessary\ File\ Compression\ -\ .*)$ ]] && ! is_box "$window" && continue
    # Menus are windows the window system does not manage.
    state="$(xwininfo -id "$window" 2>/dev/null || true)"
    [[ "$state" == *"Override Redirect State: yes"* ]] && continue
    echo "$window"
    return
  done
}
has_message_box() { [ -n "$(message_box)" ]; }

cd "$work"
start_program first A/t.zip
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - t\.zip$'
main="$(window_named '^Tessary File Compression - t\.zip$')"
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y main_width=$WIDTH main_height=$HEIGHT

# 1. The tab captions lie along the top of the tool bar, below the menu bar
# ("Home" left, "Tools" beside it): each click switches the tool bar's
# buttons and opens nothing.
TESSARY_TABS_Y=${TESSARY_TABS_Y:-33}
TESSARY_FOLDER_Y=${TESSARY_FOLDER_Y:-122}
tool_bar_shot() {
  import -window "$main" "$work/bar.png" 2>/dev/null || return 1
  convert "$work/bar.png" -crop "$((main_width / 2))x60+0+$((TESSARY_TABS_Y + 20))" +repage -format '%#' info:
}
# Clicks across both captions; the buttons below show another tab's at
# least once, whenever the window gets to paint.
before="$(tool_bar_shot)"
changed=0
for x in $(seq 12 16 300); do
  xdotool mousemove $((main_x + x)) $((main_y + TESSARY_TABS_Y)) click 1
  now="$(tool_bar_shot)"
  [ "$now" != "$before" ] && changed=$((changed + 1))
  before="$now"
done
[ "$changed" -ge 1 ] || fail "no click on the tab strip switched the tool bar's tab"
[ ! -s "$work/xdg-open.log" ] || fail "a tab switch opened: $(cat "$work/xdg-open.log")"
echo "tabs switched $changed times, nothing opened"

# 2. Ctrl+, opens the settings sheet; Escape closes it.
give_keyboard "$main"
xdotool key ctrl+comma
wait_for "the settings sheet" has_window '^Tessary Settings$'
give_keyboard "$(window_named '^Tessary Settings$')"
xdotool key Escape
settings_gone() { ! has_window '^Tessary Settings$'; }
wait_for "the settings sheet to close" settings_gone
grep -q "Ambiguous shortcut" "$work/first.err" && fail "a shortcut is owned twice: $(grep Ambiguous "$work/first.err")"

# 3. File > Launch: the submenu is the File menu's last item; each of its
# five items starts its program (Paperune, found on PATH) or answers the
# two boxes of a program that is missing (no install source, not installed).
# The File menu's title is the second of the menu bar's.
file_x=
file_title() {
  local titles
  titles="$(menu_titles "$main" "$main_width" | tr '\n' ' ')"
  [ "$(wc -w <<<"$titles")" -eq 6 ] || return 1
  file_x="$(cut -d' ' -f2 <<<"$titles")"
}
wait_for "the six titles of the menu bar" file_title
: > "$work/launched.log"
shown_count() { find_windows --onlyvisible --pid "$first" | wc -l; }
alone_count="$(shown_count)"
main_alone() { [ "$(shown_count)" -eq "$alone_count" ] && [ -z "$(message_box)" ]; }
file_menu_up() { [ "$(shown_count)" -gt "$alone_count" ]; }
paperune_started() { grep -qx Paperune "$work/launched.log"; }
# A box over a task's progress window: it has the keyboard once it is up.
launch_box() {
  local focus
  focus="$(xdotool getwindowfocus 2>/dev/null)" || return 0
  is_box "$focus" && echo "$focus"
  return 0
}
has_launch_box() { [ -n "$(launch_box)" ]; }
this_box_gone() { [ "$(launch_box)" != "$box" ]; }
for item in 1 2 3 4 5; do
  wait_for "the window alone before Launch item $item" main_alone
  give_keyboard_to_main "$first"
  xdotool mousemove $((main_x + file_x)) $((main_y + 10)) click 1
  wait_for "the File menu" file_menu_up
  # Up: the last item (the Launch submenu); Right opens it on its first item.
  xdotool key Up Right
  for ((i = 1; i < item; i++)); do xdotool key Down; done
  xdotool key Return
  if [ "$item" = 2 ]; then
    wait_for "Paperune to start" paperune_started
  else
    for box_number in 1 2; do
      wait_for "box $box_number of Launch item $item" has_launch_box
      box="$(launch_box)"
      xdotool key Return
      wait_for "box $box_number of Launch item $item to close" this_box_gone
    done
  fi
done
wait_for "the window alone after the Launch items" main_alone
[ "$(grep -c . "$work/launched.log")" = 1 ] || fail "the Launch items started: $(cat "$work/launched.log")"
echo "Launch: Paperune started, the other four said they are missing"

# 4. Ctrl+L opens s.zip from B; the large Extract button extracts beside it.
give_keyboard "$main"
xdotool key ctrl+l
wait_for "the open panel" has_window '^Select Archive$'
give_keyboard "$(window_named '^Select Archive$')"
xdotool type --delay 20 "$work/B/s.zip"
xdotool key Return
wait_for "the window to show s.zip" has_window '^Tessary File Compression - s\.zip$'
main="$(window_named '^Tessary File Compression - s\.zip$')"
# The large Extract button: the right end of the extract area, above the
# status strip.
# A click that comes while the window is still settling on the new archive
# can go unseen: it is made again until the extraction has begun.
extraction_begun() { [ -e "$work/B/s" ]; }
for attempt in 1 2 3 4 5 6; do
  xdotool mousemove $((main_x + main_width - 60)) $((main_y + main_height - 75)) click 1
  deadline=$((SECONDS + 10))
  until extraction_begun || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
  extraction_begun && break
done
extracted() { [ -f "$work/B/s/docs/a.txt" ] && diff -r "$work/src" "$work/B/s" >/dev/null; }
wait_for "the files extracted beside s.zip" extracted
cmp -s "$work/A/t.zip" "$work/A.copy" && [ "$(ls "$work/A")" = "t.zip" ] || fail "A was touched"

# 5. A second start with a text file: its box, then the window goes on;
# a .deb and a .tbz2 handed over open in the window.
run_program second "$work/notes.txt"
wait_for "the Not Supported box" has_message_box
give_keyboard "$(message_box)"
xdotool key Return
box_gone() { ! has_message_box; }
wait_for "the box to close" box_gone
running "$first" || fail "the window ended after a handed-over text file"
has_window '^Tessary File Compression - s\.zip$' || fail "the window no longer shows s.zip"
run_program deb "$work/x.deb"
wait_for "the window to show x.deb" has_window '^Tessary File Compression - x\.deb$'
run_program third "$work/t.tbz2"
wait_for "the window to show t.tbz2" has_window '^Tessary File Compression - t\.tbz2$'
run_program fourth "$work/B/s.zip"
wait_for "the window to show s.zip again" has_window '^Tessary File Compression - s\.zip$'
main="$(window_named '^Tessary File Compression - s\.zip$')"

# 6. A click on the archive's folder: its pop-up; the second item moves the
# archive into C through the save panel. The click waits for the open's
# progress window to go (a click under a modal window goes nowhere), and is
# given again if a slow machine lost it.
wait_for "the window alone after the hand-over" main_alone
menu_shown() { [ "$(shown_count)" -gt "$alone_count" ]; }
folder_popup() {
  give_keyboard_to_main "$first"
  xdotool mousemove $((main_x + 40)) $((main_y + TESSARY_FOLDER_Y)) click 1
  local until=$((SECONDS + 10))
  until menu_shown || [ "$SECONDS" -ge "$until" ]; do sleep 0.05; done
  menu_shown
}
wait_for "the archive folder's pop-up" folder_popup
xdotool key Down Down Return
wait_for "the Change Archive Location panel" has_window '^Change Archive Location$'
give_keyboard "$(window_named '^Change Archive Location$')"
xdotool key ctrl+a
xdotool type --delay 20 "$work/C/s.zip"
xdotool key Return
moved() { [ -f "$work/C/s.zip" ] && [ ! -e "$work/B/s.zip" ]; }
wait_for "s.zip moved into C" moved
unzip -tq "$work/C/s.zip" >/dev/null || fail "the moved archive does not test"
[ ! -s "$work/xdg-open.log" ] || fail "something was opened: $(cat "$work/xdg-open.log")"
echo "tabs, settings, Launch items, open and extract, hand-over and change of location as a user meets them"
