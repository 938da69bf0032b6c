#!/usr/bin/env bash
# JSON reading benchmark: a 10 MB folder listing of the kind the cloud
# services answer, parsed by tessary-bench json and by Python's json.load,
# timed side by side with hyperfine (both include their process start).
#
#   bench/json.sh [WORK_FOLDER]     (default: a fresh temporary folder)
source "$(dirname "$0")/setup.sh"
listing="$work/listing-10mb.json"

if [ ! -f "$listing" ]; then
  echo "Making the listing ..."
  python3 - "$listing" <<'PY'
import json, random, sys
rng = random.Random(16)
entries, size = [], 0
n = 0
while size < 7_800_000:
    name = "Folder %04d/report-%06d %s.pdf" % (n // 100, n, rng.choice(["été", "naïve", "plain", 'quo"te', "tab\there"]))
    entry = {
        ".tag": rng.choice(["file", "folder"]),
        "name": name.rsplit("/", 1)[1],
        "path_display": "/" + name,
        "id": "id:%022x" % rng.getrandbits(88),
        "client_modified": "2024-%02d-%02dT%02d:%02d:%02dZ" % (rng.randint(1, 12), rng.randint(1, 28),
                                                              rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)),
        "size": rng.randint(0, 5_000_000_000),
        "rev": "%016x" % rng.getrandbits(64),
        "is_downloadable": rng.random() < 0.9,
        "ratio": round(rng.random(), 6),
        "sharing_info": None if rng.random() < 0.7 else {"read_only": False, "parent_shared_folder_id": str(n)},
    }
    text = json.dumps(entry, indent=4)
    size += len(text) + 2
    entries.append(entry)
    n += 1
with open(sys.argv[1], "w") as out:
    json.dump({"entries": entries, "cursor": "AAE%040x" % rng.getrandbits(160), "has_more": False}, out, indent=4)
PY
fi
ls -l "$listing"
"$bench" json "$listing"

hyperfine --warmup 2 --runs "${RUNS:-10}" --export-json "$work/json.json" \
  -n tessary "$bench json '$listing'" \
  -n "python3 json.load" "python3 -c 'import json, sys; json.load(open(sys.argv[1], \"rb\"))' '$listing'"

python3 - "$work" <<'PY'
import json, os, sys
r = {x["command"]: x["mean"] for x in json.load(open(os.path.join(sys.argv[1], "json.json")))["results"]}
t, p = r["tessary"], r["python3 json.load"]
print("10 MB listing: tessary %.3f s, python3 json.load %.3f s, ratio %.2f" % (t, p, t / p))
PY
