# Sourced by the benchmark scripts: builds tessary-bench in the Release
# build (unless TESSARY_BENCH names one) and sets `bench` (its path) and
# `work` (the first argument, or a fresh temporary folder removed at exit).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs=$(nproc 2>/dev/null || echo 2)
# TESSARY_BENCH names a tessary-bench to time instead (an older build, say).
if [ -n "${TESSARY_BENCH:-}" ]; then
  bench="$TESSARY_BENCH"
else
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j "$jobs" --target tessary-bench >/dev/null
  bench="$here/build/release/bench/tessary-bench"
fi

work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
else
  mkdir -p "$work"
fi

# Fills the folder with ENTRIES entries (100,000 unless given): folders of 99
# small text files, a folder entry and its files making 100 entries.
make_tree() {
  python3 - "$1" "${2:-100000}" <<'PY'
import os, sys
root, entries = sys.argv[1], int(sys.argv[2])
folders = entries // 100
width = max(3, len(str(folders - 1)))
for f in range(folders):
    folder = os.path.join(root, "folder-%0*d" % (width, f))
    os.makedirs(folder, exist_ok=True)
    for n in range(99):
        with open(os.path.join(folder, "file-%02d.txt" % n), "w") as out:
            out.write("entry %d of %d\n" % (n, f))
PY
}

# Makes a zip of FOLDERS folder entries with 99 small stored files each
# (100 entries a folder), unless it is there already.
make_zip_of_folders() {
  [ -f "$1" ] && return 0
  echo "Making $1 ..."
  python3 - "$1" "$2" <<'PY'
import sys, zipfile
folders, files = int(sys.argv[2]), 99
width = max(4, len(str(folders - 1)))
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for f in range(folders):
        folder = "folder-%0*d/" % (width, f)
        z.writestr(zipfile.ZipInfo(folder, (2024, 5, 6, 7, 8, 10)), b"")
        for n in range(files):
            info = zipfile.ZipInfo("%sfile-%03d.txt" % (folder, n), (2024, 5, 6, 7, 8, 10))
            z.writestr(info, b"entry %d of %d\n" % (n, f))
PY
}

# Makes the listing benchmarks' zip, unless it is there already: 250,000
# stored entries, 2,500 folder entries with 99 small files each.
make_zip_250k() { make_zip_of_folders "$1" 2500; }
