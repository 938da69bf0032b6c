#!/usr/bin/env bash
# "Prompt Before Overwriting" on a real desktop: extracting an archive of a
# couple of thousand files into a folder that holds one of them already. The
# "Overwrite File?" box must come up over the "Extracting" progress window,
# active and with the keyboard, its Return not overwriting: a box left under
# the progress window cannot be read, and a blind Return there replaced the
# user's file. Escape and Return keep the file byte for byte; choosing the
# overwrite button replaces it with the archive's copy.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "$0")/../support/desktop/real_input.sh"

for d in 0 1 2 3 4 5 6 7 8 9; do
  for e in 0 1 2 3 4 5 6 7 8 9; do
    mkdir -p "$work/src/d$d/e$e"
    for f in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19; do
      printf 'archive copy %s %s %s\n' "$d" "$e" "$f" > "$work/src/d$d/e$e/file$f.txt"
    done
  done
done
(cd "$work/src" && zip -qr "$work/many.zip" .)
# The last entry conflicts: by then the progress window is up.
conflict="$(zipinfo -1 "$work/many.zip" | grep -v '/$' | tail -1)"
printf 'the user'\''s own text\n' > "$work/mine.txt"

mkdir -p "$XDG_CONFIG_HOME/tessary"
printf '# Tessary settings 1\nSettings/ShowExtractFolder=0\n' \
  > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
cd "$work"

# stack_index <window>: the window's place in the window manager's stacking
# order, bottom first.
stack_index() {
  local i=0 id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*'); do
    i=$((i + 1))
    [ "$((id))" = "$(($1))" ] && echo "$i"
  done
  return 0
}

# extract_and_answer <case> <keys...>: a fresh program extracts many.zip into
# the folder holding the user's file; once the box is over the progress
# window with the keyboard, the keys answer it. Leaves the progress window
# gone and the program ended.
extract_and_answer() {
  local name="$1"; shift
  rm -rf "$work/many"
  mkdir -p "$work/many/$(dirname "$conflict")"
  cp "$work/mine.txt" "$work/many/$conflict"
  start_program "$name" many.zip
  local pid="${!name}"
  wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - many\.zip$'
  local main
  main="$(window_named '^Tessary File Compression - many\.zip$')"
  activate "$main"
  window_geometry "$main"
  # "Prompt Before Overwriting", the last of the policy radios under the list.
  click_at "$main" 640 $((HEIGHT - 61))
  radio_set() { grep -q '^Extract/Overwrite=2' "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"; }
  wait_for "Prompt Before Overwriting to be chosen" radio_set
  click_at "$main" $((WIDTH / 2)) $((HEIGHT * 3 / 10))
  keys ctrl+a ctrl+shift+e
  wait_for "the Extract Options dialog" has_window '^Extract Options - many$'
  activate "$(window_named '^Extract Options - many$')"
  keys Return

  wait_for "the Extracting progress window" has_window '^Extracting$'
  local progress box=
  progress="$(window_named '^Extracting$')"
  box_over_progress() {
    box="$(active_window)"
    [ -n "$box" ] && [ "$box" != "$progress" ] &&
      xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | grep -q " $(printf '0x%x' "$progress")\$" &&
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]
  }
  wait_for "the Overwrite File? box active over the progress window" box_over_progress
  local over under
  over="$(stack_index "$box")" under="$(stack_index "$progress")"
  [ -n "$over" ] && [ -n "$under" ] && [ "$over" -gt "$under" ] ||
    fail "$name: the box ($over) is not stacked over the progress window ($under)"
  screenshot "$work/$name.png"
  # The screen at the box's middle shows the box, not what is under it.
  window_geometry "$box"
  import -window "$box" "$work/$name-box.png" 2>/dev/null
  colour_near "$(pixel "$work/$name.png" $((X + WIDTH / 2)) $((Y + HEIGHT - 20)))" \
              "$(pixel "$work/$name-box.png" $((WIDTH / 2)) $((HEIGHT - 20)))" 8 ||
    fail "$name: the box is not what the screen shows"

  keys "$@"
  wait_for "the progress window to close" window_gone "$progress"
  kill "$pid" 2>/dev/null || true
  end_of "$pid"
}

# Escape (Cancel) and Return keep the user's file; reaching the overwrite
# button (just before Skip File in the box's keyboard order) and
# pressing it replaces the file.
while read -r name expected answer; do
  # shellcheck disable=SC2086
  extract_and_answer "$name" $answer
  case "$expected" in
    kept) cmp -s "$work/mine.txt" "$work/many/$conflict" || fail "$name: the user's file was overwritten" ;;
    replaced) cmp -s "$work/src/$conflict" "$work/many/$conflict" || fail "$name: the file was not overwritten" ;;
  esac
  echo "$name: the file was $expected"
done <<'EOF'
escape kept Escape
return kept Return
overwrite replaced shift+Tab space
EOF
