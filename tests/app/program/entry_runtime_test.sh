#!/usr/bin/env bash
# A process that shows a window runs one C++ run-time, one zlib and one
# libdeflate: the program started on a virtual X display with an archive
# open maps each shared library once, the entry holds no copy of any of
# them, and the entry does not need the toolkit (the window library is
# loaded only for a start that shows one). Usage: entry_runtime_test.sh <program>
set -euo pipefail
program="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi
source "$(dirname "$0")/xsession.sh"

needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')"
for library in libstdc++.so.6 libz.so.1 libdeflate.so.0; do
  [[ " $needed" == *" $library "* ]] || fail "the entry does not load the shared $library; it needs: $needed"
done
[[ "$needed" != *libQt6* && "$needed" != *libtessary-window* ]] || fail "the entry needs window libraries: $needed"

mkdir -p "$work/in"
printf 'entry runtime\n' > "$work/in/a.txt"
(cd "$work/in" && zip -q "$work/a.zip" a.txt)
start_program window "$work/a.zip"
wait_for "the archive's window" has_window '^Tessary File Compression - a\.zip$'
# The files the window process maps, each once.
awk 'NF >= 6 && $6 ~ /^\// { print $6 }' "/proc/$window/maps" | sort -u > "$work/mapped"
kill -TERM "$window"
end_of "$window"
grep -q '/libtessary-window\.so$' "$work/mapped" || fail "the window library is not mapped: $(cat "$work/mapped")"
grep -q '/libQt6Widgets\.so' "$work/mapped" || fail "the toolkit is not mapped: $(cat "$work/mapped")"

# mapped_once <file name pattern> <what>: the one mapped file of that name.
mapped_once() {
  local files count
  files="$(grep -E "/$1\$" "$work/mapped" || true)"
  count="$(grep -c . <<<"$files" || true)"
  [ "$count" = 1 ] || fail "$count copies of $2 mapped: $files"
  printf '%s' "$files"
}
cxx_library="$(mapped_once 'libstdc\+\+\.so[.0-9]*' "the C++ library")"
zlib="$(mapped_once 'libz\.so[.0-9]*' "zlib")"
libdeflate="$(mapped_once 'libdeflate\.so[.0-9]*' "libdeflate")"

# No copy inside the entry: none of the functions those libraries define for
# themselves (not the templates every user instantiates, which are weak) is
# defined by the entry, in its exported or its own symbols.
strong_functions() { awk '$2 == "T" { sub(/@.*/, "", $3); print $3 }' | sort -u; }
{ nm --defined-only "$program" 2>/dev/null || true; nm -D --defined-only "$program"; } | strong_functions \
  > "$work/entry-functions"
for library in "$cxx_library" "$zlib" "$libdeflate"; do
  nm -D --defined-only "$library" | strong_functions > "$work/library-functions"
  [ "$(wc -l < "$work/library-functions")" -gt 10 ] || fail "$library lists hardly any functions"
  copied="$(comm -12 "$work/library-functions" "$work/entry-functions" | head -5)"
  [ -z "$copied" ] || fail "the entry carries its own copy of $library: $copied"
done
echo "PASS"
