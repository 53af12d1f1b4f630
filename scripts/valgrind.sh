#!/usr/bin/env bash
# Runs the tests of boundary_tests (the built vudozeraze.so driven through its exported
# functions, and the host program's tests) under valgrind memcheck, one valgrind process per
# test suite: a fixture's tests, or every row of a table (--gtest_filter='Suite.*'). Fails a
# suite on any memory error, on any definite or indirect leak, on a failed test and when not
# all of its tests ran; says which suites failed and why once all have run.
# Starting valgrind on the test program and the component costs some 3 s a process, most of a
# boundary test's time under it: a process a test spent most of the stage starting processes.
# Tests labelled "server" in CTest (real-time tests on a running server) are left out: under
# valgrind they would miss their deadlines, not find leaks. A table whose rows run on both
# machines of the station (the OSS one and the ALSA one: rows described "(..., oss)" and
# "(..., alsa)") runs every row on the OSS machine and its first row on the ALSA machine: the
# loopback tests' code is the same behind either, and the ALSA path is reached by that row and
# by the ALSA station's own table, which runs in full. With gcov these rows reached every line
# and branch of the component that all rows reach (but for those that change from run to run).
# VALGRIND_EVERY_ROW=1 runs all rows on both machines.
# Uses the plain build (BUILD_DIR, default build/), which run-tests.sh has made; VALGRIND_JOBS
# suites run side by side, the largest first; a suite still running after VALGRIND_TIMEOUT
# seconds (900) fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
jobs=${VALGRIND_JOBS:-$(nproc)}
program=$build/boundary_tests
logs=$build/valgrind
[[ -x $program ]] || { echo "no $program: build first (scripts/build.sh)"; exit 1; }
rm -rf "$logs" && mkdir -p "$logs"

# The load and race tests repeat their commands thousands of times; memcheck sees a leak or a
# bad access after a few dozen as well.
export RODADEV_LOAD_PERCENT=2
export LD_PRELOAD=libumockdev-preload.so.0
export top program logs

# One test a line: its name, as --gtest_filter takes it, and a table row's description.
list_tests() {
  "$program" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    { description = $0; sub(/^[^#]*(# GetParam\(\) = )?/, "", description); print suite $1 "\t" description }'
}

# The names of the tests CTest labels "server", one a line (without the parameter's
# description CTest adds to a table's rows).
server_tests() {
  [[ -f $build/CTestTestfile.cmake ]] || return 0
  (cd "$build" && ctest -N -L '^server$') | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\).*/\1/p'
}

# One line a suite, the largest first: how many of its tests run, the filter that runs them
# ('Suite.*', or the tests by name when some of the suite's are left out) and the suite's name.
plan() {
  awk -F'\t' -v every_row="${VALGRIND_EVERY_ROW:-0}" '
    FILENAME == ARGV[1] { skip[$1] = 1; next }
    {
      suite = substr($1, 1, index($1, "."))
      if (!(suite in total)) order[++suites] = suite
      total[suite]++
      if ($1 in skip) next
      # The OSS rows of a table come before their ALSA twins.
      if ($2 ~ /, oss\)$/) oss[suite] = 1
      if (!every_row && oss[suite] && $2 ~ /, alsa\)$/ && alsa[suite]++) next
      kept[suite]++
      names[suite] = names[suite] (kept[suite] > 1 ? ":" : "") $1
    }
    END {
      for (i = 1; i <= suites; i++) {
        s = order[i]
        if (!kept[s]) continue
        printf "%d\t%s\t%s\n", kept[s], kept[s] == total[s] ? s "*" : names[s], s
      }
    }' <(server_tests) <(list_tests) | sort -t$'\t' -k1,1nr -k3,3
}

# Why a suite's run failed, from valgrind's exit status and the test program's output.
failure() {
  local status=$1 expected=$2 ran=$3 out=$4
  case $status in
    0) echo "ran ${ran:-none} of its $expected tests" ;;
    99) echo "memory errors or leaks" ;;
    124 | 137) echo "still running after ${VALGRIND_TIMEOUT:-900} s, in $(sed -n 's/^\[ RUN      \] //p' "$out" | tail -n 1)" ;;
    1) echo "failed tests: $(sed -n 's/^\[  FAILED  \] \([^ ,]*\)\(, .*\)\? ([0-9]* ms)$/\1/p' "$out" | paste -sd' ')" ;;
    *) echo "exit status $status, in $(sed -n 's/^\[ RUN      \] //p' "$out" | tail -n 1)" ;;
  esac
}
export -f failure

run_suite() {
  local expected filter suite
  IFS=$'\t' read -r expected filter suite <<<"$1"
  local log=$logs/${suite//\//_}log began=$SECONDS status=0
  timeout --kill-after=10 "${VALGRIND_TIMEOUT:-900}" valgrind --quiet --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=99 --num-callers=40 --suppressions="$top/tests/valgrind.supp" \
    --log-file="$log" "$program" --gtest_filter="$filter" >"$log.out" 2>&1 || status=$?
  local ran
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log.out")
  if ((status == 0)) && [[ $ran == "$expected" ]]; then
    echo "ok ${suite}* ($expected tests, $((SECONDS - began)) s)"
    return 0
  fi
  echo "FAILED ${suite}* after $((SECONDS - began)) s"
  { echo "== FAILED under valgrind: ${suite}*: $(failure "$status" "$expected" "$ran" "$log.out") (log: $log)"
    tail -n 40 "$log" "$log.out"; } >"$log.failed"
}
export -f run_suite

suites=$(plan)
[[ -n $suites ]] || { echo "no boundary tests found in $program"; exit 1; }
count=$(awk -F'\t' '{ n += $1 } END { print n }' <<<"$suites")
echo "== valgrind memcheck on $count of the $(list_tests | wc -l) boundary tests in $(wc -l <<<"$suites") suites," \
  "$jobs side by side"
xargs -d '\n' -n 1 -P "$jobs" bash -c 'run_suite "$1"' _ <<<"$suites" || true
failed=$(find "$logs" -name '*.failed' | wc -l)
if ((failed)); then cat "$logs"/*.failed; fi
echo "valgrind: $(($(wc -l <<<"$suites") - failed)) suites passed, $failed failed"
((failed == 0))
