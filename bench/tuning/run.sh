#!/usr/bin/env bash
# Builds and runs the tuning benchmark: the FPS boost of 8 mods from a loopback Modrinth with
# 20 ms added to every request, against curl making the same 24 requests one after another on one
# reused connection; and tuning_list_resourcepacks over 2,000 packs against a plain readdir +
# lstat of the same folder. Prints both ratios. Extra arguments go to bench_tuning
# (--delay-ms D, --packs N, --rounds R).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build/bench-tuning}"
command -v curl >/dev/null || { echo "curl is needed (apt-get install curl)"; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVI_BUILD_UI=OFF >/dev/null
cmake --build "$BUILD" --target bench_tuning >/dev/null
"$BUILD/tests/bench_tuning" "$@"
