#!/usr/bin/env bash
# Builds and runs the launch benchmark: launch_instance to the game's first output line, against
# starting the same jar with "java -cp", side by side. Optional argument: the number of rounds.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_launch zarvi_test_game)"
ZARVI_TEST_BIN_DIR="$BUILD" "$BUILD/tests/bench_launch" "$@"
