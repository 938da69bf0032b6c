#!/usr/bin/env bash
# The file list opens with its names at its left edge on a real desktop: the
# window manager sizes a new window after it is shown, and the list must keep
# the names column at the edge through that, with no blank strip of the
# columns before it (a 7z shows few columns right of the names, which is
# where the strip appeared).
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "$0")/../support/desktop/real_input.sh"

mkdir -p "$work/src/docs"
printf 'a\n' > "$work/src/docs/a.txt"
printf 'top\n' > "$work/src/top.txt"
(cd "$work/src" && 7zz a -bso0 -bsp0 "$work/t.7z" docs top.txt)

cd "$work"
start_program first t.7z
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - t\.7z$'
main="$(window_named '^Tessary File Compression - t\.7z$')"
activate "$main"
window_geometry "$main"

# Right of the folder tree, where the names' icons and texts begin when the
# names column is at the edge; a strip of the columns before it leaves this
# band blank.
band="$((WIDTH * 12 / 100))x$((HEIGHT * 3 / 10))+$((X + WIDTH * 27 / 100))+$((Y + HEIGHT / 5))"
names_at_edge() {
  screenshot "$work/shot.png" || return 1
  [ "$(count_pixels "$work/shot.png" "$band" 'r < 0.3 && g < 0.3 && b < 0.3')" -gt 20 ]
}
wait_for "the names at the list's left edge" names_at_edge
# Once more after the window has settled: a later size change keeps them.
activate "$main"
window_geometry "$main"
band="$((WIDTH * 12 / 100))x$((HEIGHT * 3 / 10))+$((X + WIDTH * 27 / 100))+$((Y + HEIGHT / 5))"
names_at_edge || fail "the names left the list's edge after the window settled"
echo "the names start at the list's left edge"
