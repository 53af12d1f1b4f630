#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite, then the reliability
# stages: the sanitizer builds and their runs, the boundary tests under valgrind memcheck, and
# every fuzz target for a while. Each stage says how long it took.
# The whole run keeps within CI_MINUTES (45; CI itself stops at 90): the fuzz runs get what the
# stages before them left of it, less FUZZ_MARGIN seconds (300), split between the targets (which
# run side by side, one a processor), at most FUZZ_SECONDS (60) and at least FUZZ_MIN_SECONDS
# (60) each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
started=$(date +%s)

# Runs one stage and prints its time and the run's so far.
stage() {
  local name=$1 began
  shift
  began=$(date +%s)
  "$@"
  local now
  now=$(date +%s)
  echo "== stage $name: $((now - began)) s (run so far $((now - started)) s)"
}

# Most tests wait more than they compute: tones and recordings in real time, prompts, a real
# sound server's streams. The tests labelled "server" took 61 processor-seconds for 690 s of
# test time, the others some 160 for 375 s: so the others run two a processor, then the
# server's six side by side, whatever the processors: a user's JACK registry holds eight servers.
suite() {
  local processors status=0
  processors=$(nproc)
  (cd "$build" && ctest --output-on-failure --timeout 600 -j$((2 * processors)) -LE '^server$') || status=1
  (cd "$build" && ctest --output-on-failure --timeout 600 -j6 -L '^server$') || status=1
  return $status
}

stage setup "$top/scripts/setup.sh"
# Every C and C++ file laid out as .clang-format says.
stage format "$top/scripts/format.sh" --check
stage build "$top/scripts/build.sh"
stage suite suite
# The product alone, configured as on a machine without umockdev.
stage product-alone "$top/scripts/build-product-alone.sh"
# Both Debian packages built, installed into a scratch root, run there and removed again.
stage packages "$top/scripts/package-check.sh"
stage sanitizers "$top/scripts/sanitize.sh"
stage memcheck "$top/scripts/valgrind.sh"
export FUZZ_UNTIL=$((started + ${CI_MINUTES:-45} * 60 - ${FUZZ_MARGIN:-300}))
stage fuzzing "$top/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
