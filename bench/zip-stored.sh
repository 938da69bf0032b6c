#!/usr/bin/env bash
# Extracting a 1 GB zip of stored files (16 files of 64 MiB of random bytes)
# against `cp -r` of the same files, in paired rounds (bench/paired-rounds.py):
# each round runs both on an empty folder with no dirty pages left by the run
# before, and the summary gives the median of the rounds' ratios of wall and
# processor time, with the load before and after.
#
# Both sources are in the page cache. How they came there matters to the
# kernel's cost of reading them (a file written in small pieces sits in the
# cache in small pages), so two states are timed: "as written" (the zip as
# Python's zipfile left it, the files as written in one piece each) and
# "read back" (both dropped from the cache and read again, as after a start
# of the machine).
#
#   bench/zip-stored.sh [WORK_FOLDER]     (ROUNDS=9 by default)
source "$(dirname "$0")/setup.sh"
out="$work/out"

if [ ! -f "$work/stored-1g.zip" ]; then
  echo "Making the archive ..."
  python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
stored = os.path.join(work, "stored")
os.makedirs(stored, exist_ok=True)
with zipfile.ZipFile(os.path.join(work, "stored-1g.zip"), "w", zipfile.ZIP_STORED) as z:
    for n in range(16):
        name = "part-%02d.bin" % n
        with open(os.path.join(stored, name), "wb") as f:
            f.write(os.urandom(64 << 20))
        z.write(os.path.join(stored, name), name)
PY
fi

# Drops the files from the page cache and reads them back in.
read_back() {
  python3 - "$@" <<'PY'
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.fsync(fd)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    while os.read(fd, 1 << 20):
        pass
    os.close(fd)
PY
}

rounds() {  # name
  python3 "$here/bench/paired-rounds.py" --out "$work/$1.json" --target "$out" --home "$HOME" \
    --rounds "${ROUNDS:-9}" \
    "tessary=$bench extract $work/stored-1g.zip {out}" \
    "cp -r=cp -r $work/stored/. {out}"
}

cut -d' ' -f1-3 /proc/loadavg > "$work/load-before.txt"
rounds as-written
read_back "$work/stored-1g.zip" "$work"/stored/*.bin
rounds read-back
cut -d' ' -f1-3 /proc/loadavg > "$work/load-after.txt"
rm -rf "$out"

python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
load = lambda name: open(os.path.join(work, name)).read().strip()
print("load before %s, after %s" % (load("load-before.txt"), load("load-after.txt")))
for name in ("as-written", "read-back"):
    s = json.load(open(os.path.join(work, name + ".json")))["summary"]
    m, c = s["median"], s["cpu median"]
    print("stored 1 GB, %-10s tessary %.2f s (cpu %.2f s), cp -r %.2f s (cpu %.2f s); wall ratio %.2f "
          "(quartiles %.2f-%.2f), processor time ratio %.2f; goal 1.3 wall" %
          (name, m["tessary"], c["tessary"], m["cp -r"], c["cp -r"], s["ratio median"], *s["ratio quartiles"],
           s["cpu ratio median"]))
PY
