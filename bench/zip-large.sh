#!/usr/bin/env bash
# Zip benchmarks on large inputs, timed side by side with hyperfine:
#   1. listing a zip of 1,000,000 stored entries (10,000 folders of 99 files)
#      against `unzip -Z1` and `bsdtar -tf`, with the peak memory of each;
#   2. extracting a 1 GB zip of stored files (16 files of 64 MiB) against
#      `bsdtar -xf` and against `cp -r` of the same files;
#   3. adding 1,000 small files to a zip of 100,000 entries against `zip`
#      reading the same names, every run from a fresh copy.
# TESSARY_BENCH names another tessary-bench to time (an older build, say);
# the work folder is removed at the end unless one is given.
#
#   bench/zip-large.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
out="$work/out"

if [ ! -f "$work/entries-1m.zip" ]; then
  echo "Making the archives ..."
  python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
stamp = (2024, 5, 6, 7, 8, 10)
def entries(path, folders):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for f in range(folders):
            folder = "folder-%05d/" % f
            z.writestr(zipfile.ZipInfo(folder, stamp), b"")
            for n in range(99):
                z.writestr(zipfile.ZipInfo("%sfile-%03d.txt" % (folder, n), stamp), b"entry %d of %d\n" % (n, f))
entries(os.path.join(work, "entries-1m.zip"), 10000)
entries(os.path.join(work, "entries-100k.zip"), 1000)
stored = os.path.join(work, "stored")
os.makedirs(stored, exist_ok=True)
with zipfile.ZipFile(os.path.join(work, "stored-1g.zip"), "w", zipfile.ZIP_STORED) as z:
    for n in range(16):
        name = "part-%02d.bin" % n
        with open(os.path.join(stored, name), "wb") as f:
            f.write(os.urandom(64 << 20))
        z.write(os.path.join(stored, name), name)
new = os.path.join(work, "new")
names = []
for n in range(1000):
    name = "added-%02d/new file %04d.txt" % (n // 100, n)
    os.makedirs(os.path.join(new, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(new, name), "w") as f:
        f.write("new entry %d\n" % n)
    names.append(name)
open(os.path.join(work, "add.txt"), "w").write("\n".join(names) + "\n")
PY
fi

large="$work/entries-1m.zip"
echo "tessary-bench lists $("$bench" list "$large") items"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/list.json" \
  -n "tessary list 1m" "$bench list '$large'" \
  -n "unzip -Z1 1m" "unzip -Z1 '$large' > /dev/null" \
  -n "bsdtar -tf 1m" "bsdtar -tf '$large' > /dev/null"

# Every run starts with no dirty pages left by the one before: the kernel's
# writeback of the last gigabyte would otherwise land in a random run.
hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "rm -rf '$out' && mkdir -p '$out' && sync" \
  --export-json "$work/extract.json" \
  -n "tessary extract stored 1 GB" "$bench extract '$work/stored-1g.zip' '$out'" \
  -n "bsdtar -xf stored 1 GB" "bsdtar -xf '$work/stored-1g.zip' -C '$out'" \
  -n "cp -r 1 GB" "cp -r '$work/stored/.' '$out'"

hyperfine --warmup 1 --runs "${RUNS:-5}" --prepare "cp '$work/entries-100k.zip' '$work/work.zip'" \
  --export-json "$work/add.json" \
  -n "tessary add 1,000" "$bench add '$work/work.zip' '$work/new/' '$work/add.txt'" \
  -n "zip -@ 1,000" "cd '$work/new' && zip -q '$work/work.zip' -@ < '$work/add.txt'"
rm -rf "$out" "$work/work.zip"

python3 - "$work" <<'PY'
import json, os, sys
results = {}
for name in ("list", "extract", "add"):
    results.update({r["command"]: r["median"] for r in json.load(open(os.path.join(sys.argv[1], name + ".json")))["results"]})
pairs = [("tessary list 1m", "unzip -Z1 1m"), ("tessary list 1m", "bsdtar -tf 1m"),
         ("tessary extract stored 1 GB", "cp -r 1 GB"), ("tessary extract stored 1 GB", "bsdtar -xf stored 1 GB"),
         ("tessary add 1,000", "zip -@ 1,000")]
for ours, tool in pairs:
    print("%-28s %7.3f s   %-22s %7.3f s   ratio %.2f" % (ours, results[ours], tool, results[tool],
                                                         results[ours] / results[tool]))
PY

peak() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
echo "peak memory listing 1m (max RSS): tessary $(peak "$bench" list "$large") KiB," \
     "unzip -Z1 $(peak unzip -Z1 "$large") KiB, bsdtar -tf $(peak bsdtar -tf "$large") KiB"
