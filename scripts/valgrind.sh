#!/usr/bin/env bash
# Runs every test of boundary_tests (the built vudozeraze.so driven through its exported
# functions, and the host program's tests) under valgrind memcheck, each test in a process of
# its own as CTest runs them. Fails on any memory error and on any definite or indirect leak.
# Uses the plain build (BUILD_DIR, default build/), which run-tests.sh has made; VALGRIND_JOBS
# tests run side by side.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
jobs=${VALGRIND_JOBS:-$(nproc)}
program=$build/boundary_tests
logs=$build/valgrind
[[ -x $program ]] || { echo "no $program: build first (scripts/build.sh)"; exit 1; }
rm -rf "$logs" && mkdir -p "$logs"

# One test name a line, as --gtest_filter takes it.
list_tests() {
  LD_PRELOAD=libumockdev-preload.so.0 "$program" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    { print suite $1 }'
}

# The load and race tests repeat their commands thousands of times; memcheck sees a leak or a
# bad access after a few dozen as well.
export RODADEV_LOAD_PERCENT=2
export LD_PRELOAD=libumockdev-preload.so.0
export top program logs

run_one() {
  local name=$1
  local log=$logs/${name//\//_}.log
  # A test that hangs fails after VALGRIND_TIMEOUT seconds instead of holding up the run.
  if timeout --kill-after=10 "${VALGRIND_TIMEOUT:-900}" valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect \
       --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --num-callers=40 \
       --suppressions="$top/tests/valgrind.supp" --log-file="$log" \
       "$program" --gtest_filter="$name" > "$log.out" 2>&1; then
    return 0
  fi
  echo "FAILED under valgrind: $name (log: $log)"
  tail -n 40 "$log" "$log.out"
  return 1
}
export -f run_one

count=$(list_tests | wc -l)
echo "== valgrind memcheck on $count boundary tests"
list_tests | xargs -P "$jobs" -I{} bash -c 'run_one "$1" || touch "$logs/${1//\//_}.failed"' _ {} || true
failed=$(find "$logs" -name '*.failed' | wc -l)
echo "valgrind: $((count - failed)) passed, $failed failed"
((failed == 0))
