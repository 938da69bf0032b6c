#!/usr/bin/env bash
# The adds of the main window with the real program on a virtual X display,
# each checked on disk:
#  1. both "Ignore Files" boxes ticked in Settings, then Add Folder of a tree
#     holding hidden files, a hidden folder and a ".DB" file: unzip lists
#     none of them;
#  2. Add Files of a photo with Lumbrant not installed, its offer taken: the
#     install that cannot be made says so over "Run Lumbrant", then the
#     message that the files were added without conversion shows over the
#     window, and the photo is in the archive;
#  3. Tools > Split... onto a name that an older, longer set already has,
#     answered "Overwrite": exactly the new set is on disk and 7-Zip tests it;
#  4. a zip with the password "abc" handed to the window and converted to
#     7z: the password is asked once, before the conversion, never again
#     after it, and 7-Zip tests the new archive with it.
#
# The display has no window manager, and the program may be slow (the
# sanitizer build on two busy cores): every window acted on is waited for and
# found anew at each try, a key is pressed again only while the window it is
# meant for is still shown with nothing of the program over it, and no order
# of appearance is assumed that the program does not promise.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src" "$work/ftree/in" "$work/ftree/.hiddendir" "$work/locked" "$work/pics"
head -c 3000000 /dev/urandom > "$work/src/noise.bin"
(cd "$work/src" && zip -q -0 "$work/plain.zip" noise.bin)
for name in visible.txt .hidden in/.deephidden in/kept.txt .hiddendir/inner.txt thumbs.DB; do
  printf '%s\n' "$name" > "$work/ftree/$name"
done
convert -size 16x16 xc:orange "$work/pics/photo.jpg"
printf 'locked text\n' > "$work/locked/secret.txt"
(cd "$work/locked" && zip -q -P abc "$work/locked.zip" secret.txt)
# The older set of the name the split proposes: three parts and its last.
for name in plain-split.z01 plain-split.z02 plain-split.z03 plain-split.zip; do
  printf 'older set\n' > "$work/$name"
done
# Lumbrant is found through a desktop entry of that name or as a program on
# PATH; the private home has neither, and neither may the system.
lumbrant_entries() {
  local folder
  for folder in "$XDG_DATA_HOME" $(tr ':' ' ' <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"); do
    grep -lsx 'Name=Lumbrant' "$folder"/applications/*.desktop || true
  done
}
[ -z "$(lumbrant_entries)" ] || fail "Lumbrant is installed: $(lumbrant_entries)"
! command -v Lumbrant >/dev/null || fail "Lumbrant is installed: $(command -v Lumbrant)"

settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
mkdir -p "$XDG_CONFIG_HOME/tessary"
# No notices over the window, the folder chooser starting where the tree is.
printf '# Tessary settings 1\nSettings/LoadFromFolder=%s\nSettings/DontShowAddSuccess=1\nSettings/ShowStartScreen=0\nSettings/ExtractFilesBubbleCount=8\n' \
  "$work" > "$settings"
setting() { sed -n "s|^$1=||p" "$settings" 2>/dev/null | head -1; }
entries() { unzip -Z1 "$1" 2>/dev/null | sort | tr '\n' ' '; }

# --- The program's windows -------------------------------------------------------
# shown_windows: every window of the program on screen, one id a line.
shown_windows() { find_windows --onlyvisible --class tessary | sort -u; }
shown() { shown_windows | grep -qx "$1"; }
# kind_of <window>: its first window type (DIALOG, DROPDOWN_MENU, NORMAL).
kind_of() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | sed -n 's/.*= _NET_WM_WINDOW_TYPE_\([A-Z_]*\).*/\1/p'; }
# owner_of <window>: the window it is shown over, as a decimal id.
owner_of() {
  local hex
  hex="$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*# \(0x[0-9a-fA-F]*\).*/\1/p')"
  [ -n "$hex" ] && printf '%d\n' "$hex"
}
# covered <window>: a window of the program (a box, a dialog, a menu) is
# shown over it.
covered() {
  local window
  for window in $(shown_windows); do [ "$(owner_of "$window")" != "$1" ] || return 0; done
  return 1
}
main() { main_window "$first"; }
# A failure also lists every window of the program with its type, its
# owner and whether it is on screen.
eval "shared_$(declare -f fail)"
fail() {
  local window
  echo "windows of the program:" >&2
  for window in $(find_windows --class tessary | sort -u); do
    echo "  $window \"$(xdotool getwindowname "$window" 2>/dev/null)\" $(kind_of "$window") over $(owner_of "$window")" \
      "$(xwininfo -id "$window" 2>/dev/null | sed -n 's/.*Map State: //p')" >&2
  done
  shared_fail "$@"
}
# main_alone: nothing but the main window is on screen: the boxes and
# progress windows of the last command are gone.
main_alone() { local m; m="$(main)"; [ -n "$m" ] && [ "$(shown_windows)" = "$m" ]; }
# box_over <owner>: the first message box (a dialog titled with the
# program's own name) shown over the owner window.
box_over() {
  local window
  for window in $(shown_windows); do
    if [ "$(owner_of "$window")" = "$1" ] && [ "$(kind_of "$window")" = DIALOG ] &&
      is_box "$window"; then
      echo "$window"
      return
    fi
  done
}
# menu_window: a menu shown over the main window (a window the window system
# does not manage, unlike the boxes; its window type is not always set).
menu_window() {
  local window m
  m="$(main)"
  for window in $(shown_windows); do
    if [ "$(owner_of "$window")" = "$m" ] && [ "$(kind_of "$window")" != TOOLTIP ] &&
      xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      echo "$window"
      return
    fi
  done
}

# press <window command> <key> <what> <condition...>: gives the window (the
# command's answer, asked anew at each try) the keyboard and presses the key
# until the condition holds. The key is pressed again, at most every 8
# seconds, only while that window is still shown with nothing over it: a
# press that reached a busy program can take a while to show its effect, and
# without a window manager the keyboard can fall back to the root window just
# after a dialog closed.
press() {
  local finder="$1" key="$2" what="$3"; shift 3
  local next=0 deadline=$((SECONDS + 120)) began=$SECONDS window
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    if [ "$SECONDS" -ge "$next" ]; then
      window="$($finder)"
      if [ -n "$window" ] && shown "$window" && ! covered "$window" && focus_window "$window"; then
        xdotool key "$key"
        next=$((SECONDS + 8))
      fi
    fi
    sleep 0.1
  done
  echo "after $((SECONDS - began)) s: $what"
}
# named <title pattern>: prints a command that finds that window anew.
window_of() { window_named "$title_wanted"; }
# press_in <title pattern> <key> <what> <condition...>: press to the window of
# that title.
press_in() { title_wanted="$1"; shift; press window_of "$@"; }
gone() { ! shown "$1"; }
# answer_over <what> <owner command>: a message box over the owner's window
# answered with its default button (Return) until it is gone.
answer_over() {
  local what="$1" finder="$2"
  box=
  box_found() { box="$(box_over "$($finder)")"; [ -n "$box" ]; }
  wait_for "$what" box_found || true
  [ -n "$box" ] || { dump_windows; fail "no box"; }
  the_box() { echo "$box"; }
  press the_box Return "$what to close" gone "$box"
}
# type_into <title pattern> <text>: types the text into the window of that
# title once it has the keyboard (nothing is typed twice).
type_into() {
  wait_for "the window $1" has_window "$1"
  give_keyboard "$(window_named "$1")"
  xdotool type --delay 20 "$2"
}

cd "$work"
start_program first plain.zip
title_is() { has_window "^Tessary File Compression - $1\$"; }
wait_for "the window titled with plain.zip" title_is 'plain\.zip'

# The menus: Tessary, File, Edit, Tools, Window, Help. The strip is read
# twice alike: one still being drawn can show six runs elsewhere.
titles_seen=
six_titles() {
  local now m
  m="$(main)"
  [ -n "$m" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$m")"
  now="$(menu_titles "$m" "$WIDTH" | tr '\n' ' ')"
  [ "$(wc -w <<<"$now")" -eq 6 ] && [ "$now" = "$titles_seen" ] && return 0
  titles_seen="$now"
  return 1
}
wait_for "six menus in the menu bar" six_titles
tools_x="$(cut -d' ' -f4 <<<"$titles_seen")"

# tools_pick <Up|Down> <count> <title>: picks the Tools item that many steps
# from the menu's bottom (Up) or top (Down) until a window of that title
# shows; disabled items and separators are passed over. The title is
# clicked only while the main window is alone on screen, the keys go to the
# menu once it shows, and a pick is made anew when 10 seconds after it the
# window is alone again without the wanted one: the items are off while the
# window is still busy with the last command.
tools_pick() {
  local deadline=$((SECONDS + 180)) began=$SECONDS next=0 clicked=0 menu m i
  until has_window "$3"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out picking \"$3\" from the Tools menu"
    menu="$(menu_window)"
    if [ -n "$menu" ]; then
      if [ "$clicked" = 1 ]; then
        for ((i = 0; i < $2; i++)); do xdotool key "$1"; done
        xdotool key Return
        clicked=0
        next=$((SECONDS + 10))
      else
        xdotool key Escape  # a menu that opened late, after its keys
        sleep 0.5
      fi
    elif [ "$SECONDS" -ge "$next" ] && main_alone; then
      m="$(main)"
      eval "$(xdotool getwindowgeometry --shell "$m")"
      xdotool mousemove $((X + tools_x)) $((Y + 10)) click 1
      clicked=1
      next=$((SECONDS + 5))
    fi
    sleep 0.1
  done
  echo "after $((SECONDS - began)) s: \"$3\" from the Tools menu"
}

# --- 1. Ignore Files, then Add Folder ------------------------------------------
press main ctrl+comma "the settings sheet" has_window '^Tessary Settings$'
sheet="$(window_named '^Tessary Settings$')"
eval "$(xdotool getwindowgeometry --shell "$sheet")"
# The two boxes of "Ignore Files" on the last row of the General page, 113
# pixels above the sheet's bottom edge.
both_ticked() { [ "$(setting Settings/HiddenFiles)" = 1 ] && [ "$(setting Settings/HideExtensions)" = 1 ]; }
for dx in 48 381; do
  xdotool mousemove $((X + dx)) $((Y + HEIGHT - 113)) click 1
done
press_in '^Tessary Settings$' Return "the settings sheet to close" gone "$sheet"
both_ticked || fail "the two Ignore Files boxes were not both ticked: $(grep -E 'HiddenFiles|HideExtensions' "$settings" | tr '\n' ' ')"

press main ctrl+f "the Add Folder chooser" has_window '^Add Folder$'
type_into '^Add Folder$' "$work/ftree"
chooser="$(window_named '^Add Folder$')"
press_in '^Add Folder$' Return "the Add Folder chooser to close" gone "$chooser"
tree_added() { [ "$(entries "$work/plain.zip" | sed 's|[^ ]*/ ||g')" = "ftree/in/kept.txt ftree/visible.txt noise.bin " ]; }
wait_for "the folder without hidden or .db files" tree_added

# --- 2. Add Files of a photo, the Lumbrant offer taken -------------------------
wait_for "the window alone after the add" main_alone
press main ctrl+t "the Add Files chooser" has_window '^Add Files to Archive$'
type_into '^Add Files to Archive$' "$work/pics/photo.jpg"
chooser="$(window_named '^Add Files to Archive$')"
press_in '^Add Files to Archive$' Return "the Add Files chooser to close" gone "$chooser"
offer_title='^Lumbrant Image Compression Software$'
wait_for "the Lumbrant offer" has_window "$offer_title"
offer="$(window_named "$offer_title")"
# Its default button is "Open with Lumbrant".
press_in "$offer_title" Return "the offer to be taken" gone "$offer"
# The install that cannot be made is told over "Run Lumbrant"; then, once
# that has ended, the message that the photo goes in unconverted over the
# window.
run_lumbrant() { window_named '^Run Lumbrant$'; }
answer_over "the box saying Lumbrant cannot be installed" run_lumbrant
wait_for "Run Lumbrant to end" gone "$(run_lumbrant)"
answer_over "the message that the files were added without conversion" main
# Added files go into the folder shown in the list: the archive's root, or
# the folder that Add Folder left selected.
photo_added() {
  unzip -Z1 "$work/plain.zip" 2>/dev/null | grep -Eqx '(ftree/)?photo\.jpg' &&
    [ "$(unzip -Z1 "$work/plain.zip" | grep -Evx '(ftree/)?photo\.jpg' | sort | tr '\n' ' ' | sed 's|[^ ]*/ ||g')" = \
      "ftree/in/kept.txt ftree/visible.txt noise.bin " ]
}
wait_for "photo.jpg in the archive beside the tree" photo_added
unzip -tq "$work/plain.zip" >/dev/null || fail "unzip finds plain.zip broken after the add"

# --- 3. Split over an older, longer set ------------------------------------------
tools_pick Down 4 '^Split Zip Archive$'  # Quick Zip, Encrypt..., Email..., Split...
split_dialog() { window_named '^Split Zip Archive$'; }
# Its default button splits; "File Exists" asks over it, with "Overwrite" as
# its default button.
question_up() { [ -n "$(box_over "$(split_dialog)")" ]; }
press split_dialog Return "the File Exists question" question_up
answer_over "the File Exists question" split_dialog
wait_for "the new set in the window" title_is 'plain-split\.zip'
# A split set opens with the notice that it cannot be edited.
answer_over "the split-zip notice" main
set_files() { ls "$work" | grep '^plain-split' | tr '\n' ' '; }
[ "$(set_files)" = "plain-split.z01 plain-split.zip " ] || fail "the set on disk is $(set_files)"
7zz t -bso0 -bsp0 "$work/plain-split.zip" || fail "7-Zip finds the new set broken"

# --- 4. Convert a zip with a password to 7z ------------------------------------
wait_for "the window alone after the split" main_alone
run_program handoff locked.zip
[ "$status" = 0 ] || fail "handing locked.zip on ended with $status"
wait_for "the window titled with locked.zip" title_is 'locked\.zip'
tools_pick Up 5 '^Password Required$'  # Settings..., Tar, Wim, Tgz, 7z
# The password is asked once, before the conversion.
type_into '^Password Required$' abc
prompt="$(window_named '^Password Required$')"
press_in '^Password Required$' Return "the password prompt to close" gone "$prompt"
convert_dialog() { window_named '^Convert to 7z file$'; }
wait_for "the Convert dialog" has_window '^Convert to 7z file$'
press convert_dialog Return "the window titled with locked.7z" title_is 'locked\.7z'
7zz t -bso0 -bsp0 -pabc "$work/locked.7z" || fail "7-Zip does not take locked.7z with its password"
# A second prompt would come over the window once the new archive is open.
wait_for "the window alone after the conversion" main_alone
has_window '^Password Required$' && fail "the password was asked again after the conversion"
ended() { ! running "$first"; }
press main ctrl+q "the program to end on Ctrl+Q" ended
end_of "$first"
[ "$status" = 0 ] || fail "the program ended with $status after Ctrl+Q"
echo "Ignore Files, the photo added without Lumbrant, the split over an older set and the conversion with a password all hold on disk"
