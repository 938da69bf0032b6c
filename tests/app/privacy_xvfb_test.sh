#!/usr/bin/env bash
# Nothing opens or connects by itself: the real program on a virtual X display
# with a fresh home and no "Endpoints" settings, a recording xdg-open first on
# PATH and a recording connect loaded before it (LD_PRELOAD).
#   1. A first run, quit with Ctrl+Q: the end of the run happened ("Thanks"
#      is recorded) and nothing was opened, no connect left the machine.
#   2. The same with the survey's split-test variable on: no survey timer.
#   3. A crash (SIGSEGV) and the next start: no question is asked, nothing is
#      opened, and the crash report stays on disk.
set -euo pipefail
program="$(realpath "$1")"
recorder="$(realpath "$2")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/program/on-xvfb.sh" "$0" "$@"; fi
real_program="$program"
source "$(dirname "$0")/program/xsession.sh"

mkdir -p "$work/bin"
cat > "$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >> '$work/opened'
EOF
chmod 755 "$work/bin/xdg-open"
# The program starts through a wrapper that loads the connect recorder into
# it alone (the test's own tools run without it).
cat > "$work/bin/tessary-recorded" <<EOF
#!/bin/sh
export LD_PRELOAD='$recorder' TESSARY_CONNECT_LOG='$work/connects'
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0"
exec '$real_program' "\$@"
EOF
chmod 755 "$work/bin/tessary-recorded"
program="$work/bin/tessary-recorded"
export PATH="$work/bin:$PATH"
settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"

nothing_sent() {
  [ ! -s "$work/opened" ] || fail "opened by itself: $(cat "$work/opened")"
  [ ! -s "$work/connects" ] || fail "connected beyond the machine: $(cat "$work/connects")"
  if compgen -G "$XDG_CONFIG_HOME/systemd/user/*LikeSurvey*" >/dev/null; then
    fail "a survey timer was written: $(ls "$XDG_CONFIG_HOME/systemd/user")"
  fi
}

found_window() { window="$(main_window "$pid")"; [ -n "$window" ]; }
# A plain start puts the start screen over the main window; Ctrl+Q is the
# program's own key and ends it from there too.
found_start_screen() { start_screen="$(window_named '^Welcome to Tessary$')"; [ -n "$start_screen" ]; }

# run_and_quit <name>: starts the program, waits for its window and quits it
# with Ctrl+Q.
run_and_quit() {
  start_program pid
  wait_for "the main window ($1)" found_window
  wait_for "the start screen ($1)" found_start_screen
  give_keyboard "$start_screen"
  xdotool key ctrl+q
  end_of "$pid"
  [ "$status" = 0 ] || fail "the program ($1) ended with $status"
}

thanks_recorded() { grep -q '^Settings/Thanks=1$' "$settings"; }

# 1. A first run.
run_and_quit "first run"
thanks_recorded || fail "the end of the first run did not happen: $(cat "$settings")"
nothing_sent
echo "first run: nothing opened, no connect"

# 2. The survey switched on, the end of the first run again.
grep -v '^Settings/Thanks=' "$settings" > "$work/settings.new"
printf 'Software/SVar=Surveyon\n' >> "$work/settings.new"
mv "$work/settings.new" "$settings"
chmod 600 "$settings"
run_and_quit "survey on"
thanks_recorded || fail "the end of the run with the survey did not happen"
nothing_sent
echo "survey on: no survey timer"

# 3. A crash, and the next start.
start_program pid
wait_for "the main window (to crash)" found_window
kill -SEGV "$pid"
end_of "$pid"
[ "$status" != 0 ] || fail "the crashed program ended with 0"
reports="$HOME/.local/state/tessary/CrashReports"
has_report() { compgen -G "$reports/*" >/dev/null; }
wait_for "the crash report" has_report
markers() { compgen -G "$XDG_CACHE_HOME/tessary/_tessary_rl_*" >/dev/null; }
markers || fail "the crashed run left no marker"
start_program pid
wait_for "the main window after the crash" found_window
marker_gone() { ! markers; }
wait_for "the crashed run's marker to be read" marker_gone
wait_for "the start screen after the crash" found_start_screen
[ -z "$(window_named 'Abnormal Termination')" ] || fail "the crash question was asked"
# A question on screen would hold the quit: the program ends only without one.
give_keyboard "$start_screen"
xdotool key ctrl+q
end_of "$pid"
[ "$status" = 0 ] || fail "the start after the crash ended with $status"
has_report || fail "the crash report did not stay on disk"
nothing_sent
echo "after a crash: nothing asked, nothing opened, the report kept"
