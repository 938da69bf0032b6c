#!/usr/bin/env bash
# Disc image benchmark: an ISO 9660 image with Rock Ridge and Joliet names
# holding 20,000 files (200 folders of 100 files), listed and extracted by
# tessary-bench, by bsdtar and by the 7-Zip tool, timed side by side with
# hyperfine; then our time against the faster tool. The work folder is
# removed at the end unless one is given.
#
#   bench/run-iso.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
image="$work/bench-20k.iso"

if [ ! -f "$image" ]; then
  echo "Making $image ..."
  python3 - "$work/src" <<'PY'
import os, sys
root = sys.argv[1]
for f in range(200):                       # 200 folders of 100 files = 20,000 files
    folder = os.path.join(root, "folder-%03d" % f)
    os.makedirs(folder, exist_ok=True)
    for n in range(100):
        with open(os.path.join(folder, "file-%03d.txt" % n), "w") as out:
            out.write("entry %d of folder %d\n" % (n, f) * (1 + n % 7))
PY
  genisoimage -quiet -R -J -o "$image" "$work/src"
  rm -rf "$work/src"
fi

count=$("$bench" list "$image")
echo "tessary-bench lists $count items"

hyperfine --warmup 2 --runs 15 --export-json "$work/list.json" \
  -n "tessary list" "$bench list '$image'" \
  -n "bsdtar -tf" "bsdtar -tf '$image' > /dev/null" \
  -n "7zz l" "7zz l '$image' > /dev/null"

hyperfine --warmup 1 --runs 10 --export-json "$work/extract.json" \
  --prepare "rm -rf '$work/out' && mkdir -p '$work/out'" \
  -n "tessary extract" "$bench extract '$image' '$work/out'" \
  -n "bsdtar -xf" "bsdtar -xf '$image' -C '$work/out'" \
  -n "7zz x" "7zz x -y '$image' -o'$work/out' > /dev/null"
rm -rf "$work/out"

python3 - "$work/list.json" "$work/extract.json" <<'PY'
import json, sys
for path, ours in ((sys.argv[1], "tessary list"), (sys.argv[2], "tessary extract")):
    results = {r["command"]: r["mean"] for r in json.load(open(path))["results"]}
    others = {name: mean for name, mean in results.items() if name != ours}
    fastest = min(others, key=others.get)
    print("%-16s %.4f s   fastest tool %-11s %.4f s   ratio %.2f" %
          (ours, results[ours], fastest, others[fastest], results[ours] / others[fastest]))
PY
