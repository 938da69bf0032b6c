#!/usr/bin/env bash
# on-xvfb.sh <command...>: runs the command on a private virtual X display.
# The server picks its own free display number (-displayfd), so tests running
# side by side never race for one the way guessed numbers can.
set -euo pipefail
dir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
server=$!
stop() { kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true; rm -rf "$dir"; }
trap stop EXIT
deadline=$((SECONDS + 60))
until [ -s "$dir/display" ] && grep -q '^[0-9]\+$' "$dir/display"; do
  if ! kill -0 "$server" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    echo "FAIL: the virtual X server did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(head -1 "$dir/display")"
status=0
"$@" || status=$?
exit "$status"
