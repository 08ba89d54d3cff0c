#!/usr/bin/env bash
# Builds and runs the installation benchmark against aria2c and curl on loopback.
# Extra arguments go to bench_install (--assets N, --delay-ms D, --work DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_install)"
"$BUILD/bench/install/bench_install" "$@"
