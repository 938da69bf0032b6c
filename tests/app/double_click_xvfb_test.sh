#!/usr/bin/env bash
# Double clicks with the real mouse, as the X server and a window manager give
# them: in the file list a double click on a file row opens the file (its
# copy handed to the desktop's opener holds the entry's bytes) and one on a
# folder row goes into the folder (the folder tree selects it); in the folder
# tree a double click folds a folder and another unfolds it.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "$0")/../support/desktop/real_input.sh"

mkdir -p "$work/src/docs/inner"
printf 'hello\n' > "$work/src/docs/a.txt"
printf 'deep\n' > "$work/src/docs/inner/b.txt"
printf 'top of the archive\n' > "$work/src/top.txt"
(cd "$work/src" && zip -qr "$work/some.zip" docs top.txt)
record_xdg_open

cd "$work"
start_program first some.zip
wait_for "the window titled with the archive's name" has_window '^Tessary File Compression - some\.zip$'
main="$(window_named '^Tessary File Compression - some\.zip$')"
activate "$main"
window_geometry "$main"

# The list's rows, found in a screenshot before anything in the list is
# selected: bands of dark text right of the folder tree, below the archive
# folder's strip and the column header. The tree's rows line up with the
# list's: its first row, the archive's own and selected, beside the list's
# first.
list_area="$((WIDTH * 3 / 5))x$((HEIGHT / 2))+$((X + WIDTH * 2 / 5))+$((Y + HEIGHT / 5))"
rows=()
found_rows() {
  screenshot "$work/shot.png" || return 1
  mapfile -t rows < <(text_rows "$work/shot.png" "$list_area")
  [ "${#rows[@]}" -ge 4 ]
}
wait_for "the list's header and two rows" found_rows
folder_y=$((${rows[2]} + HEIGHT / 5))   # docs (folders come first)
file_y=$((${rows[3]} + HEIGHT / 5))     # top.txt
row_height=$((file_y - folder_y))
tree_x=$((WIDTH * 3 / 20))
list_x=$((WIDTH * 7 / 10))
# The tree's selected row gives the selection's colour; its "docs" row is
# beside the list's second row, "inner" below it.
selection="$(pixel "$work/shot.png" "$((X + tree_x))" "$((Y + folder_y))")"
tree_docs_y=$file_y
tree_inner_y=$((file_y + row_height))
echo "rows at y $folder_y and $file_y; the selection's colour $selection"

# A file row: its copy goes to the opener.
double_click_at "$main" "$list_x" "$file_y"
opened() { [ -s "$work/xdg-open.log" ]; }
wait_for "the file to be handed to the opener" opened
handed="$(head -1 "$work/xdg-open.log")"
handed="${handed#file://}"
[ -f "$handed" ] || fail "the opener was handed '$handed', which is no file"
cmp -s "$handed" "$work/src/top.txt" || fail "the file handed to the opener does not hold the entry's bytes"
[ "$(wc -l < "$work/xdg-open.log")" -eq 1 ] || fail "one double click opened $(wc -l < "$work/xdg-open.log") times"
echo "the double-clicked file row was opened as $handed"

# A folder row: the list goes into the folder, and the tree selects it.
tree_selects() {
  screenshot "$work/shot.png" &&
    colour_near "$(pixel "$work/shot.png" "$((X + tree_x))" "$((Y + tree_docs_y))")" "$selection"
}
activate "$main"
double_click_at "$main" "$list_x" "$folder_y"
wait_for "the folder tree to select the double-clicked folder" tree_selects

# The tree: its folder "docs" folds (its "inner" row goes) and unfolds.
inner_row_text() {
  screenshot "$work/shot.png" &&
    count_pixels "$work/shot.png" "$((WIDTH / 4))x$((row_height / 2))+$((X + WIDTH / 20))+$((Y + tree_inner_y - row_height / 4))" \
      'r < 0.3 && g < 0.3 && b < 0.3'
}
inner_shown() { [ "$(inner_row_text)" -gt 10 ]; }
inner_gone() { [ "$(inner_row_text)" -eq 0 ]; }
wait_for "the tree to show the folder inside docs" inner_shown
double_click_at "$main" "$tree_x" "$tree_docs_y"
wait_for "the double-clicked tree folder to fold" inner_gone
double_click_at "$main" "$tree_x" "$tree_docs_y"
wait_for "the double-clicked tree folder to unfold" inner_shown
[ "$(wc -l < "$work/xdg-open.log")" -eq 1 ] || fail "a folder's double click opened something"
echo "double clicks open files, go into folders and fold the tree"
