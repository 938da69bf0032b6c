#!/usr/bin/env bash
# Command words and the forms that do their work started on a desktop where
# Tessary already runs: each works in its own process, shows no window, ends
# with its exit status, and the running instance is not asked to do anything.
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

start_program first
wait_for "the main window" has_main_window
socket_listens() { [ -S "$(find "$XDG_RUNTIME_DIR" -name '.spipe.Tessary' -print -quit)" ]; }
wait_for "the single-instance socket" socket_listens

mkdir -p "$work/docs/tree"
echo text > "$work/docs/tree/a.txt"
(cd "$work/docs" && zip -qr a.zip tree && cp a.zip b.zip) || fail "no archives"

cd "$work/docs"
run_program word UNZIP -a a.zip -d out -o
[ "$status" = 0 ] || fail "UNZIP ended with $status"
[ "$(cat "$work/word.out")" = "Extracted $work/docs/a.zip." ] || fail "UNZIP printed: $(cat "$work/word.out")"
diff -r "$work/docs/tree" "$work/docs/out/tree" || fail "UNZIP extracted something else"

run_program missing unzip -a missing.zip -d out
[ "$status" = 1 ] || fail "UNZIP of a missing archive ended with $status"

run_program extract -extract b.zip
[ "$status" = 0 ] || fail "-extract ended with $status"
cd "$work"
diff -r "$work/docs/tree" "$work/docs/b/tree" || fail "-extract extracted something else"

# Nothing was handed over: the running instance's log names no hand-over.
find "$HOME" -name 'Tessary.log' -print0 | xargs -0 -r cat > "$work/log.txt"
grep -q "handed over by another start" "$work/log.txt" && fail "a word was handed to the running instance"
has_main_window "$first" || fail "the running instance went away"

# Ended as the session ends it (no window lookup racing the words' own
# short-lived windows).
kill -TERM "$first"
end_of "$first"
[ "$status" = 0 ] || fail "the first instance ended with $status"
echo "words and -extract ran in their own processes beside a running instance"
