#!/usr/bin/env bash
# Builds and runs the installation benchmark against aria2c and curl on loopback.
# Extra arguments go to bench_install (--assets N, --delay-ms D, --work DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
command -v aria2c >/dev/null || { echo "aria2c is needed (apt-get install aria2)"; exit 1; }
command -v curl >/dev/null || { echo "curl is needed (apt-get install curl)"; exit 1; }
BUILD="$("$ROOT/bench/build.sh" bench_install)"
"$BUILD/bench/install/bench_install" "$@"
