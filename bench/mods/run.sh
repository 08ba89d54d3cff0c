#!/usr/bin/env bash
# Builds and runs the mods and modpack benchmark against curl and bsdtar on loopback.
# Extra arguments go to bench_mods (--files N, --delay-ms D, --overrides N, --override-kb K,
# --mods N, --work DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_mods)"
"$BUILD/bench/mods/bench_mods" "$@"
