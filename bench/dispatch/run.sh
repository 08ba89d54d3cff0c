#!/usr/bin/env bash
# Builds and runs the dispatcher benchmark: N parallel calls of each cheap command against the
# same calls one after another. Optional argument: the number of calls (default 3000).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$("$ROOT/bench/build.sh" bench_dispatch)"
"$BUILD/tests/bench_dispatch" "$@"
