#!/usr/bin/env bash
# A plain build on a fresh build directory works with CMake's default generator (Makefiles) and
# with Ninja: the launcher with its real page, without the tests.
# Usage: tests/ci/generators.sh [WORK_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
WORK="${1:-$(mktemp -d)}"
JOBS="${BUILD_JOBS:-6}"
for gen in "Unix Makefiles" "Ninja"; do
  dir="$WORK/$(echo "$gen" | tr ' ' '-')"
  rm -rf "$dir"
  echo "== $gen: $dir"
  cmake -S "$ROOT" -B "$dir" -G "$gen" -DZARVI_BUILD_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$JOBS"
  test -x "$dir/zarvi-launcher" || { echo "no launcher built with $gen"; exit 1; }
done
echo "both generators build"
