# Shared by the tests that drive the real program on a virtual X display:
# sourced after `program` is set. Gives the program a private home, starts and
# stops it, and waits for conditions with a deadline (never for a fixed time).

work="$(mktemp -d)"
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A program that does not end on SIGTERM within 20 seconds is killed, so a
  # failing test ends with its own message rather than CTest's timeout.
  for pid in "${started[@]}"; do
    local deadline=$((SECONDS + 20))
    while running "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
    running "$pid" && { echo "process $pid did not end on SIGTERM" >&2; kill -KILL "$pid" 2>/dev/null || true; }
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
# running <pid>: the process exists and has not ended (an ended child stays
# behind as a zombie until it is waited for).
running() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run" \
       DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$work" "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# find_windows <xdotool search arguments...>: the ids of the matching windows,
# one a line; nothing when none matches. xdotool gives up with an X error,
# having printed nothing, when a window goes away while it walks the window
# tree (Qt makes and drops a native window as a progress window comes up):
# such a search is run again, so a window that stays on screen is never
# missed for one that went.
find_windows() {
  local found attempts=0
  # A search that meets a window going away in every one of 50 attempts
  # gives what the last one printed.
  while [ "$attempts" -lt 50 ]; do
    attempts=$((attempts + 1))
    found="$(xdotool search "$@" 2>&1)" || true
    grep -q '^X Error of failed request' <<<"$found" || break
  done
  grep -E '^[0-9]+$' <<<"$found" || true
}

fail() {
  echo "FAIL: $*" >&2
  echo "visible windows:" >&2
  local window
  # By class: a message box has no title of its own and would not be listed.
  for window in $(find_windows --onlyvisible --classname .); do
    echo "  $window \"$(xdotool getwindowname "$window" 2>/dev/null)\"" >&2
  done
  echo "keyboard focus: $(xdotool getwindowfocus 2>/dev/null)" >&2
  find "$XDG_DATA_HOME" -type f >&2
  for f in "$work"/*.err; do [ -f "$f" ] && sed "s|^|$(basename "$f"): |" "$f" >&2; done
  exit 1
}

# record_xdg_open: puts first on PATH an xdg-open that opens nothing and only
# writes each request, a line, to $work/xdg-open.log (empty from the start).
record_xdg_open() {
  mkdir -p "$work/bin"
  cat > "$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> "$work/xdg-open.log"
EOF
  chmod +x "$work/bin/xdg-open"
  export PATH="$work/bin:$PATH"
  : > "$work/xdg-open.log"
}

# wait_for <what> <command...>: runs the command until it succeeds, for at
# most 120 seconds: the sanitizer build starting under a loaded machine can
# take half a minute to show a window.
wait_for() {
  local what="$1"; shift
  local deadline=$((SECONDS + 120))
  local began=$SECONDS
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
  echo "after $((SECONDS - began)) s: $what"
}

# start_program <name> <arguments...>: starts the program in the background;
# its pid goes to the variable named <name>, its output to $work/<name>.out/.err.
start_program() {
  local name="$1"; shift
  "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  started+=("$!")
  printf -v "$name" '%s' "$!"
}

# is_box <window>: the window is a message box: a dialog titled with the
# program's name (the main window without an archive has that title too, as
# an ordinary window).
is_box() {
  [ "$(xdotool getwindowname "$1" 2>/dev/null)" = Tessary ] &&
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG'
}

# The program's main window: visible, titled "Tessary" or, with an archive
# current, "Tessary File Compression - <archive file name>", and no message
# box. Given a pid, only that process's window: an ended instance's window
# can stay listed for a moment after the process is gone.
main_window() {
  local only=() window
  [ -n "${1:-}" ] && only=(--all --pid "$1")
  for window in $(find_windows --onlyvisible "${only[@]}" --name '^Tessary($| File Compression - )'); do
    is_box "$window" && continue
    echo "$window"
    return 0
  done
}
has_main_window() { [ -n "$(main_window "${1:-}")" ]; }

# window_named <title pattern>: the first visible window whose title matches.
window_named() { find_windows --onlyvisible --name "$1" | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }

# program_windows: how many windows of the program are on screen (the main
# window, and the menus and boxes open over it).
program_windows() { find_windows --onlyvisible --class tessary | wc -l; }

# end_of <pid>: waits for the process to end; its exit status goes to $status.
end_of() {
  local deadline=$((SECONDS + 60))
  while running "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for process $1 to end"
    sleep 0.05
  done
  status=0
  wait "$1" || status=$?
}

# run_program <name> <arguments...>: runs the program to its end (at most 60
# seconds); its exit status goes to $status, its output to $work/<name>.out/.err.
run_program() {
  local name="$1"; shift
  status=0
  timeout --kill-after=10 60 "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ "$status" != 124 ] && [ "$status" != 137 ] || fail "the start '$name' did not end within 60 seconds"
}

# give_keyboard <window>: puts the keyboard focus on the window and waits
# until it has it. The test display has no window manager, which is what
# gives a window the keyboard when it is clicked or when a window above it
# closes. Keys are then sent with plain `xdotool key`, through the server's
# key state: a key sent to a named window that closes on the press keeps its
# release and stays down, repeating.
give_keyboard() {
  [ -n "$1" ] || fail "no window to give the keyboard to"
  wait_for "window $1 to have the keyboard" focus_window "$1"
}
# give_keyboard_to_main <pid>: the same for the process's main window, found
# anew at each try (a window can be taken down and put up again meanwhile).
give_keyboard_to_main() {
  wait_for "the main window of $1 to have the keyboard" focus_main_window "$1"
}
focus_main_window() {
  local window
  window="$(main_window "$1")"
  [ -n "$window" ] && focus_window "$window"
}
focus_window() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  xdotool windowfocus "$1" 2>/dev/null
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# window_gone <window>: the window is no longer on screen (hidden or
# destroyed).
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# answer_box <what> <owner window>: answers the message box over the owner
# window with its default button (Return) once the box itself has the
# keyboard, then waits for it to close. The box is known by what it is, never
# by where the keyboard is not: before it comes, a task's progress window
# (the send's "Sending Email") can have the keyboard, or the root window once
# a window closed (the display has no window manager), and a Return sent then
# goes astray and leaves the box waiting. A box is titled with the program's
# name and is transient for its owner.
answer_box() {
  local what="$1" owner="$2" box=
  [ -n "$owner" ] || fail "no window for $what to be over"
  box_has_keyboard() {
    box="$(xdotool getwindowfocus 2>/dev/null)" || return 1
    [ -n "$box" ] && [ "$box" != "$owner" ] &&
      is_box "$box" &&
      xprop -id "$box" WM_TRANSIENT_FOR 2>/dev/null | grep -q " $(printf '0x%x' "$owner")\$"
  }
  wait_for "$what" box_has_keyboard
  xdotool key Return
  wait_for "$what to close" window_gone "$box"
}

# menu_titles <window> <width>: the x of each menu title along the window's
# top strip (runs of columns holding dark text), one a line.
menu_titles() {
  import -window "$1" "$work/menu-strip.png" 2>/dev/null || return 0
  convert "$work/menu-strip.png" -crop "${2}x16+0+2" +repage -colorspace gray -threshold 50% -negate \
          -scale "${2}x1!" txt:- |
    awk -F'[,:]' 'NR > 1 { x = $1; split($0, p, "[()]"); dark = (p[2] + 0 > 0);
                   if (dark && !inside) { start = x; inside = 1 }
                   if (dark) last = x
                   if (!dark && inside && x - last > 8) { print int((start + last) / 2); inside = 0 } }
                   END { if (inside) print int((start + last) / 2) }'
}
