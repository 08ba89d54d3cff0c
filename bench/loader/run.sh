#!/usr/bin/env bash
# Builds and runs the loader benchmark: a Fabric and a Forge install from empty over loopback with
# 20 ms added per request against curl --parallel --parallel-max 64 on the same libraries, and
# Play of a cached Fabric instance against "java -cp" with the same class path. Optional argument:
# the number of rounds.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_loader bench_launch zarvi_test_game zarvi_test_processor)"
ZARVI_TEST_BIN_DIR="$BUILD" "$BUILD/tests/bench_loader" "$@"
echo "Play of a cached Fabric instance:"
ZARVI_TEST_BIN_DIR="$BUILD" "$BUILD/tests/bench_launch" "$((${1:-5} * 3))" --loader fabric
