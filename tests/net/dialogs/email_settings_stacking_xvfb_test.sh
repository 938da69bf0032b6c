#!/usr/bin/env bash
# E-mail not set up yet, with the real program on a virtual X display:
# "Open Email Settings" in the Email Configuration box brings the Email
# Settings window up above the main window. The display has no window
# manager, so the order is the X server's own ("xwininfo -children" lists
# the top-level windows top-most first).
set -euo pipefail
program="$(realpath "$1")"
app="$(cd "$(dirname "$0")/../../app" && pwd)"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$app/program/on-xvfb.sh" "$0" "$@"; fi
source "$app/program/xsession.sh"

mkdir -p "$work/bin" "$work/docs" "$XDG_CONFIG_HOME/tessary"
cat > "$work/bin/xdg-email" <<EOS
#!/bin/sh
printf '%s\n' "\$@" > "$work/xdg-email.args"
EOS
chmod 755 "$work/bin/xdg-email"
export PATH="$work/bin:$PATH"
settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
# An installation already counted, the classic send dialog, and no e-mail
# settings seen yet.
printf '# Tessary settings 1\nSettings/InstallDate=%s\nSettings/CurrentVersion=12.00\n' $(($(date +%s) + 86400)) > "$settings"
printf 'Software/SVar=TESSARYNewemaildlgoff\n' >> "$settings"

# stacking_place <window>: the window's place among the display's top-level
# windows, 1 for the top-most; empty when it is not there.
stacking_place() {
  xwininfo -root -children 2>/dev/null | awk -v id="$(printf '0x%x' "$1")" '$1 ~ /^0x/ { n++ } $1 == id { print n; exit }'
}

printf 'the archived text\n' > "$work/docs/archive.txt"
printf '%s\n' "$work/docs/archive.txt" > "$work/list.txt"
start_program first -EmZip "$work/list.txt"
wait_for "the main window" has_main_window "$first"
main="$(main_window "$first")"
# "Email configuration has not been set up yet. ...": "Open Email Settings"
# is its default button.
answer_box "the Email Configuration box" "$main"
wait_for "the Email Settings window" has_window '^Email Settings$'
settings_window="$(window_named '^Email Settings$')"
main="$(main_window "$first")"
[ -n "$main" ] || fail "the main window is gone"
settings_place="$(stacking_place "$settings_window")"
main_place="$(stacking_place "$main")"
[ -n "$settings_place" ] && [ -n "$main_place" ] ||
  fail "the windows are not both among the display's top-level windows: $(xwininfo -root -children)"
[ "$settings_place" -lt "$main_place" ] ||
  fail "the Email Settings window (place $settings_place) is not above the main window (place $main_place): $(xwininfo -root -children)"
echo "Email Settings is above the main window (places $settings_place and $main_place from the top)"

give_keyboard "$settings_window"
xdotool key Escape
wait_for "the Email Settings window to close" window_gone "$settings_window"
[ ! -e "$work/xdg-email.args" ] || fail "a message reached the mail program though the settings were cancelled"
echo "PASS"
