#!/usr/bin/env bash
# The related programs' installer outlives the program that started it: the
# real program on a virtual X display with a fresh home and a component
# server that cannot be reached. The first run's wizard offers the optional
# programs; one is checked and Next pressed; the main window comes up and is
# quit with Ctrl+Q. The "Optional Programs and Extras" window of the
# installer process is still shown after that, and its process runs on.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# Nothing listens on port 9 of the loopback address: every download fails.
mkdir -p "$XDG_CONFIG_HOME/tessary"
printf 'Endpoints/components=127.0.0.1:9\n' > "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
chmod 600 "$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"

found_wizard() { wizard="$(window_named '^Installing Tessary v 12.00$')"; [ -n "$wizard" ]; }
found_installer() { installer_window="$(window_named '^Optional Programs and Extras$')"; [ -n "$installer_window" ]; }
found_start_screen() { start_screen="$(window_named '^Welcome to Tessary$')"; [ -n "$start_screen" ]; }

start_program pid
wait_for "the first run's wizard" found_wizard
# The first row's check box, then Next (the default button once a row is
# checked). The click is repeated until Return ends the wizard: on a loaded
# display the window can take a moment to take input.
check_and_go_on() {
  found_wizard || return 0
  xdotool mousemove --window "$wizard" 65 207 click 1 2>/dev/null || return 1
  focus_window "$wizard" || return 1
  xdotool key Return
  sleep 0.2
  ! found_wizard
}
wait_for "the wizard to end with a program chosen" check_and_go_on
wait_for "the related programs' installer window" found_installer
installer_pid="$(xdotool getwindowpid "$installer_window")"
[ -n "$installer_pid" ] && [ "$installer_pid" != "$pid" ] || fail "the installer window is not a process of its own"
started+=("$installer_pid")

# The program goes on to its main window and is quit from the start screen.
wait_for "the start screen" found_start_screen
give_keyboard "$start_screen"
xdotool key ctrl+q
end_of "$pid"
[ "$status" = 0 ] || fail "the program ended with $status"

# The installer is still there, window and process.
running "$installer_pid" || fail "the installer process ended with the program"
[ -n "$(window_named '^Optional Programs and Extras$')" ] || fail "the installer window went with the program"
grep -q -- '-installrelated' "/proc/$installer_pid/cmdline" || fail "the window is not the installer's"
echo "the related programs' installer outlives the program"
