#!/usr/bin/env bash
# The command words of the Release program, process start included, timed
# side by side against the peers on the same input, and a
# check that nothing that runs without a window maps a window library.
#   1. processor time (user + system) of `tessary UNZIP` of a one-file zip
#      against `unzip -o` (goal: at most 2x), and of `tessary-bench list` of
#      it against `unzip -Z1` (goal: at most 2x);
#   2. `tessary UNZIP -o` of a zip of 20,000 small files (deflated) against
#      the faster of `unzip -q -o` and `bsdtar -xf` (goal: at most 0.9x),
#      once in a home used before and once in a fresh home for every run
#      (a first start of the program, as on a new account or in a container);
#   3. `tessary ZIP` of the same 20,000-file tree against `zip -qr` (goal:
#      at most 0.9x);
#   4. `tessary UNZIP` of a zip of one 1 GB stored file against the faster
#      peer (goal: at most 1.1x; LARGE=0 leaves it out);
#   5. every word, every form that ends the program and tessary-bench's
#      listing run under LD_DEBUG=files: none may load a libQt6 library.
# The program runs as a script runs it: no display, a home of its own.
# Figures are medians; the machine's load average is printed with them, since
# other work on the machine moves them. The runs keep to fixed processors
# (CORES, a taskset list; the last two of the machine unless given, "all"
# for none), and every timing but the 1 GB one runs in paired rounds
# (bench/paired-rounds.py: each round runs every command once, in turn, each
# after a sync, the 20,000-file ones on an empty folder), giving the median
# of the rounds' ratios and their spread: a stretch of a few seconds when the
# machine runs slower then moves both sides of a round.
#
#   bench/command-words.sh [WORK_FOLDER]     (default: a fresh temporary folder)
# TESSARY_PROGRAM names another program to time (an older build, say);
# ROUNDS_SMALL the number of paired rounds of the 20,000 files (15), ROUNDS_ONE
# those of the one-file zip (200).
source "$(dirname "$0")/setup.sh"
if [ -n "${TESSARY_PROGRAM:-}" ]; then
  program="$TESSARY_PROGRAM"
else
  cmake --build build/release -j "$jobs" --target tessary >/dev/null
  program="$here/build/release/app/tessary"
fi
out="$work/out"
cores="${CORES:-$(($(nproc) - 2)),$(($(nproc) - 1))}"
if [ "$(nproc)" -lt 2 ] || [ "$cores" = all ]; then cores=""; fi
# Everything from here on runs on those processors.
[ -n "$cores" ] && taskset -p -c "$cores" $$ >/dev/null
# The program's settings and caches stay inside the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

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
with zipfile.ZipFile(os.path.join(work, "words-one-file.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("one.txt", line * 40)
PY
  (mkdir -p "$work/tree" && cd "$work/tree" && unzip -q ../words-small-20k.zip)
fi
if [ "${LARGE:-1}" != 0 ] && [ ! -f "$work/words-stored-1g.zip" ]; then
  head -c 1000000000 /dev/urandom > "$work/one-gigabyte.bin"
  (cd "$work" && zip -q -0 words-stored-1g.zip one-gigabyte.bin && rm one-gigabyte.bin)
fi

unzip_run() {  # name, archive, runs
  local name="$1" archive="$work/$2"
  hyperfine --warmup 1 --runs "$3" --prepare "rm -rf '$out'; mkdir -p '$out'" \
    --export-json "$work/$name.json" \
    -n "tessary UNZIP" "'$program' UNZIP -a '$archive' -d '$out' -o" \
    -n "unzip -q -o" "unzip -q -o '$archive' -d '$out'" \
    -n "bsdtar -xf" "bsdtar -xf '$archive' -C '$out'" >/dev/null
}
one="$work/words-one-file.zip"
cut -d' ' -f1-3 /proc/loadavg > "$work/load-before.txt"
# Each one-file run is a millisecond or so: in paired rounds, each command
# right after its peer, so that a processor still speeding up, or a stretch
# of load, moves both; the output folder is kept, so every extraction
# replaces the file the one before left.
one_file_rounds() {  # name, NAME=COMMAND of ours, of the peer
  python3 "$here/bench/paired-rounds.py" --out "$work/$1.json" --target "$out" --home "$HOME" --keep-target \
    --rounds "${ROUNDS_ONE:-200}" --cores "$cores" "$2" "$3"
}
one_file_rounds words-one-unzip "tessary UNZIP=$program UNZIP -a $one -d {out} -o" "unzip -o=unzip -q -o $one -d {out}"
one_file_rounds words-one-list "tessary-bench list=$bench list $one" "unzip -Z1=unzip -Z1 $one"
# The 20,000 small files in paired rounds, once in the home used before and
# once with a home that no run has seen: every command starts in one.
small="$work/words-small-20k.zip"
small_rounds() {  # name, home, [--fresh-home]
  python3 "$here/bench/paired-rounds.py" --out "$work/$1.json" --target "$out" --home "$2" ${3:-} \
    --rounds "${ROUNDS_SMALL:-15}" --cores "$cores" \
    "tessary UNZIP=$program UNZIP -a $small -d {out} -o" \
    "unzip -q -o=unzip -q -o $small -d {out}" \
    "bsdtar -xf=bsdtar -xf $small -C {out}"
}
small_rounds words-small "$HOME"
small_rounds words-small-fresh "$work/fresh-home" --fresh-home
rm -rf "$work/fresh-home"
# The new zip goes to the emptied output folder; the tree is named relative
# to the work folder, as a user there would name it.
python3 "$here/bench/paired-rounds.py" --out "$work/words-zip.json" --target "$out" --home "$HOME" \
  --rounds "${ROUNDS_SMALL:-15}" --cores "$cores" --cwd "$work" \
  "tessary ZIP=$program ZIP -a {out}/zipped.zip -f tree" \
  "zip -qr=zip -qr {out}/zipped.zip tree"
[ "${LARGE:-1}" != 0 ] && unzip_run words-large words-stored-1g.zip 3
cut -d' ' -f1-3 /proc/loadavg > "$work/load-after.txt"
rm -rf "$out"

# The mapped-library check: the loader's own list of the files it loads.
# Each run must also end as its work ends (its exit status), or it may have
# stopped before the work and shown nothing of what the work loads.
mapped=0 checked=0 unread=0 stopped=0
check() {  # label, exit status, command...
  local label="$1" expected="$2"; shift 2
  checked=$((checked + 1))
  local loaded status=0
  loaded="$(LD_DEBUG=files "$@" 2>&1 >/dev/null)" || status=$?
  if [ "$status" != "$expected" ]; then
    echo "  ended with $status, not $expected: $label"; stopped=$((stopped + 1))
  fi
  # Every list the loader writes names the C library: without it, nothing
  # was checked, and the run must not count as one that maps no Qt.
  if [[ "$loaded" != *libc.so* ]]; then
    echo "  the loader listed no files: $label"; unread=$((unread + 1))
  elif [[ "$loaded" == *libQt6* ]]; then
    echo "  maps Qt: $label"; mapped=$((mapped + 1))
  fi
}
cp "$one" "$work/check.zip"
printf '%s' "$work/tree/dir-000" > "$work/list"
# EMAIL sends through an SMTP host on a closed port of this machine: it goes
# as far as connecting, and nothing leaves it.
mail_home="$work/mail-home"
mkdir -p "$mail_home/.config/tessary"
cat > "$mail_home/.config/tessary/com.orvelsoftware.tessary.conf" <<'SETTINGS'
# Tessary settings 1
Email/SetViewed=1
Email/DefaultsSet=1
Email/UseAppleMail=0
Email/UseSendMail=0
Email/SendDirect=0
Email/UseSMTPHost=1
Email/ReplyToEmail=me@example.org
Email/MailSMTPHost=127.0.0.1:9
SETTINGS
chmod 600 "$mail_home/.config/tessary/com.orvelsoftware.tessary.conf"
(
  cd "$work"
  7zz a -bd -bb0 c.7z tree/dir-000 >/dev/null
  rm -f one.txt  # what -extractip unpacks here
  mkdir -p c4 c6  # where CONVERT and MERGE write
  check "UNZIP" 0 "$program" UNZIP -a check.zip -d c1 -o
  check "EXTRACT" 0 "$program" EXTRACT -a check.zip -d c5 -o
  check "ZIP" 0 "$program" ZIP -a c2.zip -f tree/dir-001
  check "ENCRYPT" 0 "$program" ENCRYPT -a c2.zip -p pw
  check "DECRYPT" 0 "$program" DECRYPT -a c2.zip -p pw
  check "SPLIT" 0 "$program" SPLIT -a words-small-20k.zip -s c3.zip -z 1000000 -o
  check "CONVERT" 0 "$program" CONVERT -a c.7z -d c4
  check "MERGE" 0 "$program" MERGE -a c.7z -d c6
  # Its send fails at the closed port.
  check "EMAIL" 1 env HOME="$mail_home" XDG_CONFIG_HOME="$mail_home/.config" \
    "$program" EMAIL -a check.zip -e someone@example.org
  check "-extract" 0 "$program" -extract check.zip
  check "-extractip" 0 "$program" -extractip check.zip
  check "-compress" 0 "$program" -compress list
  check "-add" 0 "$program" -add c2.zip list
  check "-crashhandler" 0 "$program" -crashhandler
  # A start that needs a window, without a display, says so and ends.
  check "a window start" 1 "$program" check.zip
  check "tessary-bench list" 0 "$bench" list check.zip
  echo "$checked $mapped $unread $stopped" > "$work/mapped.txt"
)
rm -rf "$work"/c1 "$work"/c2.zip "$work"/c3.z* "$work"/c.7z "$work"/c4 "$work"/c5 "$work"/c6 "$work"/check "$work"/*.zip.tmp \
  "$work/dir-000"*.zip "$work/one.txt" "$mail_home"

python3 - "$work" "${LARGE:-1}" "$cores" <<'PY'
import json, os, sys
work, large = sys.argv[1], sys.argv[2] != "0"
def results(name):
    return {r["command"]: r for r in json.load(open(os.path.join(work, name + ".json")))["results"]}
for name, ours, peer, goal in (("words-one-unzip", "tessary UNZIP", "unzip -o", 2.0),
                               ("words-one-list", "tessary-bench list", "unzip -Z1", 2.0)):
    s = json.load(open(os.path.join(work, name + ".json")))["summary"]
    cpu = s["cpu median"]
    print("one-file zip, processor time: %-18s %.2f ms, %-9s %.2f ms; paired ratio: median %.2f, "
          "quartiles %.2f-%.2f over %d rounds (goal %.1f)" %
          (ours, cpu[ours] * 1000, peer, cpu[peer] * 1000, s["cpu ratio median"], s["cpu ratio quartiles"][0],
           s["cpu ratio quartiles"][1], s["rounds"], goal))
def paired(name):
    s = json.load(open(os.path.join(work, name + ".json")))["summary"]
    return s, ("paired ratio%%s: median %.2f, quartiles %.2f-%.2f, range %.2f-%.2f over %d rounds (goal 0.9); "
               "processor time ratio %.2f" % (s["ratio median"], s["ratio quartiles"][0], s["ratio quartiles"][1],
                                              s["ratio range"][0], s["ratio range"][1], s["rounds"],
                                              s["cpu ratio median"]))
for name, label in (("words-small", "UNZIP of 20,000 small files"), ("words-small-fresh", "the same, each in a fresh home")):
    s, ratios = paired(name)
    m = s["median"]
    print("%-32s tessary %.3f s, unzip %.3f s, bsdtar %.3f s; %s" %
          (label + ":", m["tessary UNZIP"], m["unzip -q -o"], m["bsdtar -xf"], ratios % " to the faster"))
names = [("words-large", "UNZIP of one 1 GB stored file", 1.1)] if large else []
for name, label, goal in names:
    medians = {k: r["median"] for k, r in results(name).items()}
    ours, peer = medians["tessary UNZIP"], min(medians["unzip -q -o"], medians["bsdtar -xf"])
    print("%-32s tessary %.3f s, unzip %.3f s, bsdtar %.3f s, ratio to the faster %.2f (goal %.1f)" %
          (label + ":", ours, medians["unzip -q -o"], medians["bsdtar -xf"], ours / peer, goal))
s, ratios = paired("words-zip")
print("%-32s tessary %.3f s, zip -qr %.3f s; %s" %
      ("ZIP of 20,000 small files:", s["median"]["tessary ZIP"], s["median"]["zip -qr"], ratios % ""))
checked, mapped, unread, stopped = open(os.path.join(work, "mapped.txt")).read().split()
print("window libraries: %s of %s window-less runs map a libQt6 library (goal 0)%s%s" %
      (mapped, checked, "; %s not checked: the loader listed no files" % unread if unread != "0" else "",
       "; %s did not end as their work ends" % stopped if stopped != "0" else ""))
load = lambda name: open(os.path.join(work, name)).read().strip()
print("machine load (1, 5, 15 min averages): %s at the start, %s at the end; %d processors, runs on %s" %
      (load("load-before.txt"), load("load-after.txt"), os.cpu_count(), sys.argv[3] or "any"))
PY
