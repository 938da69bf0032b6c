#!/usr/bin/env bash
# The main window on a zip of 250,000 entries: time from process start to the
# first painted frame of the window showing the archive's root
# (tessary-window-bench), against the engine's listing alone (tessary-bench
# list, a whole process) plus the minimal-model fill of 250,000 rows
# (tessary-bench list-view 250000 --minimal), in one run; and the list view's
# own fill against the minimal model. Goals: 1.3 and 1.5.
#
#   bench/main-window.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
cmake --build build/release -j "$jobs" --target tessary-window-bench >/dev/null
window_bench="$here/build/release/bench/tessary-window-bench"
archive="$work/bench-250k.zip"
make_zip_250k "$archive"
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
runs="${RUNS:-3}"
now_ms() { date +%s%3N; }
best() { sort -n | head -1; }
windows=(); lists=(); minimals=(); ours=()
for run in $(seq "$runs"); do
  windows+=("$("$window_bench" "$archive" | sed -E 's/first frame ([0-9.]+) ms.*/\1/')")
  start=$(now_ms); "$bench" list "$archive" >/dev/null; lists+=("$(( $(now_ms) - start ))")
  minimals+=("$("$bench" list-view 250000 --minimal | sed -E 's/.*first frame ([0-9.]+).*/\1/')")
  ours+=("$("$bench" list-view 250000 | sed -E 's/.*first frame ([0-9.]+).*/\1/')")
done
w=$(printf '%s\n' "${windows[@]}" | best); l=$(printf '%s\n' "${lists[@]}" | best)
m=$(printf '%s\n' "${minimals[@]}" | best); o=$(printf '%s\n' "${ours[@]}" | best)
python3 - "$w" "$l" "$m" "$o" <<'PY'
import sys
w, l, m, o = map(float, sys.argv[1:])
print("main window first frame %.0f ms; listing %.0f ms + minimal fill %.0f ms = %.0f ms; ratio %.2f (goal 1.3)" %
      (w, l, m, l + m, w / (l + m)))
print("list view fill %.0f ms against minimal %.0f ms: ratio %.2f (goal 1.5)" % (o, m, o / m))
PY
