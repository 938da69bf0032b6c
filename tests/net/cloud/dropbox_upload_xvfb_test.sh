#!/usr/bin/env bash
# Upload to Dropbox with the real program on a virtual X display, against
# loopback HTTPS stand-ins for Dropbox's sign-in, API and content hosts
# (dropbox_standin.py), named through the settings section "Endpoints" and
# trusted through OpenSSL's SSL_CERT_FILE (a self-signed certificate made here).
# A fake xdg-open on PATH plays the browser: it first sends a stray "GET /" to
# the program's loopback receiver, which must answer 404 and keep waiting, and
# then signs in through the stand-in's page, which sends it on to the
# receiver with the code. The service hands out an access token far longer
# than 259 bytes. Checked:
#  - the stray request got 404 and the real redirect the signed-in page;
#  - the program ends the upload with its outcome box;
#  - the stand-in got the token whole in "Authorization: Bearer";
#  - the file the stand-in stored is the archive, byte for byte.
set -euo pipefail
program="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
app="$(cd "$here/../../app" && pwd)"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$app/program/on-xvfb.sh" "$0" "$@"; fi
source "$app/program/xsession.sh"

standin="$work/standin"
mkdir -p "$work/bin" "$work/docs" "$standin" "$XDG_CONFIG_HOME/tessary"

# The stand-ins' certificate: for "localhost", its own issuer.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
        -addext subjectAltName=DNS:localhost -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.err" ||
  fail "no certificate could be made: $(cat "$work/openssl.err")"
python3 "$here/dropbox_standin.py" "$standin" "$work/cert.pem" "$work/key.pem" test-app-key \
        >"$work/standin.out" 2>"$work/standin.err" &
started+=("$!")
ports_known() { [ -s "$standin/ports" ]; }
wait_for "the stand-ins to listen" ports_known
port() { sed -n "s/^$1=//p" "$standin/ports"; }

# The browser: records the page it was asked to open and does its work
# apart, as a desktop's browser does, so that xdg-open ends at once.
cat > "$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >> "$work/xdg-open.urls"
setsid "$work/bin/browser" "\$1" </dev/null >>"$work/browser.log" 2>&1 &
exit 0
EOF
cat > "$work/bin/browser" <<EOF
#!/usr/bin/env bash
set -u
url="\$1"
query="\${url#*\?}"
param() { printf '%s\n' "\$query" | tr '&' '\n' | sed -n "s/^\$1=//p" | head -1; }
decoded() { local value="\${1//+/ }"; printf '%b' "\${value//%/\\\\x}"; }
redirect="\$(decoded "\$(param redirect_uri)")"
# A stray request to the receiver first, as any local program could send.
curl -s -o "$work/stray.page" -w '%{http_code}' --max-time 60 "\$redirect/" > "$work/stray.status.new"
mv "$work/stray.status.new" "$work/stray.status"
# Then the sign-in: the service's page sends the browser on to redirect_uri.
curl -s -L --cacert "$work/cert.pem" --max-time 60 -o "$work/browser.page" -w '%{http_code}' "\$url" \
     > "$work/browser.status.new"
mv "$work/browser.status.new" "$work/browser.status"
EOF
chmod 755 "$work/bin/xdg-open" "$work/bin/browser"
export PATH="$work/bin:$PATH" SSL_CERT_FILE="$work/cert.pem"

settings="$XDG_CONFIG_HOME/tessary/com.orvelsoftware.tessary.conf"
{
  printf '# Tessary settings 1\nSettings/InstallDate=%s\nSettings/CurrentVersion=12.00\n' $(($(date +%s) + 86400))
  printf 'CloudKeys/DropboxAppKey=test-app-key\n'
  for host in web api content; do printf 'Endpoints/dropbox-%s=localhost:%s\n' "$host" "$(port "$host")"; done
} > "$settings"

# An archive with a little of everything: text and bytes of every value.
printf 'the archived text\n' > "$work/docs/notes.txt"
head -c 300000 /dev/urandom > "$work/docs/random.bin"
(cd "$work/docs" && zip -q "$work/docs/Report.zip" notes.txt random.bin)

cd "$work/docs"
start_program first Report.zip
archive_window() { window_named '^Tessary File Compression - Report\.zip$'; }
found_archive_window() { main="$(archive_window)"; [ -n "$main" ]; }
wait_for "the window titled with the archive's name" found_archive_window

# File > Upload to Cloud > Upload to Dropbox. The application's menu comes
# first on the bar: a click opens it, Right goes on to File with its first
# item chosen, and from there Up goes round to Launch, Burn... and Upload to
# Cloud, whose submenu Right opens on its one item. Each open menu is a
# window of its own, named after the program.
give_keyboard "$main"
# (A menu's name is only in _NET_WM_NAME, which a search by name does not
# read: every visible window's name is looked at instead.)
menus() {
  local window
  for window in $(find_windows --onlyvisible --name '' | sort); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" != tessary ] || echo "$window"
  done
}
menus_open() { [ "$(menus | wc -l)" -eq "$1" ]; }
other_menu() { [ "$(menus)" != "$1" ] && menus_open 1; }
# A click before the window takes input opens nothing: clicked again when
# no menu came within two seconds.
open_first_menu() {
  menus_open 1 && return 0
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 18)) $((Y + 10)) click 1
  local deadline=$((SECONDS + 2))
  until menus_open 1; do [ "$SECONDS" -lt "$deadline" ] || return 1; sleep 0.05; done
}
wait_for "the application's menu" open_first_menu
first_menu="$(menus)"
# Right goes on to File. On a busy machine the menu may close instead of
# taking the key: with no menu left open, it is opened again and the key
# sent again. While the first menu stays open the key is on its way, and no
# second one is sent (it would go on past File).
right_sent=0
open_file_menu() {
  other_menu "$first_menu" && return 0
  if [ "$(menus | wc -l)" -eq 0 ]; then
    open_first_menu || return 1
    first_menu="$(menus)"
    right_sent=0
  fi
  if [ "$right_sent" -eq 0 ]; then
    xdotool key Right
    right_sent=1
  fi
  local deadline=$((SECONDS + 2))
  until other_menu "$first_menu"; do [ "$SECONDS" -lt "$deadline" ] || return 1; sleep 0.05; done
}
wait_for "the File menu" open_file_menu
xdotool key Up Up Up Right
wait_for "the Upload to Cloud submenu" menus_open 2
# The sign-in window starts the browser at once, and closes once the browser
# has signed in: on a quick machine before it is seen. Either tells that it
# was shown.
signin_shown() { has_window '^Dropbox Authorization$' || [ -s "$work/xdg-open.urls" ]; }
# Return on the submenu's item; pressed again only while the submenu is still
# open after two seconds (a key that came before its item was chosen).
choose_dropbox() {
  signin_shown && return 0
  menus_open 2 && xdotool key Return
  local deadline=$((SECONDS + 2))
  until signin_shown; do [ "$SECONDS" -lt "$deadline" ] || return 1; sleep 0.05; done
}
wait_for "the Dropbox sign-in window" choose_dropbox

stray_answered() { [ -s "$work/stray.status" ]; }
wait_for "the browser's stray request to be answered" stray_answered
[ "$(cat "$work/stray.status")" = 404 ] || fail "the stray GET / was answered $(cat "$work/stray.status"), not 404"
browser_done() { [ -s "$work/browser.status" ]; }
wait_for "the browser to finish the sign-in" browser_done
[ "$(cat "$work/browser.status")" = 200 ] || fail "the redirect was answered $(cat "$work/browser.status"): $(cat "$work/browser.log")"
grep -q "The sign-in is finished" "$work/browser.page" || fail "the browser was not shown the signed-in page"
echo "the stray request got 404; the real redirect finished the sign-in"

# The outcome box, once the upload went.
uploaded() { grep -q '^content POST /2/files/upload' "$standin/requests.log" 2>/dev/null; }
wait_for "the upload to reach the stand-in" uploaded
answer_box "the upload's outcome box" "$main"


token="$(cat "$standin/access.token")"
auth="$(cat "$standin/upload.authorization")"
[ "${#token}" -gt 259 ] || fail "the stand-in's token is only ${#token} bytes"
[ "$auth" = "Bearer $token" ] || fail "the upload came with a ${#auth}-byte Authorization, not the ${#token}-byte token whole: $auth"
stored="$standin/store$work/docs/Report.zip"
[ -f "$stored" ] || fail "nothing was stored at the stand-in under $work/docs/Report.zip: $(find "$standin/store" -type f)"
cmp "$stored" "$work/docs/Report.zip" || fail "the stored file differs from the archive"
unzip -tq "$stored" >/dev/null || fail "the stored archive is not a sound zip"
grep -q '^api POST /oauth2/token 200$' "$standin/requests.log" || fail "no code exchange: $(cat "$standin/requests.log")"
echo "the stand-in got the ${#token}-byte token whole and stored the archive byte for byte"

give_keyboard "$main"
xdotool key ctrl+q
end_of "$first"
echo "PASS"
