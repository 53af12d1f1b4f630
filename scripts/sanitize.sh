#!/usr/bin/env bash
# The sanitizer stages of the test suite:
#   1. everything built with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/,
#      and the whole test suite run there (leaks are checked at every test program's exit);
#   2. everything built with ThreadSanitizer into build-tsan/, and the threaded tests run
#      there: threads and their manager, locks, cancels from another thread and re-entrant
#      ones, concurrent prompts and the wave channel test with its prompt thread.
# `scripts/sanitize.sh [asan|tsan]` runs one stage, both by default. Any report fails the
# test that caused it. Tests labelled "server" in CTest (real-time tests on a running server)
# run in the plain suite only: instrumented, they would miss their deadlines. Each build and
# each run says how long it took. ASAN_BUILD_DIR and TSAN_BUILD_DIR choose other build folders,
# SANITIZE_JOBS the tests side by side (two a processor); the builds take one job a processor.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
asan=${ASAN_BUILD_DIR:-$top/build-asan}
tsan=${TSAN_BUILD_DIR:-$top/build-tsan}
# Two tests a processor: most of them wait on a clock (tones, prompts) more than they compute.
jobs=${SANITIZE_JOBS:-$((2 * $(nproc)))}
# Test names that run more than one thread of the component or the bench.
threaded='Thread|Cancel|Concurrent|WaveChannel|Mutex|Race|AlsaInRealTime|AlsaSoundCard'

# Runs a command and says how long it took.
timed() {
  local what=$1 began=$SECONDS
  shift
  "$@"
  echo "== $what: $((SECONDS - began)) s"
}

# Unoptimised: instrumented code then compiles in a third of the time, and the checks find
# the same faults. Line tables only (-g1): the reports still name each frame's function, file
# and line, and the compiler spends some 7 % less time.
build() {
  local dir=$1 sanitizers=$2
  [[ -f $dir/build.ninja ]] ||
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
      -DRODADEV_SANITIZE="$sanitizers" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  timed "build with $sanitizers" cmake --build "$dir" --parallel "${SANITIZE_BUILD_JOBS:-$(nproc)}"
}

stage=${1:-all}
if [[ $stage == all || $stage == asan ]]; then
  echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite"
  build "$asan" address,undefined
  # The load tests run a tenth of their counts here: the resident memory check belongs to the
  # plain build, and the leak check at exit sees a leak after any number of cycles.
  # umockdev's preload library comes before the sanitizer runtime, which must not object;
  # tests/asan.supp holds the one false report of the runtime itself.
  (cd "$asan" && UBSAN_OPTIONS=print_stacktrace=1 RODADEV_LOAD_PERCENT=10 \
     ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:suppressions="$top/tests/asan.supp" \
     timed "tests with address,undefined" ctest --output-on-failure --timeout 900 -j"$jobs" -LE '^server$')
fi
if [[ $stage == all || $stage == tsan ]]; then
  echo "== ThreadSanitizer: the threaded tests"
  build "$tsan" thread
  # A test that hangs is run once more: TSan's symbolizer, umockdev's preload and dlopen have
  # been seen to block each other at a test's start (once in some 230 runs). A test that fails
  # is not run again, and one that hangs twice fails.
  (cd "$tsan" && TSAN_OPTIONS="suppressions=$top/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
     timed "tests with thread" ctest --output-on-failure --timeout 300 --repeat after-timeout:2 -j"$jobs" \
       -R "$threaded" -LE '^server$')
fi
