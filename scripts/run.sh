#!/usr/bin/env bash
# Builds the launcher and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
# shellcheck source=scripts/node-path.sh
. "$ROOT/scripts/node-path.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVI_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/release" --target zarvi-launcher
exec "$ROOT/build/release/zarvi-launcher" "$@"
