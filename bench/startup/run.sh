#!/usr/bin/env bash
# Start-up benchmark: builds the launcher (Release) and the floor program, then measures both
# side by side in one run and prints the launcher/floor ratios. Usage: bench/startup/run.sh [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" zarvi-launcher)"
cc -O2 -o "$BUILD/startup-floor" "$ROOT/bench/startup/floor.c" \
  $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
export NO_AT_BRIDGE=1
exec python3 "$ROOT/bench/startup/measure.py" "$BUILD/zarvi-launcher" "$BUILD/startup-floor" "${1:-7}"
