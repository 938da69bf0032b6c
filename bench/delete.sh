#!/usr/bin/env bash
# Delete benchmark: 1, 1,000 and 50,000 entries (names with blanks, quotes,
# "$()" and a leading '-' among them) deleted from a zip archive of 101,000
# entries and about 430 MB, by tessary-bench and by `zip -d -@` reading the
# same names, timed side by side with hyperfine; every run starts from a
# fresh copy written out to disk (so that no run waits for the one before).
# The 50,000-name delete is also set against copying the archive once with
# `cp`, and with `cp` and then `sync` of the copy: tessary flushes the new
# archive to disk before it replaces the old one, zip and cp leave that to
# the system.
#
#   bench/delete.sh [WORK_FOLDER]     (default: a fresh temporary folder,
#                                      removed afterwards)
source "$(dirname "$0")/setup.sh"
archive="$work/bench-101k.zip"

if [ ! -f "$archive" ]; then
  echo "Making $archive ..."
  python3 - "$archive" "$work" <<'PY'
import os, sys, zipfile
archive, work = sys.argv[1], sys.argv[2]
patterns = ["file %06d.txt", "it's $(n) %06d.txt", "-dash %06d.txt", 'q"uote %06d.txt']
small = []
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    n = 0
    for f in range(101):
        folder = "folder %03d/" % f
        for i in range(1000):
            if f % 5 == 0 and i == 500:
                info = zipfile.ZipInfo(folder + "big.bin", (2024, 5, 6, 7, 8, 10))
                z.writestr(info, os.urandom(20 << 20), zipfile.ZIP_STORED)
                continue
            name = folder + patterns[n % len(patterns)] % n
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)), b"entry %d\n" % n)
            small.append(name)
            n += 1
def write(name, picked):
    with open(os.path.join(work, name), "w") as out:
        out.write("\n".join(picked) + "\n")
write("names-1.txt", [small[len(small) // 2]])
write("names-1000.txt", small[37::len(small) // 1000][:1000])
write("names-50000.txt", small[::2][:50000])
PY
fi

echo "the archive holds $(unzip -Z1 "$archive" | wc -l) entries, $(( $(stat -c %s "$archive") / 1048576 )) MiB"
for count in 1 1000 50000; do
  names="$work/names-$count.txt"
  cp "$archive" "$work/check.zip"
  "$bench" delete "$work/check.zip" "$names"
  echo "$count names: $(wc -l < "$names") in the list; after tessary-bench delete" \
       "$(unzip -Z1 "$work/check.zip" | wc -l) entries; unzip -t: $(unzip -tq "$work/check.zip")"
  rm -f "$work/check.zip"
done

run() {  # name, runs, hyperfine arguments...
  local name="$1" runs="$2"; shift 2
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/$name.json" "$@"
}
prepare="cp '$archive' '$work/work.zip' && sync"
for count in 1 1000; do
  run "delete-$count" "${RUNS:-10}" --prepare "$prepare" \
    -n tessary "'$bench' delete '$work/work.zip' '$work/names-$count.txt'" \
    -n "zip -d -@" "zip -d '$work/work.zip' -@ < '$work/names-$count.txt'"
done
# zip takes about a minute for 50,000 names: fewer runs.
run delete-50000 "${RUNS_50K:-3}" --prepare "$prepare" \
  -n tessary "'$bench' delete '$work/work.zip' '$work/names-50000.txt'" \
  -n "zip -d -@" "zip -d '$work/work.zip' -@ < '$work/names-50000.txt'"
run copy "${RUNS:-10}" --prepare "rm -f '$work/copy.zip' && sync" -n cp "cp '$archive' '$work/copy.zip'" \
  -n "cp + sync" "cp '$archive' '$work/copy.zip' && sync '$work/copy.zip'"
rm -f "$work/work.zip" "$work/copy.zip"

python3 - "$work" <<'PY'
import json, os, sys
def means(name):
    return {r["command"]: r["mean"] for r in json.load(open(os.path.join(sys.argv[1], name + ".json")))["results"]}
copies = means("copy")
copy, durable = copies["cp"], copies["cp + sync"]
for count, goal in (("1", "1.0"), ("1000", "1.0")):
    m = means("delete-" + count)
    print("%6s names: tessary %.3f s, zip -d -@ %.3f s, ratio %.2f (goal %s)" %
          (count, m["tessary"], m["zip -d -@"], m["tessary"] / m["zip -d -@"], goal))
m = means("delete-50000")
print(" 50000 names: tessary %.3f s, zip -d -@ %.3f s, ratio %.2f" % (m["tessary"], m["zip -d -@"], m["tessary"] / m["zip -d -@"]))
print("              cp %.3f s, tessary / cp %.2f (goal 2.0); cp + sync %.3f s, tessary / (cp + sync) %.2f" %
      (copy, m["tessary"] / copy, durable, m["tessary"] / durable))
PY
