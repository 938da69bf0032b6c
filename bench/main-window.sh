#!/usr/bin/env bash
# The main window on a zip of 250,000 entries: time from process start to the
# first painted frame of the window showing the archive's root
# (tessary-window-bench), against the engine's listing of the same zip alone
# (tessary-bench list, a whole process), in one run, runs alternating,
# medians. Goal: at most 1.3. Beside it, for reference, the minimal-model
# fill of as many rows as the window shows (its root's), and the first frame
# of a zip of 1,000,000 entries (goal: at most 1,000 ms).
#
# Every window run ends as a quit ends, in the one home folder of the
# benchmark: a run that leaves the running marker behind stops the benchmark,
# since the next run would start by asking about an abnormal end.
#
#   bench/main-window.sh [WORK_FOLDER]     (RUNS=5 by default)
# With TESSARY_BENCH set, the tessary-window-bench beside it is timed.
source "$(dirname "$0")/setup.sh"
if [ -n "${TESSARY_BENCH:-}" ]; then
  window_bench="$(dirname "$TESSARY_BENCH")/tessary-window-bench"
else
  cmake --build build/release -j "$jobs" --target tessary-window-bench >/dev/null
  window_bench="$here/build/release/bench/tessary-window-bench"
fi
archive="$work/bench-250k.zip"
large="$work/bench-1m.zip"
make_zip_250k "$archive"
make_zip_of_folders "$large" 10000
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
runs="${RUNS:-5}"
now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One window run: prints its first-frame figure and its row count; stops
# the benchmark when the run failed or left its running marker. The run is
# timed as the listing is: from just before the process is started to the
# frame (which the run reports on the wall clock).
window_run() {
  local line start
  start=$(now_ms)
  # A run that fails or reports no frame stops the benchmark: its figure
  # would be no figure.
  if ! line="$("$window_bench" "$1")" || [[ "$line" != *"frame at "* ]]; then
    echo "tessary-window-bench reported no frame for $1: $line" >&2
    exit 1
  fi
  if compgen -G "$XDG_CACHE_HOME/tessary/_tessary_rl_*" >/dev/null; then
    echo "tessary-window-bench left its running marker behind: $(ls "$XDG_CACHE_HOME"/tessary/_tessary_rl_*)" >&2
    exit 1
  fi
  sed -E 's/.* ([0-9]+) rows.*frame at ([0-9.]+).*/\2 \1/' <<<"$line" | awk -v start="$start" '{ printf "%.1f %d\n", $1 - start, $2 }'
}

windows=(); lists=(); larges=(); rows=0
for run in $(seq "$runs"); do
  out="$(window_run "$archive")"; read -r frame rows <<<"$out"
  windows+=("$frame")
  start=$(now_ms); "$bench" list "$archive" >/dev/null; lists+=("$(( $(now_ms) - start ))")
  out="$(window_run "$large")"; read -r frame _ <<<"$out"
  larges+=("$frame")
done
fills=()
for run in $(seq "$runs"); do
  fills+=("$("$bench" list-view "$rows" --minimal | sed -E 's/.*first frame ([0-9.]+).*/\1/')")
done
w=$(printf '%s\n' "${windows[@]}" | median); l=$(printf '%s\n' "${lists[@]}" | median)
f=$(printf '%s\n' "${fills[@]}" | median); g=$(printf '%s\n' "${larges[@]}" | median)
python3 - "$w" "$l" "$f" "$g" "$rows" <<'PY'
import sys
w, l, f, g = map(float, sys.argv[1:5])
rows = int(sys.argv[5])
print("main window first frame %.0f ms; listing alone %.0f ms; ratio %.2f (goal 1.3)" % (w, l, w / l))
print("for reference: listing + minimal fill of the %d rows shown %.0f ms; ratio %.2f" % (rows, l + f, w / (l + f)))
print("1,000,000 entries: main window first frame %.0f ms (goal 1000)" % g)
PY
