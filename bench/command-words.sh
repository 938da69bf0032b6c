#!/usr/bin/env bash
# The UNZIP command word of the Release program, process start included,
# timed side by side with hyperfine against `unzip -q -o` and `bsdtar -xf`:
#   1. a zip of 20,000 small files (deflated);
#   2. a zip of one 1 GB file, stored.
# The program runs as a script runs it: no display, the offscreen platform.
# Every run starts from an empty destination. The goal: at most 1.1 times
# the faster peer.
#
#   bench/command-words.sh [WORK_FOLDER]     (default: a fresh temporary folder)
# TESSARY_PROGRAM names another program to time (an older build, say).
source "$(dirname "$0")/setup.sh"
if [ -n "${TESSARY_PROGRAM:-}" ]; then
  program="$TESSARY_PROGRAM"
else
  cmake --build build/release -j "$jobs" --target tessary >/dev/null
  program="$here/build/release/app/tessary"
fi
out="$work/out"
# The program's settings and caches stay inside the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$work/words-small-20k.zip" ]; then
  echo "Making the archives ..."
  python3 - "$work" <<'PY'
import os, random, sys, zipfile
work = sys.argv[1]
rng = random.Random(41)
line = b"".join(b"%05d " % rng.randrange(100000) for _ in range(16)) + b"\n"
with zipfile.ZipFile(os.path.join(work, "words-small-20k.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for n in range(20000):
        size = rng.randint(200, 6000)
        data = (line * (size // len(line) + 1))[:size]
        z.writestr(zipfile.ZipInfo("dir-%03d/small-%05d.txt" % (n // 100, n), (2024, 5, 6, 7, 8, 10)), data)
PY
  head -c 1000000000 /dev/urandom > "$work/one-gigabyte.bin"
  (cd "$work" && zip -q -0 words-stored-1g.zip one-gigabyte.bin && rm one-gigabyte.bin)
fi

run() {  # name, archive
  local name="$1" archive="$work/$2"
  hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -rf '$out'; mkdir -p '$out'" \
    --export-json "$work/$name.json" \
    -n "tessary UNZIP" "'$program' UNZIP -a '$archive' -d '$out' -o" \
    -n "unzip -q -o" "unzip -q -o '$archive' -d '$out'" \
    -n "bsdtar -xf" "bsdtar -xf '$archive' -C '$out'"
}
run words-small words-small-20k.zip
RUNS=3 run words-large words-stored-1g.zip
rm -rf "$out"

python3 - "$work" <<'PY'
import json, os, sys
for name, label in (("words-small", "20,000 small files"), ("words-large", "one 1 GB stored file")):
    means = {r["command"]: r["mean"] for r in json.load(open(os.path.join(sys.argv[1], name + ".json")))["results"]}
    ours, peer = means["tessary UNZIP"], min(means["unzip -q -o"], means["bsdtar -xf"])
    print("%-21s tessary %.3f s, unzip %.3f s, bsdtar %.3f s, ratio to the faster %.2f (goal 1.1)" %
          (label + ":", ours, means["unzip -q -o"], means["bsdtar -xf"], ours / peer))
PY
