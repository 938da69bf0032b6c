#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer configuration (Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer) in build/asan and runs every
# test; then builds the Release configuration in build/release and runs every
# test there too, so that what the sanitizer build leaves out (the pooled
# allocator of archive items) and what only the optimiser shows are tested.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON -DTESSARY_TESTS=ON
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/asan --output-on-failure -j "$jobs" "$@"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARY_TESTS=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" "$@"
