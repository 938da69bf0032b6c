#!/usr/bin/env bash
# Sending an archive by e-mail with the real program on a virtual X display,
# through the mail program (a fake xdg-email on PATH that records its
# arguments). Checked on disk:
#  1. the classic dialog: the user's "archive.lck" beside the new archive is
#     unchanged byte for byte and no lock file is left; the mail program was
#     given the archive; the send is counted ("UsageStats"/"email" = 1); then
#     an empty subject allowed with "Yes" composes without "--subject";
#  2. the drawn form: an invalid recipient shows its message at Send To (the
#     picture of that row changes) and nothing reaches the mail program.
set -euo pipefail
program="$(realpath "$1")"
app="$(cd "$(dirname "$0")/../../app" && pwd)"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$app/program/on-xvfb.sh" "$0" "$@"; fi
source "$app/program/xsession.sh"

mkdir -p "$work/bin" "$work/docs" "$XDG_CONFIG_HOME/tessary"
cat > "$work/bin/xdg-email" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$work/xdg-email.args.new" && mv "$work/xdg-email.args.new" "$work/xdg-email.args"
EOF
chmod 755 "$work/bin/xdg-email"
export PATH="$work/bin:$PATH"
settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
# settings_with <split-test codes>: the mail program as the method, the
# settings seen, and the send form the codes choose (kept: an installation
# already counted, so its first run does not draw them anew).
settings_with() {
  printf '# Tessary settings 1\nSettings/InstallDate=%s\nSettings/CurrentVersion=12.00\n' $(($(date +%s) + 86400)) > "$settings"
  printf 'Email/SetViewed=1\nEmail/UseAppleMail=1\nEmail/UseSendMail=0\nEmail/UseSMTPHost=0\nEmail/SendDirect=0\n' >> "$settings"
  printf 'Software/SVar=%s\n' "$1" >> "$settings"
}
setting() { sed -n "s|^$1=||p" "$settings" 2>/dev/null | head -1; }
args_recorded() { [ -s "$work/xdg-email.args" ]; }
ended() { ! running "$1"; }

# --- 1. The classic dialog ---------------------------------------------------
settings_with TESSARYNewemaildlgoff
printf 'the archived text\n' > "$work/docs/archive.txt"
printf 'user data\n' > "$work/docs/archive.lck"
cp "$work/docs/archive.lck" "$work/user-lck.copy"
printf '%s\n' "$work/docs/archive.txt" > "$work/list.txt"

# "-EmZip list": the listed file zipped into archive.zip beside it, then the
# e-mail command on it.
start_program first -EmZip "$work/list.txt"
wait_for "the Send Archive as Email dialog" has_window '^Send Archive as Email$'
dialog="$(window_named '^Send Archive as Email$')"
give_keyboard "$dialog"
xdotool key ctrl+a  # the last recipient may be there already
xdotool type --delay 20 "you@example.org"
xdotool key Tab
xdotool type --delay 20 "The archive"
xdotool key Return
wait_for "the mail program to be handed the message" args_recorded
# "Email Ready": the message waits in the mail program.
answer_box "the Email Ready box" "$dialog"
usage_counted() { [ "$(setting UsageStats/email)" = 1 ]; }
wait_for "the send to be counted" usage_counted

grep -qx -- "--attach" "$work/xdg-email.args" || fail "no attachment was handed over: $(cat "$work/xdg-email.args")"
grep -qx -- "$work/docs/archive.zip" "$work/xdg-email.args" || fail "the archive was not attached"
grep -qx -- "--subject" "$work/xdg-email.args" || fail "the subject typed was not handed over"
unzip -tq "$work/docs/archive.zip" >/dev/null || fail "the archive sent is not a sound zip"
cmp -s "$work/docs/archive.lck" "$work/user-lck.copy" || fail "the user's archive.lck was changed or deleted"
leftovers="$(find "$work/docs" -name '*tessary-lock*')"
[ -z "$leftovers" ] || fail "a lock file was left: $leftovers"
echo "the classic dialog composed the message; archive.lck unchanged; no lock file left; counted once"

# A modal window holds the program's keys back: Ctrl+Q goes once the send
# dialog has closed.
wait_for "the send dialog to close" window_gone "$dialog"
give_keyboard_to_main "$first"
xdotool key ctrl+q
end_of "$first"

# The empty subject, allowed: composed without "--subject".
rm -f "$work/xdg-email.args"
printf 'more text\n' > "$work/docs/second.txt"
printf '%s\n' "$work/docs/second.txt" > "$work/list.txt"
start_program second -EmZip "$work/list.txt"
wait_for "the Send Archive as Email dialog" has_window '^Send Archive as Email$'
dialog="$(window_named '^Send Archive as Email$')"
give_keyboard "$dialog"
xdotool key ctrl+a  # the last recipient may be there already
xdotool type --delay 20 "you@example.org"
xdotool key Return
# "Subject Field is empty. Do you wish to proceed?": "Yes" is its default.
answer_box "the Empty Subject question" "$dialog"
wait_for "the mail program to be handed the message" args_recorded
if grep -qx -- "--subject" "$work/xdg-email.args"; then fail "an empty subject was handed over: $(cat "$work/xdg-email.args")"; fi
grep -qx -- "$work/docs/second.zip" "$work/xdg-email.args" || fail "the second archive was not attached"
answer_box "the Email Ready box" "$dialog"
echo "an allowed empty subject composed without --subject"
wait_for "the send dialog to close" window_gone "$dialog"
give_keyboard_to_main "$second"
xdotool key ctrl+q
end_of "$second"

# --- 2. The drawn form ---------------------------------------------------------
settings_with TESSARYNewemaildlgon
rm -f "$work/xdg-email.args"
printf 'third\n' > "$work/docs/third.txt"
printf '%s\n' "$work/docs/third.txt" > "$work/list.txt"
start_program third -EmZip "$work/list.txt"
wait_for "the Send Email form" has_window '^Send Email$'
form="$(window_named '^Send Email$')"
give_keyboard "$form"
xdotool type --delay 20 "not an address"
# The message's bubble starts at the middle of the Send To field: the band
# to the right of the middle holds dark text on white then, neither the
# field's plain white (no message) nor the black of a list over it.
eval "$(xdotool getwindowgeometry --shell "$form")"
bubble_shown() {
  xdotool windowraise "$form" 2>/dev/null  # the program may put its main window over the form
  import -window "$form" -crop "$((WIDTH / 2 - 100))x22+$((WIDTH / 2 + 60))+27" +repage "$work/band.png" 2>/dev/null ||
    return 1
  local dark
  dark="$(convert "$work/band.png" -colorspace gray -threshold 50% -negate -format '%[fx:mean]' info:)"
  awk -v d="$dark" 'BEGIN { exit !(d > 0.02 && d < 0.5) }'
}
bubble_shown && fail "a message shows before Send"
# A click on Send (the first click may only close the list of earlier
# recipients under the field).
press_send() { xdotool mousemove $((X + WIDTH - 40)) $((Y + HEIGHT - 26)) click 1; bubble_shown; }
wait_for "the message at Send To" press_send
has_window '^Send Email$' || fail "the form closed on an invalid recipient"
[ ! -e "$work/xdg-email.args" ] || fail "an invalid recipient reached the mail program"
echo "the drawn form shows its message at Send To and keeps the message from the mail program"
give_keyboard "$form"
xdotool key Escape
wait_for "the form to close" window_gone "$form"
give_keyboard_to_main "$third"
xdotool key ctrl+q
end_of "$third"
echo "PASS"
