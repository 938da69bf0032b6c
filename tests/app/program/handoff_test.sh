#!/usr/bin/env bash
# Two processes: a later start hands its documents (made absolute) to the
# instance that runs and ends with status 0; a start without documents only
# asks it to come to the front. A handed-over file nothing reads never ends
# the running window; a start for that file alone ends after its box. The running instance takes document paths
# only: a command word sent over its socket is refused.
set -euo pipefail
program="$(realpath "$1")"
# Always on a display of its own, never the desktop of whoever runs the tests.
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

start_program first
wait_for "the main window" has_main_window
socket_listens() { [ -S "$(find "$XDG_RUNTIME_DIR" -name '.spipe.Tessary' -print -quit)" ]; }
wait_for "the single-instance socket" socket_listens

# The program's log, wherever the program keeps it below its home.
program_log() { find "$HOME" -name 'Tessary.log' -print0 | xargs -0 -r cat > "$work/log.txt"; }
logged() { program_log && grep -qF "handed over by another start: $1" "$work/log.txt"; }

mkdir -p "$work/docs"
echo text > "$work/docs/a.txt"
(cd "$work/docs" && zip -q "first one.zip" a.txt && 7zz a -bso0 -bsp0 second.7z a.txt) || fail "no archives to hand over"
cd "$work/docs"
run_program second "$work/docs/first one.zip" second.7z
cd "$work"
[ "$status" = 0 ] || fail "the second start ended with $status"
wait_for "the first document to arrive" logged "$work/docs/first one.zip"
wait_for "the relative document to arrive made absolute" logged "$work/docs/second.7z"

run_program third
[ "$status" = 0 ] || fail "a start without documents ended with $status"

# A handed-over file that nothing reads gets its box; after OK the running
# window goes on with the archive it showed.
shows_second() { has_window '^Tessary File Compression - second.7z$'; }
wait_for "the window to show the second archive" shows_second
echo "not an archive" > "$work/docs/notes.txt"
run_program fourth "$work/docs/notes.txt"
[ "$status" = 0 ] || fail "the start handing over a text file ended with $status"
# A message box: a visible window of the process other than its main window
# and its start screen.
message_box() {
  local window name
  for window in $(find_windows --all --onlyvisible --pid "$1" --name ''); do
    name="$(xdotool getwindowname "$window" 2>/dev/null)" || continue
    [[ "$name" =~ ^(Tessary|Tessary\ File\ Compression\ -\ .*|Welcome\ to\ Tessary)$ ]] && ! is_box "$window" && continue
    echo "$window"
    return
  done
}
has_message_box() { [ -n "$(message_box "$1")" ]; }
wait_for "the Not Supported box" has_message_box "$first"
give_keyboard "$(message_box "$first")"
xdotool key Return
box_gone() { ! has_message_box "$first"; }
wait_for "the box to close" box_gone
running "$first" || fail "the running window ended after a handed-over text file"
shows_second || fail "the window no longer shows its archive"

# A command word put on the socket directly (as a forged client would) is
# refused by the running instance, which goes on running.
python3 - "$(find "$XDG_RUNTIME_DIR" -name '.spipe.Tessary' -print -quit)" <<'PY'
import socket, struct, sys
arguments = [b"/usr/bin/tessary", b"ZIP", b"-a", b"/tmp/forged.zip"]
record = struct.pack("=i", len(arguments)) + b"".join(a.ljust(4096, b"\0") for a in arguments)
record = record.ljust(4 + 128 * 4096, b"\0")
with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
    s.connect(sys.argv[1])
    s.sendall(record)
PY
refused() { grep -q "ignored a request from another start" "$work/first.err"; }
wait_for "the command word to be refused" refused
program_log && grep -q "forged" "$work/log.txt" && fail "a command word was taken from the socket"
has_main_window || fail "the running instance went away"

give_keyboard "$(main_window)"
xdotool key ctrl+q
end_of "$first"
[ "$status" = 0 ] || fail "the first instance ended with $status"

# A program started for that file alone ends after the box.
start_program lone "$work/docs/notes.txt"
wait_for "the Not Supported box of a lone start" has_message_box "$lone"
give_keyboard "$(message_box "$lone")"
xdotool key Return
end_of "$lone"
echo "documents handed over, activation answered, command word refused, unreadable files handled"
