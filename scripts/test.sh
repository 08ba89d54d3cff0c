#!/usr/bin/env bash
# Builds everything and runs every test: the C++ suites (also under AddressSanitizer + UBSan),
# the window tests under Xvfb, the page tests, a fresh build with each generator and the
# benchmarks one after another.
#
# The steps overlap: the four builds run one after another at a lower priority, and the tests of
# a build start as soon as it is done, beside the next build; the page tests run from the start.
# Each step's output is printed whole when the step ends, with its runner's summary and its time.
# A step fails the run when it fails or runs no test; the steps that need a failed build do not
# run and fail too.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(nproc)"
"$ROOT/scripts/install-deps.sh"
# shellcheck source=scripts/node-path.sh
. "$ROOT/scripts/node-path.sh"

export NO_AT_BRIDGE=1
LOGS="$ROOT/build/test-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
: >"$LOGS/steps"
START=$SECONDS

# Ends the steps still running when the run is interrupted.
trap 'trap - INT TERM; echo "== interrupted"; kill 0' INT TERM

# step NAME COMMAND...: runs the command with its output in a log of its own, then prints that
# log whole (one step at a time) with the step's result and time, and records both.
step() {
  local name="$1"
  shift
  local log start=$SECONDS rc=0
  log="$LOGS/$(echo "$name" | tr -c 'A-Za-z0-9\n' '-').log"
  {
    flock 9
    echo "-- started at $((start - START)) s: $name"
  } 9>"$LOGS/.print"
  "$@" >"$log" 2>&1 </dev/null || rc=$?
  local took=$((SECONDS - start)) result=passed
  [ "$rc" -eq 0 ] || result=FAILED
  {
    flock 9
    echo "== $name"
    cat "$log"
    echo "== $name: $result in $took s"
    printf '%s\t%s\t%s\t%s\n' "$result" "$((start - START))" "$took" "$name" >>"$LOGS/steps"
  } 9>"$LOGS/.print"
  return "$rc"
}

# not_run NAME...: records steps that cannot run because a build they need failed.
not_run() {
  for name in "$@"; do
    {
      flock 9
      echo "== $name: FAILED (not run: its build failed)"
      printf 'FAILED\t-\t-\t%s (not run)\n' "$name" >>"$LOGS/steps"
    } 9>"$LOGS/.print"
  done
}

build() {
  local dir="$1"
  shift
  nice -n 10 cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null &&
    nice -n 10 cmake --build "$dir" -j "$JOBS"
}

# The normal build also builds what the benchmarks add, so that they run on it unchanged.
build_normal() {
  build "$ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    nice -n 10 cmake --build "$ROOT/build/test" -j "$JOBS" --target bench_install bench_dispatch
}

cxx_tests() {
  (cd "$ROOT/build/test" && ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout 300 \
    -LE window)
}

# Each window test starts its own Xvfb, WebKitWebDriver and launcher with its web processes and
# takes two processors, so about half as many run at once as there are processors, at most 8. A
# WebDriver session that the driver drops under heavy load gets one more try; a test that fails
# twice fails the run.
window_tests() {
  local jobs=$((JOBS < 16 ? JOBS : 16))
  [ "$jobs" -ge 2 ] || jobs=2
  (cd "$ROOT/build/test" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300 \
    -L window --repeat until-pass:2)
}

asan_tests() {
  (cd "$ROOT/build/asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout 300 -LE window)
}

page_tests() {
  (cd "$ROOT/ui" && npm test --silent)
}

generator_builds() {
  BUILD_JOBS="$JOBS" nice -n 10 "$ROOT/tests/ci/generators.sh" "$ROOT/build/generators"
}

benchmarks() {
  BUILD_DIR="$ROOT/build/test" BENCH_JOBS="$JOBS" "$ROOT/tests/ci/bench_sequence.sh"
}

lanes=()
if [ -f "$ROOT/ui/package.json" ]; then
  { step "page tests" page_tests || true; } &
  lanes+=($!)
fi

if step "build (RelWithDebInfo)" build_normal; then
  {
    step "C++ tests" cxx_tests || true
    step "window tests on the real executable (Xvfb + WebKitWebDriver)" window_tests || true
    step "the benchmarks one after another on the normal build" benchmarks || true
  } &
  lanes+=($!)
else
  not_run "C++ tests" "window tests" "benchmarks"
fi

if step "build with AddressSanitizer + UBSan" build "$ROOT/build/asan" -DCMAKE_BUILD_TYPE=Debug \
  -DZARVI_SANITIZE=ON -DZARVI_BUILD_UI=OFF; then
  { step "C++ tests under AddressSanitizer + UBSan (unit and loopback)" asan_tests || true; } &
  lanes+=($!)
else
  not_run "C++ tests under AddressSanitizer + UBSan"
fi

step "a fresh build with each generator (Makefiles and Ninja)" generator_builds || true
for lane in "${lanes[@]}"; do wait "$lane" || true; done

echo "== the run took $((SECONDS - START)) s on $JOBS processors; each step's start and time (s):"
sort -t$'\t' -k2,2n "$LOGS/steps" | awk -F'\t' '{ printf "  %-7s %5s %5s  %s\n", $1, $2, $3, $4 }'
if grep -q '^FAILED' "$LOGS/steps"; then
  echo "== FAILED: $(grep '^FAILED' "$LOGS/steps" | cut -f4 | paste -sd, | sed 's/,/, /g')"
  exit 1
fi
echo "== all tests passed"
