#!/usr/bin/env bash
# Builds and runs the crash-analysis benchmark: crash::analyze on a 512 MB logs/latest.log with a
# crash report, against "wc -l" of the same files, and the analysis's peak memory on that log
# against a 1 MB one. Optional argument: the large log's size in MB (default 512).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_crash)"
"$BUILD/tests/bench_crash" "$@"
