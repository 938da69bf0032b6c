#!/usr/bin/env bash
# Fuzzes our parsers with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz.
#
#   scripts/fuzz.sh [-t SECONDS | -r RUNS] [-j JOBS] [TARGET...]
#
# Each target (all of them when none is named; see tests/fuzz/targets/) runs
# for SECONDS (default 300) or RUNS inputs, starting from the seeds the test
# code makes from real tools and archives and from the kept inputs in
# tests/fuzz/corpus/TARGET/. What it learns stays in build/fuzz/work/TARGET/;
# an input that crashes is written to build/fuzz/crashes/TARGET/ and ends the
# script with a failure. Keep such an input in tests/fuzz/corpus/TARGET/ with
# its fix, so every ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300
runs=""
jobs=${JOBS:-4}
while getopts "t:r:j:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/targets/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

seeds=build/fuzz/seeds
if [ ! -d "$seeds" ] || [ tests/fuzz/seeds -nt "$seeds" ] || [ build/fuzz/tests/fuzz/tessary-fuzz-seeds -nt "$seeds" ]; then
  ASAN_OPTIONS=detect_leaks=0 build/fuzz/tests/fuzz/tessary-fuzz-seeds "$seeds"
fi

if [ -n "$runs" ]; then limit=(-runs="$runs"); else limit=(-max_total_time="$seconds"); fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in "${targets[@]}"; do
  work=build/fuzz/work/$target
  crashes=build/fuzz/crashes/$target
  mkdir -p "$work" "$crashes" "$seeds/$target"
  corpus=("$work" "$seeds/$target")
  if [ -d "tests/fuzz/corpus/$target" ]; then corpus+=("tests/fuzz/corpus/$target"); fi
  echo "== $target"
  if ! "build/fuzz/tests/fuzz/tessary-fuzz-$target" "${limit[@]}" -timeout=20 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$crashes/" "${corpus[@]}" 2>"build/fuzz/work/$target.log"; then
    tail -n 40 "build/fuzz/work/$target.log"
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/work/$target.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "crashed: ${failed[*]} (inputs in build/fuzz/crashes/)" >&2
  exit 1
fi
