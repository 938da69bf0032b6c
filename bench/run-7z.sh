#!/usr/bin/env bash
# 7-Zip benchmark: a 7z archive of 100,000 entries (1,000 folders of 99
# files), listed and extracted by tessary-bench and by the 7-Zip tool itself
# (`7zz l`, `7zz x`), timed side by side with hyperfine; then the overhead of
# our layer over the tool. Our runs give the tool TZ=:/etc/localtime when TZ
# is unset (it then reads the zone once, not twice per entry), so the tool
# is also timed that way: the overhead of our own work is the one against it.
# The work folder is removed at the end unless one is given.
#
#   bench/run-7z.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
archive="$work/bench-100k.7z"

if [ ! -f "$archive" ]; then
  echo "Making $archive ..."
  make_tree_100k "$work/src"
  (cd "$work/src" && 7zz a -bso0 -bsp0 "$archive" . >/dev/null)
  rm -rf "$work/src"
fi

count=$("$bench" list "$archive")
echo "tessary-bench lists $count items"

hyperfine --warmup 1 --runs 10 --export-json "$work/list.json" \
  -n "tessary list" "$bench list '$archive'" \
  -n "7zz l" "7zz l '$archive' > /dev/null" \
  -n "7zz l, TZ set" "TZ=:/etc/localtime 7zz l '$archive' > /dev/null"

hyperfine --warmup 1 --runs 10 --export-json "$work/extract.json" \
  --prepare "rm -rf '$work/out'" \
  -n "tessary extract" "$bench extract '$archive' '$work/out'" \
  -n "7zz x" "7zz x -y '$archive' -o'$work/out' > /dev/null" \
  -n "7zz x, TZ set" "TZ=:/etc/localtime 7zz x -y '$archive' -o'$work/out' > /dev/null"
rm -rf "$work/out"

python3 - "$work/list.json" "$work/extract.json" <<'PY'
import json, sys
for path, ours, tool in ((sys.argv[1], "tessary list", "7zz l"), (sys.argv[2], "tessary extract", "7zz x")):
    results = {r["command"]: r["mean"] for r in json.load(open(path))["results"]}
    for other in (tool, tool + ", TZ set"):
        print("%-16s %.3f s   %-14s %.3f s   overhead %+.1f %%" %
              (ours, results[ours], other, results[other], 100.0 * (results[ours] / results[other] - 1.0)))
PY
