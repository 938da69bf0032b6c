#!/usr/bin/env bash
# The progress window must not slow the work it shows: the zip of 20,000
# small files (the archive of bench/extract.sh) extracted in the progress
# window on the offscreen platform and in the headless sink, timed side by
# side with hyperfine. Goal: at most 1.05 of the headless time.
#
#   bench/progress.sh [WORK_FOLDER]    (default: a fresh temporary folder; a
#                                      folder where bench/extract.sh ran
#                                      already holds the archive)
source "$(dirname "$0")/setup.sh"
cmake --build build/release -j "$jobs" --target tessary-progress-bench >/dev/null
progress="$here/build/release/bench/tessary-progress-bench"
out="$work/out"

if [ ! -f "$work/small-20k.zip" ]; then
  echo "Making the archive ..."
  python3 - "$work" <<'PY'
import os, random, sys, zipfile
rng = random.Random(7)
words = [("w%05d" % i).encode() for i in range(5000)]
def text(size):
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
    return bytes(out[:size])
with zipfile.ZipFile(os.path.join(sys.argv[1], "small-20k.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(20000):
        z.writestr(zipfile.ZipInfo("folder-%03d/file-%05d.txt" % (n // 100, n), (2024, 5, 6, 7, 8, 10)),
                   text(rng.randint(200, 6000)), compress_type=zipfile.ZIP_DEFLATED)
PY
fi

QT_QPA_PLATFORM=offscreen hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -rf '$out'" \
  --export-json "$work/progress.json" \
  -n window "$progress extract '$work/small-20k.zip' '$out'" \
  -n headless "$progress extract '$work/small-20k.zip' '$out' --headless"
rm -rf "$out"

python3 - "$work" <<'PY'
import json, os, sys
means = {r["command"]: r["mean"] for r in json.load(open(os.path.join(sys.argv[1], "progress.json")))["results"]}
print("20,000 small files: window %.3f s, headless %.3f s, ratio %.3f (goal 1.05)" %
      (means["window"], means["headless"], means["window"] / means["headless"]))
PY
