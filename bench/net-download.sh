#!/usr/bin/env bash
# Download benchmark: 100 MB (or the given number of megabytes) from a
# loopback server over HTTP and HTTPS, by tessary-net-bench and by curl.
#
#   bench/net-download.sh [MEGABYTES]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target tessary-net-bench >/dev/null
"$here/build/release/bench/tessary-net-bench" "${1:-100}"
