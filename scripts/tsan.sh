#!/usr/bin/env bash
# Builds the tests that hand work between threads with ThreadSanitizer (in
# build/tsan) and runs them: the main queue, posted commands, events for live
# windows. Not part of ./test.sh: a second full build would double its time.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARY_TSAN=ON >/dev/null
cmake --build build/tsan --target platform_tests foundation_tests -j"${JOBS:-4}"
ctest --test-dir build/tsan --output-on-failure -R 'MainQueue|LiveWindows|CommandDelivery'
