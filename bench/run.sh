#!/usr/bin/env bash
# Listing benchmark: a zip archive of 250,000 entries in 2,500 folders, listed
# by tessary-bench, by `unzip -Z1` and by `7zz l`, timed side by side with
# hyperfine; then the ratio to unzip and the peak memory of each.
#
#   bench/run.sh [WORK_FOLDER]     (default: a fresh temporary folder)
source "$(dirname "$0")/setup.sh"
archive="$work/bench-250k.zip"

make_zip_250k "$archive"

count=$("$bench" list "$archive")
echo "tessary-bench lists $count items ($(unzip -Z1 "$archive" | wc -l) entries in the archive)"

hyperfine --warmup 2 --runs 10 --export-json "$work/hyperfine.json" \
  -n tessary "$bench list '$archive'" \
  -n "unzip -Z1" "unzip -Z1 '$archive' > /dev/null" \
  -n "7zz l" "7zz l '$archive' > /dev/null"

python3 - "$work/hyperfine.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours, unzip, sevenzip = results["tessary"], results["unzip -Z1"], results["7zz l"]
print("mean: tessary %.3f s, unzip -Z1 %.3f s, 7zz l %.3f s" % (ours, unzip, sevenzip))
print("ratio tessary / unzip -Z1: %.2f   tessary / 7zz l: %.2f" % (ours / unzip, ours / sevenzip))
PY

peak() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
echo "peak memory (max RSS): tessary $(peak "$bench" list "$archive") KiB," \
     "unzip -Z1 $(peak unzip -Z1 "$archive") KiB, 7zz l $(peak 7zz l "$archive") KiB"
