#!/usr/bin/env bash
# The desktop's forms started without what they work on ("-compress",
# "-extract" or "-Extract" alone, "-add" with an archive and no list file):
# on a display the program says why in a box, its only window (no main
# window comes up behind it), and on standard error, as it says it without
# one, and ends with status 2 once the box is answered.
# Without a display the reason is one line on standard error, naming the
# option byte for byte as it was typed, and nothing goes to standard output.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

mkdir -p "$work/docs/tree"
echo text > "$work/docs/tree/a.txt"
(cd "$work/docs" && zip -qr a.zip tree) || fail "no archive"
cd "$work/docs"

# The box of the running process: the window with the keyboard that belongs
# to it (one process runs at a time here).
box_of() {
  local focus
  running "$1" || return 0
  focus="$(xdotool getwindowfocus 2>/dev/null)" || return 0
  [ "$(xdotool getwindowpid "$focus" 2>/dev/null)" = "$1" ] && echo "$focus"
  return 0
}
has_box() { [ -n "$(box_of "$1")" ]; }

n=0
while IFS='|' read -r form said <&3; do
  n=$((n + 1))
  # shellcheck disable=SC2086 # the form is split into its arguments
  set -- $form
  status=0
  env -u DISPLAY "$program" "$@" >"$work/plain$n.out" 2>"$work/plain$n.err" </dev/null || status=$?
  [ "$status" = 2 ] || fail "'$form' without a display ended with $status"
  printf '%s\n' "$said" | cmp -s - "$work/plain$n.err" ||
    fail "'$form' without a display said '$(cat "$work/plain$n.err")' on standard error, not '$said'"
  [ ! -s "$work/plain$n.out" ] || fail "'$form' without a display printed '$(cat "$work/plain$n.out")'"

  start_program "shown$n" "$@"
  pid="$(eval echo "\$shown$n")"
  wait_for "the box of '$form'" has_box "$pid"
  box="$(box_of "$pid")"
  import -window "$box" "$work/box$n.png"
  # Its title bar names the program as its desktop entry does, not the file it runs from.
  title="$(xdotool getwindowname "$box")"
  [ "$title" = Tessary ] || fail "the box of '$form' is titled '$title'"
  # The box alone: the program shows no other window.
  shown="$(find_windows --onlyvisible --pid "$pid")"
  [ "$shown" = "$box" ] || fail "'$form' showed other windows than its box: $(tr '\n' ' ' <<<"$shown")"
  # A box with its text: more than a few colours.
  colours="$(convert "$work/box$n.png" -format '%k' info:)"
  [ "$colours" -gt 8 ] || fail "the box of '$form' shows nothing ($colours colours)"
  [ -n "${TESSARY_KEEP_SCREENSHOTS:-}" ] && cp "$work/box$n.png" "$TESSARY_KEEP_SCREENSHOTS/"
  xdotool key Return
  end_of "$pid"
  [ "$status" = 2 ] || fail "'$form' on a display ended with $status"
  # The toolkit may say things of its own on a display: the refusal is there as its own line.
  grep -qxF -e "$(cat "$work/plain$n.err")" "$work/shown$n.err" ||
    fail "'$form' said '$(cat "$work/shown$n.err")' on a display and '$(cat "$work/plain$n.err")' without one"
  cmp -s "$work/plain$n.out" "$work/shown$n.out" || fail "'$form' printed other lines on a display"
  echo "'$form': $(cat "$work/shown$n.err")"
done 3<<EOF
-compress|-compress needs a list file.
-extract|-extract needs an archive.
-Extract|-Extract needs an archive.
-EXTRACTip|-EXTRACTip needs an archive.
-ADD a.zip|-ADD needs a list file after the archive $(pwd -P)/a.zip.
-add|-add needs an archive and a list file.
EOF
[ -z "$(ls "$work/docs" | grep -v -x -e a.zip -e tree)" ] || fail "a form left something: $(ls "$work/docs")"
echo "incomplete forms were refused alike with and without a display"
