#!/usr/bin/env bash
# Installs what is missing, builds the program in the Release configuration in
# build/release (the one ./test.sh configures, tests included, so that neither
# script makes the other relink: this one builds only the program) and runs
# it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs" --target tessary
exec build/release/app/tessary "$@"
