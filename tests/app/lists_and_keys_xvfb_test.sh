#!/usr/bin/env bash
# Lists and keys with the real mouse and keyboard under a window manager:
#  1. Settings: Down and Return in the open compression-level list choose a
#     level and leave Settings open; Escape in the open list closes the list
#     only; then Return is OK and the chosen level is saved.
#  2. Send Archive as Email: Tab from the subject into the body, then typing:
#     the typed words reach the mail program; Email Settings: a plain click
#     on the server list's arrow leaves the list open, and Return in it
#     leaves Email Settings open.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "$0")/../support/desktop/real_input.sh"

mkdir -p "$work/bin" "$work/docs" "$XDG_CONFIG_HOME/tessary"
cat > "$work/bin/xdg-email" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$work/xdg-email.args.new" && mv "$work/xdg-email.args.new" "$work/xdg-email.args"
EOF
chmod 755 "$work/bin/xdg-email"
export PATH="$work/bin:$PATH"
settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
# The mail program as the method, the settings seen, the classic send dialog.
{
  printf '# Tessary settings 1\nSettings/InstallDate=%s\nSettings/CurrentVersion=12.00\n' $(($(date +%s) + 86400))
  printf 'Email/SetViewed=1\nEmail/UseAppleMail=1\nEmail/UseSendMail=0\nEmail/UseSMTPHost=0\nEmail/SendDirect=0\n'
  printf 'Software/SVar=TESSARYNewemaildlgoff\n'
} > "$settings"
setting() { sed -n "s|^$1=||p" "$settings" 2>/dev/null | head -1; }

# An open list is a window of its own over the dialog, not managed by the
# window manager: the program's override-redirect windows on screen.
open_lists() {
  local window count=0
  for window in $(find_windows --onlyvisible --class tessary); do
    xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && count=$((count + 1))
  done
  echo "$count"
}
list_open() { [ "$(open_lists)" -gt 0 ]; }
list_closed() { [ "$(open_lists)" -eq 0 ]; }
# still_open <window>: the window is on screen after a screenshot, a round
# trip through the X server after the keys before it were handled.
still_open() { screenshot "$work/shot.png" && ! window_gone "$1"; }

# --- 1. Settings ---------------------------------------------------------------------
printf 'the archived text\n' > "$work/docs/archive.txt"
(cd "$work/docs" && zip -q "$work/some.zip" archive.txt)
cd "$work"
start_program first some.zip
wait_for "the main window" has_window '^Tessary File Compression - some\.zip$'
main="$(window_named '^Tessary File Compression - some\.zip$')"
activate "$main"
keys ctrl+comma
wait_for "Settings" has_window '^Tessary Settings$'
prefs="$(window_named '^Tessary Settings$')"
activate "$prefs"
window_geometry "$prefs"
# The compression-level list: right of its label, the third row of the
# first group.
level_x=$((WIDTH * 43 / 100))
level_y=$((HEIGHT * 25 / 100))
before_level="$(setting Settings/LastCompressionLevel)"
click_at "$prefs" "$level_x" "$level_y"
wait_for "the compression-level list to open" list_open
keys Down Return
wait_for "the list to close on Return" list_closed
still_open "$prefs" || fail "Return in the open list closed Settings as well"
click_at "$prefs" "$level_x" "$level_y"
wait_for "the compression-level list to open again" list_open
keys Escape
wait_for "the list to close on Escape" list_closed
still_open "$prefs" || fail "Escape in the open list closed Settings as well"
echo "Return and Escape in the open list left Settings open"
activate "$prefs"
keys Return
wait_for "Settings to close on Return" window_gone "$prefs"
level_saved() { [ "$(setting Settings/LastCompressionLevel)" != "$before_level" ]; }
wait_for "the chosen level to be saved" level_saved
echo "the level chosen with Return was saved: '$before_level' became '$(setting Settings/LastCompressionLevel)'"

# --- 2. The send dialog ------------------------------------------------------------------
activate "$main"
keys ctrl+q
end_of "$first"
printf '%s\n' "$work/docs/archive.txt" > "$work/list.txt"
start_program second -EmZip "$work/list.txt"
wait_for "the Send Archive as Email dialog" has_window '^Send Archive as Email$'
dialog="$(window_named '^Send Archive as Email$')"
activate "$dialog"
keys ctrl+a
type_text "you@example.org"
keys Tab
type_text "The archive"
keys Tab
type_text "Words typed after Tab"
window_geometry "$dialog"
# Email Settings, over the send dialog.
click_at "$dialog" "$((WIDTH * 74 / 100))" "$((HEIGHT - 76))"
wait_for "Email Settings" has_window '^Email Settings$'
mail_settings="$(window_named '^Email Settings$')"
activate "$mail_settings"
window_geometry "$mail_settings"
# "Use SMTP ..." enables the server list; then one plain click on its arrow.
click_at "$mail_settings" 37 "$((HEIGHT * 30 / 100))"
click_at "$mail_settings" "$((WIDTH - 44))" "$((HEIGHT * 39 / 100))"
wait_for "the server list to open" list_open
screenshot "$work/shot.png"
list_open || fail "the server list closed again after the click"
echo "a plain click on the server list's arrow left the list open"
keys Down Return
wait_for "the server list to close on Return" list_closed
still_open "$mail_settings" || fail "Return in the open server list closed Email Settings as well"
echo "Return in the open server list left Email Settings open"
activate "$mail_settings"
keys Escape
wait_for "Email Settings to close on Escape" window_gone "$mail_settings"
activate "$dialog"
window_geometry "$dialog"
# Send: the default button, bottom right.
click_at "$dialog" "$((WIDTH - 70))" "$((HEIGHT - 24))"
args_recorded() { [ -s "$work/xdg-email.args" ]; }
wait_for "the mail program to be handed the message" args_recorded
grep -q "Words typed after Tab" "$work/xdg-email.args" ||
  fail "the words typed after Tab did not reach the body: $(cat "$work/xdg-email.args")"
echo "the words typed after Tab reached the message's body"
answer_box "the Email Ready box" "$dialog"
wait_for "the send dialog to close" window_gone "$dialog"
give_keyboard_to_main "$second"
keys ctrl+q
end_of "$second"
echo PASS
