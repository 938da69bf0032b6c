#!/usr/bin/env bash
# Records what the Debian tools print, as the tests' data files: the 7-Zip
# tool's listings and messages (tests/formats/sevenzip/data) and zipcloak's
# conversations on its terminal (tests/archive/zip/data). Every file is made
# here from archives of our own; run it again after a tool's version changed.
# Output files: <name>.out (standard output), <name>.err (standard error) and
# <name>.status (the exit status).
set -euo pipefail
cd "$(dirname "$0")/../tests"
tests=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TZ=UTC

# --- 7zz -------------------------------------------------------------------
seven=$tests/formats/sevenzip/data
mkdir -p "$seven"
cd "$work"
mkdir -p tree/sub tree/empty
printf 'alpha\n' > tree/a.txt
printf 'beta\n' > 'tree/sub/b c é.txt'
find tree -exec touch -h -d '2024-01-02 03:04:05' {} +
7zz a -ms=on solid.7z tree > /dev/null
7zz a -p'fixture secret' -mhe=on names.7z tree > /dev/null
7zz a -p'fixture secret' data.7z tree > /dev/null
7zz a -tzip x.zip tree > /dev/null
tar cf t.tar tree && gzip -n t.tar
printf 'this is no archive' > junk.7z
record7() {  # name, arguments...
  local name=$1
  shift
  set +e
  7zz "$@" < /dev/null > "$seven/$name.out" 2> "$seven/$name.err"
  echo $? > "$seven/$name.status"
  set -e
}
record7 solid-7z-list l solid.7z
record7 solid-7z-technical l -slt solid.7z
record7 x-zip-technical l -slt x.zip
record7 t-tar-gz-technical l -slt t.tar.gz
record7 junk-list l junk.7z
record7 names-wrong-password-list l -p'not it' names.7z
record7 names-no-password-list l names.7z
record7 data-right-password-test t -p'fixture secret' data.7z
record7 data-wrong-password-test t -p'not it' data.7z

# --- zipcloak on its terminal ----------------------------------------------
zipdata=$tests/archive/zip/data
mkdir -p "$zipdata"
# Runs zipcloak on a terminal without echo or CR before LF, as the program's
# tool runner does, answering each password prompt with the given password.
converse() {  # name, password, zipcloak arguments...
  local name=$1 password=$2
  shift 2
  python3 - "$zipdata/$name" "$password" "$@" <<'PY'
import os, pty, sys, termios, time
out, password, args = sys.argv[1], sys.argv[2].encode() + b"\n", sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    attrs = termios.tcgetattr(0)
    attrs[1] &= ~termios.ONLCR
    attrs[3] &= ~(termios.ECHO | termios.ECHONL)
    termios.tcsetattr(0, termios.TCSANOW, attrs)
    os.execvp("zipcloak", ["zipcloak"] + args)
text = b""
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    text += chunk
    if text.rstrip().endswith(b"password:"):
        # zipcloak flushes its terminal's input when it turns echo off: the
        # answer waits until it reads.
        time.sleep(0.5)
        os.write(fd, password)
status = os.waitpid(pid, 0)[1]
open(out + ".out", "wb").write(text)
open(out + ".status", "w").write("%d\n" % os.waitstatus_to_exitcode(status))
PY
}
cd "$work"
rm -f plain.zip && (cd tree && zip -q -r ../plain.zip a.txt)
cp plain.zip e.zip
converse zipcloak-encrypt 'pw' e.zip
converse zipcloak-encrypt-again 'pw' e.zip
cp e.zip d.zip
converse zipcloak-decrypt 'pw' -d d.zip
cp e.zip w.zip
# A wrong password that zipcloak's check byte turns away.
for guess in $(seq 1 400); do
  cp e.zip w.zip
  converse zipcloak-decrypt-wrong-password "wrong$guess" -d w.zip
  grep -q 'wrong password' "$zipdata/zipcloak-decrypt-wrong-password.out" && break
done
converse zipcloak-decrypt-unencrypted 'pw' -d plain.zip
printf 'not a zip at all' > junk.zip
converse zipcloak-junk 'pw' junk.zip
