#!/usr/bin/env bash
# The file list of an archive of 250,000 entries must show at once: the rows
# put into the list view through its manager, timed to the first painted
# frame on the offscreen platform, against a minimal item model over the same
# strings in the same run. Goal: at most 1.5 of the minimal model's time.
# Then the list is sorted by name (natural order), by size and by date.
#
#   bench/list-view.sh [ROWS]    (default 250000)
source "$(dirname "$0")/setup.sh" ""
rows="${ROWS:-${1:-250000}}"
export QT_QPA_PLATFORM=offscreen
runs="${RUNS:-3}"
best() { sort -n | head -1; }
ours=(); minimal=()
for run in $(seq "$runs"); do
  minimal+=("$("$bench" list-view "$rows" --minimal)")
  ours+=("$("$bench" list-view "$rows")")
done
printf '%s\n' "${minimal[@]}" "${ours[@]}"
"$bench" list-sort "$rows" | tail -3
python3 - "$rows" <<PY
import re, sys
def frames(lines): return [float(re.search(r"first frame ([0-9.]+)", l).group(1)) for l in lines]
def peaks(lines): return [int(re.search(r"peak ([0-9]+)", l).group(1)) for l in lines]
minimal = """$(printf '%s\n' "${minimal[@]}")""".splitlines()
ours = """$(printf '%s\n' "${ours[@]}")""".splitlines()
m, o = min(frames(minimal)), min(frames(ours))
print("%s rows: list view %.1f ms (peak %d KB), minimal model %.1f ms (peak %d KB), ratio %.2f (goal 1.5)" %
      (sys.argv[1], o, max(peaks(ours)), m, max(peaks(minimal)), o / m))
PY
