#!/usr/bin/env bash
# Builds and runs the mods and modpack benchmark against curl and bsdtar on loopback.
# Extra arguments go to bench_mods (--files N, --delay-ms D, --overrides N, --override-kb K,
# --mods N, --work DIR).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD_DIR:-build-bench}"
command -v curl >/dev/null || { echo "curl is needed (apt-get install curl)"; exit 1; }
command -v bsdtar >/dev/null || { echo "bsdtar is needed (apt-get install libarchive-tools)"; exit 1; }
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVI_BUILD_UI=OFF >/dev/null
ninja -C "$BUILD" bench_mods
"$BUILD/bench/mods/bench_mods" "$@"
