#!/usr/bin/env bash
# Extraction of zips with many entries on every core and on one, in paired
# rounds (bench/paired-rounds.py) against `unzip -q -o` and `bsdtar -xf`:
#   1. 20,000 small deflated text files (200-6,000 bytes, 200 folders);
#   2. about 1 GB of text in 512 deflated files of 1.5 MiB (16 folders).
# Each set runs once on all the processors this process may use and once on
# the first of them alone (`--cores`); the summary gives, per set and per
# run, the median of the rounds' ratios of ours to the faster peer, the
# quartiles, and the load before and after.
#
#   bench/extract-cores.sh [WORK_FOLDER]     (ROUNDS=5 by default)
source "$(dirname "$0")/setup.sh"
out="$work/out"

if [ ! -f "$work/small-20k.zip" ]; then
  echo "Making the archives ..."
  python3 - "$work" <<'PY'
import base64, os, random, sys, zipfile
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
# Random bytes written as base64 lines: text that deflates to about three quarters.
with zipfile.ZipFile(os.path.join(work, "deflated-1g.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
    for n in range(512):
        data = base64.encodebytes(os.urandom(1179648))
        z.writestr(zipfile.ZipInfo("folder-%02d/part-%03d.txt" % (n // 32, n), stamp), data,
                   compress_type=zipfile.ZIP_DEFLATED, compresslevel=1)
PY
fi

first_core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
rounds() {  # name, archive, [cores]
  python3 "$here/bench/paired-rounds.py" --out "$work/$1.json" --target "$out" --home "$HOME" \
    --rounds "${ROUNDS:-5}" ${3:+--cores "$3"} \
    "tessary=$bench extract $work/$2 {out}" \
    "unzip -q -o=unzip -q -o $work/$2 -d {out}" \
    "bsdtar -xf=bsdtar -xf $work/$2 -C {out}"
}
cut -d' ' -f1-3 /proc/loadavg > "$work/load-before.txt"
rounds small-all small-20k.zip
rounds large-all deflated-1g.zip
rounds small-one small-20k.zip "$first_core"
rounds large-one deflated-1g.zip "$first_core"
cut -d' ' -f1-3 /proc/loadavg > "$work/load-after.txt"
rm -rf "$out"

python3 - "$work" "$(nproc)" <<'PY'
import json, os, sys
work, cores = sys.argv[1], sys.argv[2]
load = lambda name: open(os.path.join(work, name)).read().strip()
print("load before %s, after %s" % (load("load-before.txt"), load("load-after.txt")))
for name, label, goal in (("small-all", "20,000 small files, %s cores" % cores, "goal 0.35"),
                          ("large-all", "1 GB in 512 deflated files, %s cores" % cores, "goal 0.35"),
                          ("small-one", "20,000 small files, one core", ""),
                          ("large-one", "1 GB in 512 deflated files, one core", "")):
    s = json.load(open(os.path.join(work, name + ".json")))["summary"]
    m = s["median"]
    print("%-42s tessary %.2f s, unzip %.2f s, bsdtar %.2f s; ratio to the faster %.2f (quartiles %.2f-%.2f), "
          "processor time %.2f %s" % (label, m["tessary"], m["unzip -q -o"], m["bsdtar -xf"], s["ratio median"],
                                       *s["ratio quartiles"], s["cpu ratio median"], goal))
PY
