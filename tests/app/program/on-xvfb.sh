#!/usr/bin/env bash
# on-xvfb.sh <command...>: runs the command on a private virtual X display.
# The server picks its own free display number (-displayfd), so tests running
# side by side never race for one the way guessed numbers can.
set -euo pipefail
dir="$(mktemp -d)"
server=
stop() { [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true; server=; }
trap 'stop; rm -rf "$dir"' EXIT

# start_server: starts Xvfb and waits until it names its display and a client
# can connect to it. A server whose display cannot be reached (its socket taken
# over while another test's server was ending) is replaced by a new one.
start_server() {
  : > "$dir/display"
  # -noreset: by default the server starts over whenever its last client
  # goes, and a program connecting just then (the copy an installer starts
  # as it ends) finds no display.
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  server=$!
  local deadline=$((SECONDS + 60))
  until [ -s "$dir/display" ] && grep -q '^[0-9]\+$' "$dir/display"; do
    if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
  DISPLAY=":$(head -1 "$dir/display")"
  until xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; do
    if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
  owns_abstract_socket
}

# owns_abstract_socket: the server listens on its display's abstract socket
# itself. A server that took the number while the one before was still
# ending could not bind it, and the ending one then removes the socket file
# this one made: the display answers the check above and is gone a moment
# later (clients reach a display through the abstract socket first).
owns_abstract_socket() {
  local inode
  inode="$(awk -v name="@/tmp/.X11-unix/X${DISPLAY#:}" '$8 == name { print $7; exit }' /proc/net/unix)"
  [ -n "$inode" ] && find "/proc/$server/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .
}

for attempt in 1 2 3; do
  if start_server; then break; fi
  echo "the virtual X server (attempt $attempt) could not be reached:" >&2
  cat "$dir/xvfb.log" >&2
  stop
  [ "$attempt" -lt 3 ] || { echo "FAIL: the virtual X server did not start" >&2; exit 1; }
done
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
