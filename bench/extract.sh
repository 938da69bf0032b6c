#!/usr/bin/env bash
# Extraction benchmarks, timed side by side with hyperfine:
#   1. a zip of 20,000 small files: tessary-bench extract against `unzip -q -o`
#   2. a zip of one 1 GB file: the same
#   3. 1,000 entries picked out of a zip of 100,000 entries against extracting
#      a zip that holds only those 1,000 (both by tessary-bench)
# Every run starts from an empty destination. The big files are removed at
# the end unless a work folder is given.
#
#   bench/extract.sh [WORK_FOLDER]     (default: a fresh temporary folder)
source "$(dirname "$0")/setup.sh"
out="$work/out"

if [ ! -f "$work/small-20k.zip" ]; then
  echo "Making the archives ..."
  python3 - "$work" <<'PY'
import os, random, sys, zipfile
work = sys.argv[1]
rng = random.Random(7)
words = [("w%05d" % i).encode() for i in range(5000)]
def text(size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
    return bytes(out[:size])
stamp = (2024, 5, 6, 7, 8, 10)
with zipfile.ZipFile(os.path.join(work, "small-20k.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(20000):
        z.writestr(zipfile.ZipInfo("folder-%03d/file-%05d.txt" % (n // 100, n), stamp), text(rng.randint(200, 6000)),
                   compress_type=zipfile.ZIP_DEFLATED)
picked = set(range(0, 100000, 100))
with zipfile.ZipFile(os.path.join(work, "entries-100k.zip"), "w", zipfile.ZIP_DEFLATED) as big, \
     zipfile.ZipFile(os.path.join(work, "only-1000.zip"), "w", zipfile.ZIP_DEFLATED) as small, \
     open(os.path.join(work, "names-1000.txt"), "w") as names:
    for n in range(100000):
        name = "folder-%04d/file-%06d.txt" % (n // 100, n)
        data = text(rng.randint(200, 2000))
        big.writestr(zipfile.ZipInfo(name, stamp), data, compress_type=zipfile.ZIP_DEFLATED)
        if n in picked:
            small.writestr(zipfile.ZipInfo(name, stamp), data, compress_type=zipfile.ZIP_DEFLATED)
            names.write(name + "\n")
PY
  # About 1 GB of text that deflates to roughly three quarters of its size.
  head -c 780000000 /dev/urandom | base64 -w 120 > "$work/one-gigabyte.txt"
  (cd "$work" && zip -q -1 one-gigabyte.zip one-gigabyte.txt && rm one-gigabyte.txt)
fi

run() {  # name, hyperfine arguments...
  local name="$1"; shift
  hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -rf '$out'" --export-json "$work/$name.json" "$@"
}

run small -n tessary "$bench extract '$work/small-20k.zip' '$out'" \
          -n "unzip -q -o" "unzip -q -o '$work/small-20k.zip' -d '$out'"
RUNS=3 run large -n tessary "$bench extract '$work/one-gigabyte.zip' '$out'" \
          -n "unzip -q -o" "unzip -q -o '$work/one-gigabyte.zip' -d '$out'"
run picked -n "tessary 1,000 of 100,000" "$bench extract '$work/entries-100k.zip' '$out' '$work/names-1000.txt'" \
           -n "tessary 1,000 of 1,000" "$bench extract '$work/only-1000.zip' '$out'" \
           -n "unzip 1,000 of 100,000" "unzip -q -o '$work/entries-100k.zip' -d '$out' \$(cat '$work/names-1000.txt')"
rm -rf "$out"

python3 - "$work" <<'PY'
import json, os, sys
def means(name):
    return {r["command"]: r["mean"] for r in json.load(open(os.path.join(sys.argv[1], name + ".json")))["results"]}
small, large, picked = means("small"), means("large"), means("picked")
print("20,000 small files: tessary %.3f s, unzip %.3f s, ratio %.2f (goal 1.2)" %
      (small["tessary"], small["unzip -q -o"], small["tessary"] / small["unzip -q -o"]))
print("one 1 GB file:      tessary %.3f s, unzip %.3f s, ratio %.2f (goal 1.2)" %
      (large["tessary"], large["unzip -q -o"], large["tessary"] / large["unzip -q -o"]))
a, b = picked["tessary 1,000 of 100,000"], picked["tessary 1,000 of 1,000"]
print("1,000 of 100,000:   %.3f s, 1,000 of 1,000: %.3f s, ratio %.2f (goal 2.0)" % (a, b, a / b))
PY
