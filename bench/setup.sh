# Sourced by the benchmark scripts: builds tessary-bench in the Release
# build and sets `bench` (its path) and `work` (the first argument, or a fresh
# temporary folder removed at exit).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target tessary-bench >/dev/null
bench="$here/build/release/bench/tessary-bench"

work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
else
  mkdir -p "$work"
fi
