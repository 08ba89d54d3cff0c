#!/usr/bin/env bash
# The one build of every benchmark: RelWithDebInfo with the real page and the test programs, in
# build/bench (or $BUILD_DIR). Builds the given targets and prints the build directory, so that
# the benchmarks can run in any order on one configuration.
# Usage: BUILD="$(bench/build.sh target...)"
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/bench}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVI_BUILD_UI=ON -DZARVI_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "${BENCH_JOBS:-6}" --target "$@" >&2
echo "$BUILD"
