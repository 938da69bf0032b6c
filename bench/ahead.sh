#!/usr/bin/env bash
# The figures where tessary is ahead of the peers, each timed side by side
# with the peer in one hyperfine run:
#   1. extracting 1,000 named entries of a deflated zip of 100,000 against
#      `unzip` given the same names;
#   2. deleting 1,000 and 50,000 names from a zip of 101,000 entries (430 MB)
#      against `zip -d -@` (every run from a fresh copy);
#   3. unpacking a 1 GB gzip (pigz -6 of base64 text) against `pigz -dc`;
#   4. extracting a 7z of 100,000 small files against `7zz x`;
#   5. extracting a 1 GB deflated zip against bsdtar, 7zz and unzip.
# TESSARY_BENCH_OLD names an older tessary-bench to run beside the current
# one. The work folder is removed at the end unless one is given.
#
#   bench/ahead.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
out="$work/out"
old="${TESSARY_BENCH_OLD:-}"

if [ ! -f "$work/one-gigabyte.zip" ]; then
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
with zipfile.ZipFile(os.path.join(work, "entries-100k.zip"), "w", zipfile.ZIP_DEFLATED) as big, \
     open(os.path.join(work, "names-1000.txt"), "w") as names:
    for n in range(100000):
        name = "folder-%04d/file-%06d.txt" % (n // 100, n)
        big.writestr(zipfile.ZipInfo(name, stamp), text(rng.randint(200, 2000)), compress_type=zipfile.ZIP_DEFLATED)
        if n % 100 == 0:
            names.write(name + "\n")
patterns = ["file %06d.txt", "it's $(n) %06d.txt", "-dash %06d.txt", 'q"uote %06d.txt']
small = []
with zipfile.ZipFile(os.path.join(work, "bench-101k.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    n = 0
    for f in range(101):
        for i in range(1000):
            if f % 5 == 0 and i == 500:
                z.writestr(zipfile.ZipInfo("folder %03d/big.bin" % f, stamp), os.urandom(20 << 20), zipfile.ZIP_STORED)
                continue
            name = "folder %03d/" % f + patterns[n % len(patterns)] % n
            z.writestr(zipfile.ZipInfo(name, stamp), b"entry %d\n" % n)
            small.append(name)
            n += 1
open(os.path.join(work, "del-1000.txt"), "w").write("\n".join(small[37::len(small) // 1000][:1000]) + "\n")
open(os.path.join(work, "del-50000.txt"), "w").write("\n".join(small[::2][:50000]) + "\n")
PY
  make_tree "$work/src7" 100000
  (cd "$work/src7" && 7zz a -bso0 -bsp0 "$work/entries-100k.7z" . >/dev/null)
  rm -rf "$work/src7"
  head -c 780000000 /dev/urandom | base64 -w 120 > "$work/one-gigabyte.txt"
  (cd "$work" && zip -q -1 one-gigabyte.zip one-gigabyte.txt && pigz -k -6 one-gigabyte.txt && rm one-gigabyte.txt)
fi

# The commands of a run: ours (and the old build's beside it), then the peers'
# given to run as -n NAME COMMAND.
commands=()
ours() {
  commands=(-n tessary "$bench $*")
  if [ -n "$old" ]; then commands+=(-n "old tessary" "$old $*"); fi
}
run() {  # json name, runs, prepare, peers...
  local name="$1" runs="$2" prepare="$3"; shift 3
  hyperfine --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/$name.json" "${commands[@]}" "$@"
}

cd "$work"
fresh="rm -rf '$out' && mkdir -p '$out' && sync"
ours extract entries-100k.zip "'$out'" names-1000.txt
run picked "${RUNS:-8}" "rm -rf '$out'" -n unzip "unzip -q -o entries-100k.zip -d '$out' \$(cat names-1000.txt)"
ours delete work.zip del-1000.txt
run delete-1000 "${RUNS:-6}" "cp bench-101k.zip work.zip && sync" -n "zip -d -@" "zip -q -d work.zip -@ < del-1000.txt"
ours delete work.zip del-50000.txt
run delete-50000 "${RUNS_50K:-2}" "cp bench-101k.zip work.zip && sync" -n "zip -d -@" "zip -q -d work.zip -@ < del-50000.txt"
ours extract one-gigabyte.txt.gz "'$out'"
run gzip "${RUNS:-5}" "$fresh" -n "pigz -dc" "pigz -dc one-gigabyte.txt.gz > '$out/one-gigabyte.txt'"
ours extract entries-100k.7z "'$out'"
run 7z "${RUNS:-5}" "$fresh" -n "7zz x" "7zz x -y -bso0 -bsp0 -o'$out' entries-100k.7z"
ours extract one-gigabyte.zip "'$out'"
run deflated "${RUNS:-3}" "$fresh" -n "bsdtar -xf" "bsdtar -xf one-gigabyte.zip -C '$out'" \
  -n "7zz x" "7zz x -y -bso0 -bsp0 -o'$out' one-gigabyte.zip" -n "unzip -q -o" "unzip -q -o one-gigabyte.zip -d '$out'"
rm -rf "$out" work.zip

python3 - "$work" <<'PY'
import json, os, sys
for name in ("picked", "delete-1000", "delete-50000", "gzip", "7z", "deflated"):
    results = json.load(open(os.path.join(sys.argv[1], name + ".json")))["results"]
    ours = next(r["mean"] for r in results if r["command"] == "tessary")
    print("%-13s" % name + "  ".join("%s %.3f s (%.2fx)" % (r["command"], r["mean"], ours / r["mean"])
                                     for r in results))
PY
