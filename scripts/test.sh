#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites (also under AddressSanitizer + UBSan),
# the window tests under Xvfb, and the page tests. Each step prints its runner's summary; a step
# that runs no test at all fails.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(nproc)"
"$ROOT/scripts/install-deps.sh"
# shellcheck source=scripts/node-path.sh
. "$ROOT/scripts/node-path.sh"

export NO_AT_BRIDGE=1
failed=()

echo "== build (RelWithDebInfo)"
cmake -S "$ROOT" -B "$ROOT/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/test" -j "$JOBS"

echo "== C++ tests"
(cd "$ROOT/build/test" && ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout 300 -LE window) ||
  failed+=("C++ tests")

# Each window test starts its own Xvfb, WebKitWebDriver and launcher with its web processes, so
# they run a few at a time. A WebDriver session that the driver drops under heavy load gets one
# more try; a test that fails twice fails the run.
WINDOW_JOBS=$(( JOBS / 3 > 0 ? JOBS / 3 : 1 ))
[ "$WINDOW_JOBS" -gt 4 ] && WINDOW_JOBS=4
echo "== window tests on the real executable (Xvfb + WebKitWebDriver)"
(cd "$ROOT/build/test" && ctest --output-on-failure --no-tests=error -j "$WINDOW_JOBS" --timeout 300 \
  -L window --repeat until-pass:2) || failed+=("window tests")

echo "== build with AddressSanitizer + UBSan"
cmake -S "$ROOT" -B "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVI_SANITIZE=ON \
  -DZARVI_BUILD_UI=OFF >/dev/null
cmake --build "$ROOT/build/asan" -j "$JOBS"

echo "== C++ tests under AddressSanitizer + UBSan (unit and loopback)"
(cd "$ROOT/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout 300 -LE window) ||
  failed+=("sanitizer tests")

if [ -f "$ROOT/ui/package.json" ]; then
  echo "== page tests"
  (cd "$ROOT/ui" && npm test --silent) || failed+=("page tests")
fi

echo "== a fresh build with each generator (Makefiles and Ninja)"
"$ROOT/tests/ci/generators.sh" "$ROOT/build/generators" || failed+=("generator builds")

echo "== the benchmarks one after another on their one build"
"$ROOT/tests/ci/bench_sequence.sh" || failed+=("benchmark sequence")

if [ "${#failed[@]}" -gt 0 ]; then
  echo "== FAILED: ${failed[*]}"
  exit 1
fi
echo "== all tests passed"
