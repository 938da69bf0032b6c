#!/usr/bin/env bash
# A quit (SIGTERM, as logout or shutdown sends it) while a modal window is up
# on a virtual X display: the "Error Creating Folder" message box, the Open
# panel (Ctrl+L); and while the archive the program was started for is still
# being read (a zip of 300,000 entries, read from the start on a worker). Each time the program ends with status 0 within a few
# seconds, writes no crash report, removes its run marker and saves its
# settings as on a normal quit.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/src/docs"
printf 'hello\n' > "$work/src/docs/a.txt"
(cd "$work/src" && zip -qr "$work/some.zip" docs)
# A file where the extraction's folder would go: the folder cannot be made.
printf 'in the way\n' > "$work/some"

settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
reports="${XDG_STATE_HOME:-$HOME/.local/state}/tessary/CrashReports"
markers() { find "$HOME" -name '_tessary_rl_*' 2>/dev/null; }

# The program's visible windows: the main window and what is open over it.
program_windows() { { xdotool search --onlyvisible --class tessary 2>/dev/null || true; } | wc -l; }
two_windows() { [ "$(program_windows)" -ge 2 ]; }

# quit_while <what> <shown...> -- <open...>: starts the program on the
# archive, runs the command that opens the modal window (the <what>), waits
# until <shown> holds, sends SIGTERM and checks how the program ended.
quit_while() {
  local what="$1"; shift
  local shown=()
  while [ "$1" != -- ]; do shown+=("$1"); shift; done
  shift
  rm -f "$settings"
  cd "$work"
  start_program run some.zip
  wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - some\.zip$'
  main="$(window_named '^Tessary File Compression - some\.zip$')"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 10)) click 1
  give_keyboard "$main"
  "$@"
  wait_for "the $what" "${shown[@]}"
  [ -n "$(markers)" ] || fail "no run marker while the program runs"
  kill -TERM "$run"
  local began=$SECONDS
  end_of "$run"
  [ "$status" = 0 ] || fail "a quit while the $what was up ended with status $status: $(cat "$work/run.err")"
  [ $((SECONDS - began)) -le 15 ] || fail "the quit took $((SECONDS - began)) s"
  [ -z "$(find "$reports" -type f 2>/dev/null)" ] || fail "a crash report was written: $(ls "$reports")"
  [ -z "$(markers)" ] || fail "the run marker was left: $(markers)"
  grep -q '^MainWindow/' "$settings" 2>/dev/null || fail "the settings were not saved: $(cat "$settings" 2>/dev/null)"
  if grep -q 'AddressSanitizer\|runtime error' "$work/run.err"; then fail "sanitizer report: $(cat "$work/run.err")"; fi
  echo "a quit while the $what was up ended the program cleanly"
}

extract_all() {
  xdotool key ctrl+a
  xdotool key ctrl+shift+e
  wait_for "the Extract Options dialog" has_window '^Extract Options - some$'
  give_keyboard "$(window_named '^Extract Options - some$')"
  xdotool key Return
}
quit_while "Error Creating Folder box" two_windows -- extract_all
quit_while "Open panel" has_window '^Select Archive$' -- xdotool key ctrl+l

# The quit while the archive is being read: as soon as a window of the program
# shows (the main window, or the progress window of the reading). Whatever
# the reading has come to, the program ends cleanly.
python3 - "$work/many.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for f in range(3000):
        for n in range(100):
            z.writestr("folder-%04d/file-%03d.txt" % (f, n), b"x")
PY
program_shows() { [ "$(program_windows)" -ge 1 ]; }
rm -f "$settings"
cd "$work"
start_program reading many.zip
wait_for "a window of the program reading many.zip" program_shows
kill -TERM "$reading"
began=$SECONDS
end_of "$reading"
[ "$status" = 0 ] || fail "a quit while the archive was read ended with status $status: $(cat "$work/reading.err")"
[ $((SECONDS - began)) -le 15 ] || fail "the quit took $((SECONDS - began)) s"
[ -z "$(find "$reports" -type f 2>/dev/null)" ] || fail "a crash report was written: $(ls "$reports")"
[ -z "$(markers)" ] || fail "the run marker was left: $(markers)"
if grep -q 'AddressSanitizer\|runtime error\|LeakSanitizer' "$work/reading.err"; then fail "sanitizer report: $(cat "$work/reading.err")"; fi
echo "a quit while the archive was read ended the program cleanly"
