#!/usr/bin/env bash
# `tessary -installer` run by an unprivileged user from an installed tree, on
# a virtual X display, with a fresh home whose ~/.local is the install prefix.
# One run per state of the copy already in ~/.local:
#   none, older (11.50), without a version file: the program is copied in
#     (share/tessary/version says 12.00), and after the installer has ended
#     the installed copy's window is up and its desktop entry written;
#   the same version, a newer one (99.00): the installed copy is kept as it
#     was and started in place of the installer.
# Run as root, the program runs as "nobody" (setpriv); a user in an
# administrators' group installs into /usr/local, so the test skips there.
set -euo pipefail
build="$(realpath "$1")"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then TESSARY_ON_XVFB=1 exec "$(dirname "$0")/on-xvfb.sh" "$0" "$@"; fi

as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
elif id -nG | tr ' ' '\n' | grep -qx 'sudo\|wheel\|admin'; then
  echo "this user installs into /usr/local; the run needs a user without administrator rights"
  exit 77
fi

program=unused
source "$(dirname "$0")/xsession.sh"
# The unprivileged user reaches the installed tree and its own home.
chmod 711 "$work"
cmake --install "$build" --prefix "$work/source" >/dev/null
chmod -R a+rX "$work/source"
source_program="$work/source/bin/tessary"

# use_home <name>: a fresh home of its own for each run.
use_home() {
  export HOME="$work/$1" XDG_CONFIG_HOME="$work/$1/.config" XDG_DATA_HOME="$work/$1/.local/share" \
         XDG_CACHE_HOME="$work/$1/.cache" XDG_RUNTIME_DIR="$work/$1-run"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  prefix="$HOME/.local"
}
own_home() { [ "${#as_user[@]}" = 0 ] || chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR"; }

# fake_installed <version or "none">: an installed copy in ~/.local whose
# program writes its own path to a marker when it is started.
fake_installed() {
  mkdir -p "$prefix/bin" "$prefix/share/tessary"
  printf '#!/bin/sh\necho "$0" > "%s/kept-copy-started"\n' "$HOME" > "$prefix/bin/tessary"
  chmod 755 "$prefix/bin/tessary"
  [ "$1" = none ] || printf '%s\n' "$1" > "$prefix/share/tessary/version"
}

# installed_copy_pid: the process running ~/.local/bin/tessary, if any.
installed_copy_pid() {
  local exe
  exe="$({ find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$prefix/bin/tessary" 2>/dev/null || true; } | head -1)"
  [ -n "$exe" ] || return 1
  exe="${exe#/proc/}"
  echo "${exe%/exe}"
}
found_copy() { copy="$(installed_copy_pid)"; [ -n "$copy" ]; }
copy_window() { has_main_window "$copy"; }
has_desktop_entry() { [ -f "$XDG_DATA_HOME/applications/tessary.desktop" ]; }

# run_installer <name>: runs the installer to its end; it must end by itself.
run_installer() {
  own_home
  "${as_user[@]}" "$source_program" -installer >"$work/$1.out" 2>"$work/$1.err" &
  local installer=$!
  started+=("$installer")
  end_of "$installer"
  [ "$status" = 0 ] || fail "the installer ($1) ended with $status"
}

for state in none 11.50 without-version; do
  use_home "copy-$state"
  case "$state" in
    none) ;;
    without-version) fake_installed none ;;
    *) fake_installed "$state" ;;
  esac
  run_installer "copy-$state"
  [ ! -e "$HOME/kept-copy-started" ] || fail "($state) the copy that was there was started instead of a new one"
  cmp -s "$source_program" "$prefix/bin/tessary" || fail "($state) the program was not copied into $prefix"
  [ "$(cat "$prefix/share/tessary/version")" = 12.00 ] || fail "($state) the installed version is not 12.00"
  [ -f "$prefix/lib/tessary/libunrarx64.so" ] || fail "($state) the program's libraries were not copied"
  [ "${#as_user[@]}" = 0 ] || [ "$(stat -c %u "$prefix/bin/tessary")" = 65534 ] ||
    fail "($state) the copy was not made by the unprivileged user"
  # The installer has ended; the copy it started lives on and shows its window.
  wait_for "the installed copy ($state) to run" found_copy
  started+=("$copy")
  wait_for "the installed copy's window ($state)" copy_window
  wait_for "the installed copy's desktop entry ($state)" has_desktop_entry
  grep -qxF "Exec=\"$prefix/bin/tessary\" %F" "$XDG_DATA_HOME/applications/tessary.desktop" ||
    fail "($state) the desktop entry does not start the installed copy: $(cat "$XDG_DATA_HOME/applications/tessary.desktop")"
  kill "$copy"
  end_of_copy() { ! running "$copy"; }
  wait_for "the installed copy ($state) to end" end_of_copy
done

for version in 12.00 99.00; do
  use_home "keep-$version"
  fake_installed "$version"
  before="$(cat "$prefix/bin/tessary")"
  run_installer "keep-$version"
  [ "$(cat "$prefix/bin/tessary")" = "$before" ] || fail "($version) the installed copy was replaced"
  [ "$(cat "$prefix/share/tessary/version")" = "$version" ] || fail "($version) the installed version changed"
  [ ! -e "$prefix/lib/tessary" ] || fail "($version) libraries were copied over a kept installation"
  kept_started() { [ -s "$HOME/kept-copy-started" ]; }
  wait_for "the kept copy ($version) to be started" kept_started
  [ "$(cat "$HOME/kept-copy-started")" = "$prefix/bin/tessary" ] || fail "($version) another program was started"
done
echo "installer runs complete"
