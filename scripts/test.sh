#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites (also under AddressSanitizer + UBSan),
# the window tests under Xvfb, and the page tests.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(nproc)"
"$ROOT/scripts/install-deps.sh"

export NO_AT_BRIDGE=1
status=0

echo "== build (RelWithDebInfo)"
cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/test" -j "$JOBS"

echo "== C++ tests and window tests (each window test starts its own Xvfb and WebKitWebDriver)"
(cd "$ROOT/build/test" && ctest --output-on-failure -j "$JOBS" --timeout 300) || status=1

echo "== C++ tests under AddressSanitizer + UBSan (unit and loopback)"
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVI_SANITIZE=ON \
  -DZARVI_BUILD_UI=OFF >/dev/null
cmake --build "$ROOT/build/asan" -j "$JOBS"
(cd "$ROOT/build/asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$JOBS" --timeout 300 -LE window) || status=1

if [ -f "$ROOT/ui/package.json" ]; then
  echo "== page tests"
  (cd "$ROOT/ui" && npm test --silent) || status=1
fi

exit $status
