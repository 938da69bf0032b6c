#!/usr/bin/env bash
# The program's first frame as a user sees it: `tessary big.zip` started on a
# private virtual X display (with a window manager, as on a desktop) and its
# window watched from outside (tessary-window-frames: the window's pixels read
# off the X server until its file list shows rows), from the start of the
# process to the first frame with the archive's rows, against the engine's
# listing of the same zip alone (tessary-bench list, a whole process).
# Zips of 250,000 and of 1,000,000 entries, in pairs whose order turns from
# round to round; the figure is the median of the pairs' ratios.
# Goals: at most 1.3 at 250,000 entries, at most 1.5 at 1,000,000.
#
# Beside the rows: when the window was mapped and first painted, and how
# many frames it painted before the rows (0: the first frame is the
# archive's). Each run ends as a close of the window ends it, in the one home
# folder of the benchmark: a run that leaves the running marker behind stops
# the benchmark, since the next run would start by asking about an abnormal
# end.
#
#   bench/main-window.sh [WORK_FOLDER]     (RUNS=7 rounds by default)
# With TESSARY_BENCH set, the tessary and tessary-window-frames of the same
# build are timed.
source "$(dirname "$0")/setup.sh"
if [ -z "${TESSARY_ON_XVFB:-}" ]; then
  # The run on the display works in the same folder, removed at its end
  # unless it was given.
  [ -n "${1:-}" ] || export MAIN_WINDOW_BENCH_OWN_WORK=1
  TESSARY_ON_XVFB=1 exec "$here/tests/app/program/on-xvfb.sh" "$0" "$work"
fi
if [ -n "${TESSARY_BENCH:-}" ]; then
  build="$(cd "$(dirname "$TESSARY_BENCH")/.." && pwd)"
else
  cmake --build build/release -j "$jobs" --target tessary tessary-window-frames >/dev/null
  build="$here/build/release"
fi
program="$build/app/tessary"
frames="$build/tests/support/tessary-window-frames"
archive="$work/bench-250k.zip"
large="$work/bench-1m.zip"
make_zip_250k "$archive"
make_zip_of_folders "$large" 10000

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/run" \
       DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >"$work/openbox.out" 2>&1 &
openbox=$!
trap 'kill "$openbox" 2>/dev/null || true; [ -z "${MAIN_WINDOW_BENCH_OWN_WORK:-}" ] || rm -rf "$work"' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'; do sleep 0.05; done
runs="${RUNS:-7}"
now_ms() { date +%s%3N; }

# One window run: prints "rows mapped painted before-rows"; stops the
# benchmark when the run failed or left its running marker.
window_run() {
  local out
  if ! out="$("$frames" --timeout 120 -- "$program" "$1")"; then
    echo "the window of $program $1 showed no rows: $out" >&2
    exit 1
  fi
  if compgen -G "$XDG_CACHE_HOME/tessary/_tessary_rl_*" >/dev/null; then
    echo "tessary left its running marker behind: $(ls "$XDG_CACHE_HOME"/tessary/_tessary_rl_*)" >&2
    exit 1
  fi
  awk '{ v[$1] = $2 } END { print v["rows"], v["mapped"], v["painted"], v["before-rows"] }' <<<"$out"
}
list_run() {
  local start
  start=$(now_ms)
  "$bench" list "$1" >/dev/null
  echo $(( $(now_ms) - start ))
}

# A first start of each sets up the home folder (first-run settings).
window_run "$archive" >/dev/null
for zip in "$archive" "$large"; do
  : > "$work/pairs"
  for run in $(seq "$runs"); do
    if (( run % 2 )); then
      w="$(window_run "$zip")"; l="$(list_run "$zip")"
    else
      l="$(list_run "$zip")"; w="$(window_run "$zip")"
    fi
    echo "$w $l" >> "$work/pairs"
  done
  python3 - "$zip" "$work/pairs" "$(uptime | sed 's/.*load average: //')" <<'PY'
import statistics, sys
name, pairs, load = sys.argv[1], sys.argv[2], sys.argv[3]
rows = [list(map(float, line.split())) for line in open(pairs) if line.strip()]
ratios = sorted(r[0] / r[4] for r in rows)
q = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
med = lambda i: statistics.median(r[i] for r in rows)
print("%s: rows drawn %.0f ms (mapped %.0f, first painted %.0f, frames before the rows %d); listing alone %.0f ms"
      % (name.rsplit("/", 1)[-1], med(0), med(1), med(2), max(int(r[3]) for r in rows), med(4)))
print("  ratio: median %.2f (quartiles %.2f-%.2f) over %d pairs; load %s" % (statistics.median(ratios), q[0], q[2],
                                                                             len(ratios), load))
PY
done
echo "goals: at most 1.3 at 250,000 entries, at most 1.5 at 1,000,000"
