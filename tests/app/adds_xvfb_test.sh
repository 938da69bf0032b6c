#!/usr/bin/env bash
# The adds of the main window with the real program on a virtual X display,
# each checked on disk:
#  1. both "Ignore Files" boxes ticked in Settings, then Add Folder of a tree
#     holding hidden files, a hidden folder and a ".DB" file: unzip lists
#     none of them;
#  2. Tools > Split... onto a name that an older, longer set already has,
#     answered "Overwrite": exactly the new set is on disk and 7-Zip tests it;
#  3. a zip with the password "abc" handed to the window and converted to
#     7z: the password is asked once, before the conversion, never again
#     after it, and 7-Zip tests the new archive with it.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src" "$work/ftree/in" "$work/ftree/.hiddendir" "$work/locked"
head -c 3000000 /dev/urandom > "$work/src/noise.bin"
(cd "$work/src" && zip -q -0 "$work/plain.zip" noise.bin)
for name in visible.txt .hidden in/.deephidden in/kept.txt .hiddendir/inner.txt thumbs.DB; do
  printf '%s\n' "$name" > "$work/ftree/$name"
done
printf 'locked text\n' > "$work/locked/secret.txt"
(cd "$work/locked" && zip -q -P abc "$work/locked.zip" secret.txt)
# The older set of the name the split proposes: three parts and its last.
for name in plain-split.z01 plain-split.z02 plain-split.z03 plain-split.zip; do
  printf 'older set\n' > "$work/$name"
done

settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
mkdir -p "$XDG_CONFIG_HOME/tessary"
# No notices over the window, the folder chooser starting where the tree is.
printf '# Tessary settings 1\nSettings/LoadFromFolder=%s\nSettings/DontShowAddSuccess=1\nSettings/ShowStartScreen=0\n' \
  "$work" > "$settings"
setting() { sed -n "s|^$1=||p" "$settings" 2>/dev/null | head -1; }
entries() { unzip -Z1 "$1" 2>/dev/null | sort | tr '\n' ' '; }

cd "$work"
start_program first plain.zip
title_is() { has_window "^Tessary File Compression - $1\$"; }
wait_for "the window titled with plain.zip" title_is 'plain\.zip'
main="$(window_named '^Tessary File Compression - plain\.zip$')"
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y main_width=$WIDTH

# The menus: Tessary, File, Edit, Tools, Window, Help.
six_titles() { [ "$(menu_titles "$main" "$main_width" | wc -l)" -eq 6 ]; }
wait_for "six menus in the menu bar" six_titles
tools_x="$(menu_titles "$main" "$main_width" | sed -n 4p)"
program_windows() { { xdotool search --onlyvisible --class tessary 2>/dev/null || true; } | wc -l; }
menu_open() { [ "$(program_windows)" -ge 2 ]; }
# tools_item <Up|Down> <count>: opens the Tools menu and picks the item that
# many steps from its bottom (Up) or top (Down); disabled items and
# separators are passed over.
# The title is clicked again, at most once a second, while the menu stays
# closed: the menus are off while the window is still busy with the last
# command.
next_click=0
click_tools() {
  menu_open && return 0
  if [ "$SECONDS" -ge "$next_click" ]; then
    xdotool mousemove $((main_x + tools_x)) $((main_y + 10)) click 1
    next_click=$((SECONDS + 2))
  fi
  return 1
}
tools_item() {
  give_keyboard "$main"
  next_click=0
  wait_for "the Tools menu" click_tools
  local i
  for ((i = 0; i < $2; i++)); do xdotool key "$1"; done
  xdotool key Return
}

# tools_pick <Up|Down> <count> <title>: tools_item until a window of that
# title shows. A pick made while the window is still busy with the last
# command finds the item off and does nothing; it is made again then.
tools_pick() {
  local tries deadline
  for ((tries = 0; tries < 5; tries++)); do
    tools_item "$1" "$2"
    deadline=$((SECONDS + 8))
    while [ "$SECONDS" -lt "$deadline" ]; do
      has_window "$3" && return 0
      sleep 0.2
    done
    menu_open && xdotool key Escape
  done
  return 1
}

# key_until <key> <title>: gives the main window the keyboard and presses the
# key until a window of that title shows; without a window manager the
# keyboard can fall back to the root window just after a dialog closed.
key_until() {
  local tries deadline
  for ((tries = 0; tries < 5; tries++)); do
    give_keyboard "$main"
    xdotool key "$1"
    deadline=$((SECONDS + 8))
    while [ "$SECONDS" -lt "$deadline" ]; do
      has_window "$2" && return 0
      sleep 0.2
    done
  done
  return 1
}

# --- 1. Ignore Files, then Add Folder ------------------------------------------
tools_item Up 1  # Settings...
wait_for "the settings sheet" has_window '^Tessary Settings$'
sheet="$(window_named '^Tessary Settings$')"
eval "$(xdotool getwindowgeometry --shell "$sheet")"
# The two boxes of "Ignore Files" on the last row of the General page, 113
# pixels above the sheet's bottom edge.
for dx in 48 381; do
  xdotool mousemove $((X + dx)) $((Y + HEIGHT - 113)) click 1
done
give_keyboard "$sheet"
xdotool key Return
sheet_gone() { ! has_window '^Tessary Settings$'; }
wait_for "the settings sheet to close" sheet_gone
[ "$(setting Settings/HiddenFiles)" = 1 ] || fail "Hidden files was not ticked"
[ "$(setting Settings/HideExtensions)" = 1 ] || fail "Files with these extensions was not ticked"

key_until ctrl+f '^Add Folder$'
wait_for "the Add Folder chooser" has_window '^Add Folder$'
give_keyboard "$(window_named '^Add Folder$')"
xdotool type --delay 20 "$work/ftree"
xdotool key Return
tree_added() { [ "$(entries "$work/plain.zip" | sed 's|[^ ]*/ ||g')" = "ftree/in/kept.txt ftree/visible.txt noise.bin " ]; }
wait_for "the folder without hidden or .db files" tree_added

# --- 2. Split over an older, longer set ------------------------------------------
tools_pick Down 4 '^Split Zip Archive$'  # Quick Zip, Encrypt..., Email..., Split...
wait_for "the Split Zip dialog" has_window '^Split Zip Archive$'
give_keyboard "$(window_named '^Split Zip Archive$')"
xdotool key Return
# "File Exists": its default button is "Overwrite".
answer_box "the File Exists question" "$main" "$(window_named '^Split Zip Archive$')"
wait_for "the new set in the window" title_is 'plain-split\.zip'
# A split set opens with the notice that it cannot be edited.
answer_box "the split-zip notice" "$main"
set_files() { ls "$work" | grep '^plain-split' | tr '\n' ' '; }
[ "$(set_files)" = "plain-split.z01 plain-split.zip " ] || fail "the set on disk is $(set_files)"
7zz t -bso0 -bsp0 "$work/plain-split.zip" || fail "7-Zip finds the new set broken"

# --- 3. Convert a zip with a password to 7z ------------------------------------
run_program handoff locked.zip
[ "$status" = 0 ] || fail "handing locked.zip on ended with $status"
wait_for "the window titled with locked.zip" title_is 'locked\.zip'
tools_item Up 5  # Settings..., Tar, Wim, Tgz, 7z
# The password is asked once, before the conversion.
wait_for "the password of locked.zip" has_window '^Password Required$'
give_keyboard "$(window_named '^Password Required$')"
xdotool type --delay 20 abc
xdotool key Return
wait_for "the Convert dialog" has_window '^Convert to 7z file$'
give_keyboard "$(window_named '^Convert to 7z file$')"
xdotool key Return
wait_for "the window titled with locked.7z" title_is 'locked\.7z'
7zz t -bso0 -bsp0 -pabc "$work/locked.7z" || fail "7-Zip does not take locked.7z with its password"
# A second prompt would hold the keyboard; Ctrl+Q then ends the program
# only when none came.
give_keyboard "$main"
has_window '^Password Required$' && fail "the password was asked again after the conversion"
xdotool key ctrl+q
end_of "$first"
[ "$status" = 0 ] || fail "the program ended with $status after Ctrl+Q"
echo "Ignore Files, the split over an older set and the conversion with a password all hold on disk"
