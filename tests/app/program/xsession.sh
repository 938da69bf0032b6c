# Shared by the tests that drive the real program on a virtual X display:
# sourced after `program` is set. Gives the program a private home, starts and
# stops it, and waits for conditions with a deadline (never for a fixed time).

work="$(mktemp -d)"
started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$work" "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; find "$XDG_DATA_HOME" -type f >&2; for f in "$work"/*.err; do [ -f "$f" ] && sed "s|^|$(basename "$f"): |" "$f" >&2; done; exit 1; }

# wait_for <what> <command...>: runs the command until it succeeds, for at
# most 60 seconds.
wait_for() {
  local what="$1"; shift
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

# start_program <name> <arguments...>: starts the program in the background;
# its pid goes to the variable named <name>, its output to $work/<name>.out/.err.
start_program() {
  local name="$1"; shift
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  started+=("$!")
  printf -v "$name" '%s' "$!"
}

# The program's main window: visible, titled "Tessary" or, with an archive
# current, "Tessary File Compression - <archive file name>". Given a pid, only
# that process's window: an ended instance's window can stay listed for a
# moment after the process is gone.
main_window() {
  local only=()
  [ -n "${1:-}" ] && only=(--all --pid "$1")
  xdotool search --onlyvisible "${only[@]}" --name '^Tessary($| File Compression - )' 2>/dev/null | head -1
}
has_main_window() { [ -n "$(main_window "${1:-}")" ]; }

# end_of <pid>: waits for the process to end; its exit status goes to $status.
end_of() {
  status=0
  wait "$1" || status=$?
}
