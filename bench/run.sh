#!/usr/bin/env bash
# Listing benchmark: a zip archive of 250,000 entries in 2,500 folders, listed
# by tessary-bench, by `unzip -Z1` and by `7zz l`, timed side by side with
# hyperfine; then the ratio to unzip and the peak memory of each.
#
#   bench/run.sh [WORK_FOLDER]     (default: a fresh temporary folder)
source "$(dirname "$0")/setup.sh"
archive="$work/bench-250k.zip"

if [ ! -f "$archive" ]; then
  echo "Making $archive ..."
  python3 - "$archive" <<'PY'
import sys, zipfile
folders, files = 2500, 99          # 2,500 folder entries + 247,500 files = 250,000 entries
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for f in range(folders):
        folder = "folder-%04d/" % f
        z.writestr(zipfile.ZipInfo(folder, (2024, 5, 6, 7, 8, 10)), b"")
        for n in range(files):
            info = zipfile.ZipInfo("%sfile-%03d.txt" % (folder, n), (2024, 5, 6, 7, 8, 10))
            z.writestr(info, b"entry %d of %d\n" % (n, f))
PY
fi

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
