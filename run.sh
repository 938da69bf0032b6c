#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration in build/release
# and runs the program with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"
exec build/release/app/tessary "$@"
