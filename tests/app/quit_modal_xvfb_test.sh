#!/usr/bin/env bash
# A quit while a modal window is up, on a virtual X display: SIGTERM (as
# logout or shutdown sends it) while the "Error Creating Folder" message box,
# the Open panel (Ctrl+L), the progress window of a long extraction or the
# Low Disk Space dialog is up, and while the archive the program was started
# for is still being read (a zip of 300,000 entries, read from the start on
# a worker); and Ctrl+Q typed in the start screen over the main window. Each
# time the program ends with status 0 within a few seconds, writes no crash
# report, removes its run marker and saves its settings as on a normal quit.
# The extraction cut short leaves every extracted file whole and no
# temporary file behind.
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

two_windows() { [ "$(program_windows)" -ge 2 ]; }

# ended_cleanly <what> <pid> <name> [early]: the program started as <name>
# was asked to quit while <what>: it ends with status 0 within 15 seconds,
# leaves no crash report and no run marker, and has saved its settings (not
# checked with "early": a quit before the main window was placed).
ended_cleanly() {
  local what="$1" pid="$2" name="$3" early="${4:-}"
  local began=$SECONDS
  end_of "$pid"
  [ "$status" = 0 ] || fail "a quit while $what ended with status $status: $(cat "$work/$name.err")"
  [ $((SECONDS - began)) -le 15 ] || fail "the quit while $what took $((SECONDS - began)) s"
  [ -z "$(find "$reports" -type f 2>/dev/null)" ] || fail "a crash report was written: $(ls "$reports")"
  [ -z "$(markers)" ] || fail "the run marker was left: $(markers)"
  [ -n "$early" ] || grep -q '^MainWindow/' "$settings" 2>/dev/null ||
    fail "the settings were not saved: $(cat "$settings" 2>/dev/null)"
  if grep -q 'AddressSanitizer\|runtime error\|LeakSanitizer' "$work/$name.err"; then
    fail "sanitizer report: $(cat "$work/$name.err")"
  fi
  echo "a quit while $what ended the program cleanly"
}

# open_archive <name> <path> [<program...>]: starts the program (or the
# command given) on the archive and puts the keyboard on its window's list.
open_archive() {
  local name="$1" path="$2"; shift 2
  local title="^Tessary File Compression - $(basename "$path" | sed 's/\./\\./g')\$"
  rm -f "$settings"
  cd "$work"
  if [ $# -gt 0 ]; then
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    started+=("$!")
    printf -v "$name" '%s' "$!"
  else
    start_program "$name" "$path"
  fi
  wait_for "the window titled with $(basename "$path")" has_window "$title"
  local main
  main="$(window_named "$title")"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 10)) click 1
  give_keyboard "$main"
}

# quit_while <what> <shown...> -- <open...>: starts the program on some.zip,
# runs the command that opens the modal window (the <what>), waits until
# <shown> holds, sends SIGTERM and checks how the program ended.
quit_while() {
  local what="$1"; shift
  local shown=()
  while [ "$1" != -- ]; do shown+=("$1"); shift; done
  shift
  open_archive run some.zip
  "$@"
  wait_for "the $what" "${shown[@]}"
  [ -n "$(markers)" ] || fail "no run marker while the program runs"
  kill -TERM "$run"
  ended_cleanly "the $what was up" "$run" run
}

# extract_all <name>: every entry of the archive <name>.zip, extracted by the
# Extract Options dialog into the folder it proposes, <name> beside it.
extract_all() {
  xdotool key ctrl+a
  xdotool key ctrl+shift+e
  wait_for "the Extract Options dialog" has_window "^Extract Options - $1\$"
  give_keyboard "$(window_named "^Extract Options - $1\$")"
  xdotool key Return
}
quit_while "Error Creating Folder box" two_windows -- extract_all some
quit_while "Open panel" has_window '^Select Archive$' -- xdotool key ctrl+l

# The progress window of a long extraction: the extraction is cancelled as
# its Cancel button would, and what it leaves is whole. Every file in the
# destination equals its source (a file cut short would be written under a
# temporary name and removed), no other file is there, and the archive is
# as it was.
# Each entry's contents follow from its name, so what was extracted can be
# checked against its entry without a copy of the sources.
cat > "$work/entries.py" <<'PY'
import os, sys, zipfile
def entries():
    for f in range(100):
        yield "big/part-%03d/" % f, None
        for n in range(300):
            name = "big/part-%03d/file-%03d.txt" % (f, n)
            yield name, (name + "\n").encode() * (200 + n)
if sys.argv[1] == "make":
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("big/", b"")
        for name, data in entries():
            z.writestr(name, data if data is not None else b"")
else:
    expected = {name: data for name, data in entries() if data is not None}
    root = sys.argv[2]
    whole = 0
    for folder, _, files in os.walk(root):
        for leaf in files:
            name = os.path.relpath(os.path.join(folder, leaf), root)
            if name not in expected:
                sys.exit("a file that is no entry was left: " + name)
            with open(os.path.join(folder, leaf), "rb") as f:
                if f.read() != expected[name]:
                    sys.exit("an extracted file is not whole: " + name)
            whole += 1
    print("the extraction cut short left %d whole files of %d" % (whole, len(expected)))
PY
python3 "$work/entries.py" make "$work/big.zip"
sha256sum "$work/big.zip" > "$work/big.zip.sum"
open_archive big "$work/big.zip"
extract_all big
wait_for "the progress window of the extraction" has_window '^Extracting$'
# Once the first files are written the quit comes in the middle of the work.
some_extracted() { [ -n "$(find "$work/big" -type f -print -quit 2>/dev/null)" ]; }
wait_for "the first extracted files" some_extracted
kill -TERM "$big"
ended_cleanly "an extraction ran" "$big" big
(cd "$work" && sha256sum -c --quiet big.zip.sum) || fail "the archive changed"
python3 "$work/entries.py" check "$work/big" || fail "the extraction left a file that is not whole"

# The Low Disk Space dialog, a window of the program's own: the program runs
# in a mount namespace of its own with a 2 MiB tmpfs, which holds the archive
# and not what it unpacks to. Skipped where namespaces are not allowed.
python3 - "$work/roomy.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(4):
        z.writestr("roomy/zeros-%d.bin" % n, bytes(4 << 20))
PY
if unshare --user --map-root-user --mount true 2>/dev/null; then
  mkdir -p "$work/small"
  open_archive small "$work/small/roomy.zip" \
    unshare --user --map-root-user --mount --propagation private \
      bash -c 'mount -t tmpfs -o size=2m tessary-small "$0" && cp "$1" "$0/" && exec "$2" "$0/roomy.zip"' \
      "$work/small" "$work/roomy.zip" "$program"
  extract_all roomy
  wait_for "the Low Disk Space dialog" has_window '^Low Disk Space$'
  kill -TERM "$small"
  ended_cleanly "the Low Disk Space dialog was up" "$small" small
else
  echo "skipped the Low Disk Space dialog: user and mount namespaces are not allowed here"
fi

# Ctrl+Q typed in a second window of the program, the start screen over the
# main window: the program's own key quits from there too.
rm -f "$settings"
cd "$work"
start_program plain
start_screen_up() { has_main_window "$plain" && has_window '^Welcome to Tessary$'; }
wait_for "the start screen over the main window" start_screen_up
give_keyboard "$(window_named '^Welcome to Tessary$')"
xdotool key ctrl+q
ended_cleanly "the start screen had the keyboard (Ctrl+Q)" "$plain" plain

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
ended_cleanly "the archive was read" "$reading" reading early
