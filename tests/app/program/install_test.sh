#!/usr/bin/env bash
# `cmake --install` makes a tree the desktop knows as an archive manager: the
# program, its rar library, its resources, a valid desktop entry and the icon
# in the hicolor theme; the installed program runs from that tree.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/tessary lib/tessary/libunrarx64.so share/tessary/icons/tessary.svg \
            share/applications/tessary.desktop share/icons/hicolor/scalable/apps/tessary.svg \
            share/icons/hicolor/48x48/apps/tessary.png share/icons/hicolor/256x256/apps/tessary.png; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/tessary" ] || fail "bin/tessary is not a program"
# The tree says its version, so a later installer keeps a same or newer one.
[ "$(cat "$prefix/share/tessary/version")" = "12.00" ] || fail "share/tessary/version is not 12.00"

desktop-file-validate "$prefix/share/applications/tessary.desktop" || fail "the desktop entry does not validate"

for size in 48 256; do
  got="$(identify -format '%w %h %m' "$prefix/share/icons/hicolor/${size}x${size}/apps/tessary.png")"
  [ "$got" = "$size $size PNG" ] || fail "the ${size} px icon is $got"
done

# The installed program answers its modes from the installed tree, with a
# private home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
status=0
"$prefix/bin/tessary" -elevated x || status=$?
[ "$status" = 1 ] || fail "-elevated x ended with $status"
echo "installed tree complete"
