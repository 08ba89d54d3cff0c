#!/usr/bin/env bash
# Builds and runs the tuning benchmark: the FPS boost of 8 mods from a loopback Modrinth with
# 20 ms added to every request, against curl making the same 24 requests one after another on one
# reused connection; and tuning_list_resourcepacks over 2,000 packs against a plain readdir +
# lstat of the same folder. Prints both ratios. Extra arguments go to bench_tuning
# (--delay-ms D, --packs N, --rounds R).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_tuning)"
"$BUILD/tests/bench_tuning" "$@"
