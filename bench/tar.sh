#!/usr/bin/env bash
# Tar and gzip benchmarks, timed side by side with hyperfine:
#   1. listing a tar and a tgz of 100,000 entries (1,000 folders of 99 files)
#      against `bsdtar -tf` and `tar tf`; the plain tar through the tar class
#      (`list-tar`) and through the factory's class (`list`: the 7-Zip class,
#      which lists a plain tar with our own tar reader)
#   2. listing the same entries as .tar.xz and .tar.bz2 (the 7-Zip class,
#      read in one streaming pass) against `bsdtar -tf` and `tar tJf`/`tjf`
#   3. extracting the tgz against `tar xzf`
#   4. decompressing a 1 GB single-file gzip against `gzip -dc > file`
# Every extraction starts from an empty destination. The work folder is
# removed at the end unless one is given.
#
#   bench/tar.sh [WORK_FOLDER]
source "$(dirname "$0")/setup.sh"
out="$work/out"

if [ ! -f "$work/entries-100k.tar" ]; then
  echo "Making the archives ..."
  make_tree "$work/src"
  (cd "$work/src" && tar cf "$work/entries-100k.tar" --format=gnu folder-*)
  gzip -k -6 "$work/entries-100k.tar"
  mv "$work/entries-100k.tar.gz" "$work/entries-100k.tgz"
  xz -k -T1 "$work/entries-100k.tar"
  bzip2 -k "$work/entries-100k.tar"
  rm -rf "$work/src"
fi
if [ ! -f "$work/one-gb.gz" ]; then
  echo "Making the 1 GB gzip file ..."
  python3 - "$work/one-gb" <<'PY'
import random, sys
rng = random.Random(5)
words = [("w%05d" % i).encode() for i in range(20000)]
block = bytearray()
while len(block) < (8 << 20):
    block += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
with open(sys.argv[1], "wb") as out:
    for i in range(128):                   # 128 x 8 MiB = 1 GiB, each block shuffled a little
        out.write(bytes(block[i * 4096:]) + bytes(block[:i * 4096]))
PY
  gzip -1 "$work/one-gb"
fi

tar_file="$work/entries-100k.tar"
echo "tessary-bench lists $("$bench" list-tar "$tar_file") items"

hyperfine --warmup 1 --runs 10 --export-json "$work/list.json" \
  -n "tessary list-tar x.tar" "$bench list-tar '$tar_file'" \
  -n "tessary list x.tar (factory)" "$bench list '$tar_file'" \
  -n "bsdtar -tf x.tar" "bsdtar -tf '$tar_file' > /dev/null" \
  -n "tar tf x.tar" "tar tf '$tar_file' > /dev/null" \
  -n "tessary list x.tgz" "$bench list '$work/entries-100k.tgz'" \
  -n "bsdtar -tf x.tgz" "bsdtar -tf '$work/entries-100k.tgz' > /dev/null" \
  -n "tar tzf x.tgz" "tar tzf '$work/entries-100k.tgz' > /dev/null" \
  -n "tessary list x.tar.xz" "$bench list '$tar_file.xz'" \
  -n "bsdtar -tf x.tar.xz" "bsdtar -tf '$tar_file.xz' > /dev/null" \
  -n "tar tJf x.tar.xz" "tar tJf '$tar_file.xz' > /dev/null" \
  -n "tessary list x.tar.bz2" "$bench list '$tar_file.bz2'" \
  -n "bsdtar -tf x.tar.bz2" "bsdtar -tf '$tar_file.bz2' > /dev/null" \
  -n "tar tjf x.tar.bz2" "tar tjf '$tar_file.bz2' > /dev/null"

hyperfine --warmup 1 --runs 5 --export-json "$work/extract.json" \
  --prepare "rm -rf '$out' && mkdir -p '$out'" \
  -n "tessary extract x.tgz" "$bench extract '$work/entries-100k.tgz' '$out'" \
  -n "tar xzf x.tgz" "tar xzf '$work/entries-100k.tgz' -C '$out'" \
  -n "tessary extract one-gb.gz" "$bench extract '$work/one-gb.gz' '$out'" \
  -n "gzip -dc one-gb.gz > file" "gzip -dc '$work/one-gb.gz' > '$out/one-gb'"
rm -rf "$out"

python3 - "$work/list.json" "$work/extract.json" <<'PY'
import json, sys
results = {}
for path in sys.argv[1:]:
    results.update({r["command"]: r["mean"] for r in json.load(open(path))["results"]})
pairs = [
    ("tessary list-tar x.tar", "bsdtar -tf x.tar"), ("tessary list-tar x.tar", "tar tf x.tar"),
    ("tessary list x.tar (factory)", "bsdtar -tf x.tar"),
    ("tessary list x.tgz", "bsdtar -tf x.tgz"), ("tessary list x.tgz", "tar tzf x.tgz"),
    ("tessary list x.tar.xz", "bsdtar -tf x.tar.xz"), ("tessary list x.tar.xz", "tar tJf x.tar.xz"),
    ("tessary list x.tar.bz2", "bsdtar -tf x.tar.bz2"), ("tessary list x.tar.bz2", "tar tjf x.tar.bz2"),
    ("tessary extract x.tgz", "tar xzf x.tgz"), ("tessary extract one-gb.gz", "gzip -dc one-gb.gz > file"),
]
for ours, tool in pairs:
    print("%-34s %7.3f s   %-26s %7.3f s   ratio %.2f" % (ours, results[ours], tool, results[tool],
                                                         results[ours] / results[tool]))
PY
