#!/usr/bin/env bash
# The one build of every benchmark: RelWithDebInfo with the real page and the test programs, in
# build/bench (or $BUILD_DIR). Installs what the build needs first, as scripts/run.sh does, then
# builds the given targets and prints the build directory, so that the benchmarks can run in any
# order on one configuration, each on its own from a fresh clone.
# Usage: BUILD="$(bench/build.sh target...)"
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh" >&2
# shellcheck source=scripts/node-path.sh
. "$ROOT/scripts/node-path.sh"
BUILD="${BUILD_DIR:-$ROOT/build/bench}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVI_BUILD_UI=ON -DZARVI_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "${BENCH_JOBS:-6}" --target "$@" >&2
echo "$BUILD"
