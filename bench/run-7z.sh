#!/usr/bin/env bash
# 7-Zip benchmark: 7z archives of 100,000 and 500,000 entries (folders of 99
# files each), listed, extracted and changed by tessary-bench and by the
# 7-Zip tool itself, timed side by side with hyperfine:
#   - listing (`7zz l`) of both archives;
#   - extracting everything (`7zz x`) from the 100,000-entry archive;
#   - adding 1,000 small files to the 100,000-entry archive (`7zz a` with the
#     same list file, run in the same folder) and deleting 1,000 named
#     entries from it (`7zz d` with the same names); every run starts from a
#     fresh copy.
# Our runs give the tool TZ=:/etc/localtime when TZ is unset (it then reads
# the zone once, not twice per entry), so the tool is also timed that way:
# the overhead of our own work is the one against it. The work folder is
# removed at the end unless one is given.
#
#   bench/run-7z.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"

make_archive() {  # entries, archive
  local archive="$2"
  [ -f "$archive" ] && return
  echo "Making $archive ..."
  make_tree "$work/src" "$1"
  (cd "$work/src" && 7zz a -bso0 -bsp0 "$archive" . >/dev/null)
  rm -rf "$work/src"
}
archive="$work/bench-100k.7z"
large="$work/bench-500k.7z"
make_archive 100000 "$archive"
make_archive 500000 "$large"

# What is added: 1,000 small files, named as in the archive's folders; what
# is deleted: 1,000 entries spread over the archive.
if [ ! -f "$work/add.txt" ]; then
  python3 - "$work/new" "$work/add.txt" "$work/delete.txt" <<'PY'
import os, sys
root, add, delete = sys.argv[1:4]
names = []
for n in range(1000):
    name = "added-%02d/new file %04d.txt" % (n // 100, n)
    os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
    with open(os.path.join(root, name), "w") as out:
        out.write("new entry %d\n" % n)
    names.append(name)
open(add, "w").write("\n".join(names) + "\n")
open(delete, "w").write("\n".join("folder-%03d/file-%02d.txt" % (n, n % 99) for n in range(1000)) + "\n")
PY
fi

for a in "$archive" "$large"; do
  echo "tessary-bench lists $("$bench" list "$a") items of $(basename "$a")"
done

hyperfine --warmup 1 --runs 10 --export-json "$work/list.json" \
  -n "tessary list 100k" "$bench list '$archive'" \
  -n "7zz l 100k" "7zz l '$archive' > /dev/null" \
  -n "7zz l 100k, TZ set" "TZ=:/etc/localtime 7zz l '$archive' > /dev/null" \
  -n "tessary list 500k" "$bench list '$large'" \
  -n "7zz l 500k, TZ set" "TZ=:/etc/localtime 7zz l '$large' > /dev/null"

hyperfine --warmup 1 --runs 10 --export-json "$work/extract.json" \
  --prepare "rm -rf '$work/out'" \
  -n "tessary extract" "$bench extract '$archive' '$work/out'" \
  -n "7zz x" "7zz x -y '$archive' -o'$work/out' > /dev/null" \
  -n "7zz x, TZ set" "TZ=:/etc/localtime 7zz x -y '$archive' -o'$work/out' > /dev/null"
rm -rf "$work/out"

hyperfine --warmup 1 --runs 10 --export-json "$work/change.json" \
  --prepare "cp '$archive' '$work/work.7z'" \
  -n "tessary add" "$bench add '$work/work.7z' '$work/new' '$work/add.txt'" \
  -n "7zz a" "cd '$work/new' && TZ=:/etc/localtime 7zz a -y -spd -snl -scsUTF-8 '$work/work.7z' @'$work/add.txt' > /dev/null" \
  -n "tessary delete" "$bench delete '$work/work.7z' '$work/delete.txt'" \
  -n "7zz d" "TZ=:/etc/localtime 7zz d -y -spd -scsUTF-8 '$work/work.7z' @'$work/delete.txt' > /dev/null"
rm -f "$work/work.7z"

python3 - "$work/list.json" "$work/extract.json" "$work/change.json" <<'PY'
import json, sys
results = {}
for path in sys.argv[1:]:
    results.update({r["command"]: r["mean"] for r in json.load(open(path))["results"]})
for ours, tool in (("tessary list 100k", "7zz l 100k, TZ set"), ("tessary list 500k", "7zz l 500k, TZ set"),
                   ("tessary extract", "7zz x, TZ set"), ("tessary add", "7zz a"), ("tessary delete", "7zz d")):
    print("%-18s %.3f s   %-20s %.3f s   ratio %.3f" % (ours, results[ours], tool, results[tool],
                                                          results[ours] / results[tool]))
PY
