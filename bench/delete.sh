#!/usr/bin/env bash
# Delete benchmark: 1,000 entries (names with blanks, quotes, "$()" and a
# leading '-' among them) deleted from a zip archive of 100,000 entries and
# about 400 MB, by tessary-bench and by `zip -d` reading the same names,
# timed side by side with hyperfine; every run starts from a fresh copy.
#
#   bench/delete.sh [WORK_FOLDER]     (default: a fresh temporary folder,
#                                      removed afterwards)
source "$(dirname "$0")/setup.sh"
archive="$work/bench-100k.zip"
names="$work/names.txt"

if [ ! -f "$archive" ]; then
  echo "Making $archive ..."
  python3 - "$archive" "$names" <<'PY'
import os, sys, zipfile
archive, names_file = sys.argv[1], sys.argv[2]
patterns = ["file %05d.txt", "it's $(n) %05d.txt", "-dash %05d.txt", 'q"uote %05d.txt']
names = []
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    n = 0
    for f in range(100):
        folder = "folder %02d/" % f
        for i in range(1000):
            name = folder + patterns[n % len(patterns)] % n
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)), b"entry %d\n" % n)
            if n % 100 == 37:
                names.append(name)
            n += 1
        if f % 5 == 0:
            info = zipfile.ZipInfo(folder + "big.bin", (2024, 5, 6, 7, 8, 10))
            z.writestr(info, os.urandom(20 << 20), zipfile.ZIP_STORED)
with open(names_file, "w") as out:
    out.write("\n".join(names) + "\n")
PY
fi

echo "$(wc -l < "$names") names; the archive holds $(unzip -Z1 "$archive" | wc -l) entries," \
     "$(( $(stat -c %s "$archive") / 1048576 )) MiB"
cp "$archive" "$work/check.zip"
"$bench" delete "$work/check.zip" "$names"
echo "after tessary-bench delete: $(unzip -Z1 "$work/check.zip" | wc -l) entries; unzip -t:" \
     "$(unzip -tq "$work/check.zip")"
rm -f "$work/check.zip"

hyperfine --warmup 1 --runs 10 --export-json "$work/hyperfine.json" \
  --prepare "cp '$archive' '$work/work.zip'" \
  -n tessary "'$bench' delete '$work/work.zip' '$names'" \
  -n "zip -d -@" "zip -d '$work/work.zip' -@ < '$names'"

python3 - "$work/hyperfine.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours, zip_d = results["tessary"], results["zip -d -@"]
print("mean: tessary %.3f s, zip -d %.3f s, ratio %.2f" % (ours, zip_d, ours / zip_d))
PY
rm -f "$work/work.zip"
