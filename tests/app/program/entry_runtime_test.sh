#!/usr/bin/env bash
# The program's entry carries its own C++ library, zlib and libdeflate and
# exports none of their functions: it needs no shared library but the C
# library's and the compiler's run-time, and when it shows a window (on a
# virtual X display, with an archive open) neither the shared C++ library nor
# the toolkit binds a C++ library function to the entry's copy. Usage:
# entry_runtime_test.sh <program> <shared C++ library>
set -euo pipefail
program="$(realpath "$1")"
cxx_library="$(realpath "$2")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')"
[ "$needed" = "ld-linux-x86-64.so.2 libc.so.6 libgcc_s.so.1 libm.so.6 " ] || fail "the entry needs: $needed"

nm -D --defined-only "$cxx_library" | awk '$2 ~ /^[TWi]$/ { sub(/@.*/, "", $3); print $3 }' | sort -u \
  > "$work/cxx-functions"
nm -D --defined-only "$program" | awk '$2 ~ /^[TWi]$/ { print $3 }' | sort -u > "$work/exported"
shared="$(comm -12 "$work/cxx-functions" "$work/exported" | head -5)"
[ -z "$shared" ] || fail "the entry exports functions of the C++ library: $shared"

mkdir -p "$work/in"
printf 'entry runtime\n' > "$work/in/a.txt"
(cd "$work/in" && zip -q "$work/a.zip" a.txt)
LD_DEBUG=bindings LD_DEBUG_OUTPUT="$work/bindings" start_program window "$work/a.zip"
wait_for "the archive's window" has_window '^Tessary File Compression - a\.zip$'
kill -TERM "$window"
end_of "$window"

# What the window program and the libraries it loads bound to the entry.
grep -h "to $program \[0\]: normal symbol" "$work"/bindings.* \
  | sed 's/.*normal symbol `\([^'"'"']*\).*/\1/' | sort -u > "$work/bound-to-entry"
grep -q "binding file .*libtessary-window.so \[0\] to $program \[0\]" "$work"/bindings.* \
  || fail "the window program bound nothing to the entry (no bindings recorded?)"
wrong="$(comm -12 "$work/cxx-functions" "$work/bound-to-entry" | head -5)"
[ -z "$wrong" ] || fail "C++ library functions bound to the entry's copy: $wrong"
echo "PASS"
