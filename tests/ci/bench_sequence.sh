#!/usr/bin/env bash
# The benchmarks run one after another on their one build, in an order that used to break them:
# the launch benchmark, then start-up (which must measure the real page), then installation,
# then the launch benchmark again. Few rounds each: this checks that they run, not their ratios.
# Usage: tests/ci/bench_sequence.sh  (BUILD_DIR picks another build directory)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/bench}"
export BUILD_DIR="$BUILD"
"$ROOT/bench/launch/run.sh" 1
"$ROOT/bench/startup/run.sh" 1
# The launcher that start-up measured embeds the real page, not the placeholder.
grep -q "ZARVI_BUILD_UI:BOOL=ON" "$BUILD/CMakeCache.txt"
"$ROOT/bench/install/run.sh" --assets 50
"$ROOT/bench/launch/run.sh" 1
"$ROOT/bench/dispatch/run.sh" 300
echo "the benchmarks ran one after another"
