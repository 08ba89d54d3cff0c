#!/usr/bin/env bash
# Idle benchmark: builds the launcher (with the real page), the loopback services and the
# stand-in game on the benchmarks' one build, the floor program of bench/startup and a small focus
# tool, then measures the CPU of the idle window against the floor in one run and prints the
# figures and ratios.
# Usage: bench/idle/run.sh [SECONDS] [probe]   ("probe" adds the cost of each endless animation)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" zarvi-launcher zarvi-fixture-services zarvi_test_game)"
cc -O2 -o "$BUILD/startup-floor" "$ROOT/bench/startup/floor.c" \
  $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
cc -O2 -o "$BUILD/idle-focus" "$ROOT/bench/idle/focus.c" $(pkg-config --cflags --libs x11)
export NO_AT_BRIDGE=1
exec python3 "$ROOT/bench/idle/measure.py" "$BUILD/zarvi-launcher" "$BUILD/startup-floor" \
  "$BUILD/idle-focus" "$BUILD/tests/zarvi-fixture-services" \
  "$BUILD/tests/game/zarvi-test-game.jar" "${1:-10}" "${@:2}"
