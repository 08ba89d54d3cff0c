#!/usr/bin/env bash
# Builds and runs the benchmark of what long work holds up: list_instances during a trickling
# modpack install, the window thread with a slow lspci, peak memory with a flooding one, and
# access-code checks of 4 MB. Optional: --trickle-seconds S (default 5).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_hold)"
"$BUILD/tests/bench_hold" "$@"
