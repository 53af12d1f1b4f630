#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on
# everything) into build-fuzz/ and runs each for a fixed time: `scripts/fuzz.sh [SECONDS]`
# (60 by default). With FUZZ_UNTIL (seconds since the epoch) the runs share what is left until
# then instead, at most SECONDS and at least FUZZ_MIN_SECONDS (60) each. The targets are the
# ones the build lists in build-fuzz/fuzz/targets (see fuzz/CMakeLists.txt). Each starts from
# the committed seeds (fuzz/corpus/<target>/, which also hold the inputs of every fault found so
# far; binary ones as .hex texts that the build turns into bytes) and the seeds the build makes;
# what a run learns stays in build-fuzz/fuzz/work/, crashes land in build-fuzz/fuzz/artifacts/.
# A run is one process on one processor, so FUZZ_PARALLEL targets (the processors, by default)
# run side by side; with FUZZ_UNTIL each gets its share of what is left as one of those lanes.
# Fails when a target crashes, breaks one of its checks, leaks or times out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
compiler=${FUZZ_CXX:-clang++-14}

if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRODADEV_FUZZ=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="${compiler/++/}"
fi
cmake --build "$build" --target fuzzers --parallel "${FUZZ_JOBS:-$(nproc)}"

fuzz=$build/fuzz
targets=$(grep -c . "$fuzz/targets") || { echo "no fuzz targets listed in $fuzz/targets"; exit 1; }
lanes=${FUZZ_PARALLEL:-$(nproc)}
((lanes < targets)) || lanes=$targets
# The time each target gets once the build is done: SECONDS, or its share of what is left
# until FUZZ_UNTIL when that is less (the targets run in rounds of `lanes`).
if [[ -n ${FUZZ_UNTIL:-} ]]; then
  rounds=$(((targets + lanes - 1) / lanes))
  share=$(((FUZZ_UNTIL - $(date +%s)) / rounds))
  minimum=${FUZZ_MIN_SECONDS:-60}
  if ((share < seconds)); then seconds=$share; fi
  if ((seconds < minimum)); then seconds=$minimum; fi
  echo "== fuzz budget: ${seconds}s a target (until $(date -d "@$FUZZ_UNTIL" +%T))"
fi
# The sanitizer runtime is a shared library here; it has to come first, before umockdev's.
runtime=$("$compiler" -print-file-name=libclang_rt.asan-x86_64.so)
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$fuzz/artifacts"

# One line of the build's list: the program, "bench" or "alone", the dictionary, the seeds.
run_target() {
  local program runs_on dictionary seeds
  IFS='|' read -r program runs_on dictionary seeds <<<"$1"
  local target=${program#fuzz_} preload=$runtime options=()
  # Those on the bench open device nodes, which umockdev's preload library provides.
  [[ $runs_on == bench ]] && preload+=:libumockdev-preload.so.0
  [[ -n $dictionary ]] && options+=(-dict="$dictionary")
  mkdir -p "$fuzz/work/$target"
  # Side by side, a target's lines are printed together once it has run.
  local report=$fuzz/$target.report status=0
  # shellcheck disable=SC2086 # the seed folders are one field, split at their spaces
  LD_PRELOAD=$preload "$fuzz/$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 "${options[@]}" -artifact_prefix="$fuzz/artifacts/$target-" \
    "$fuzz/work/$target" $seeds 2>"$fuzz/$target.log" || status=$?
  {
    echo "== $program for ${seconds}s"
    if ((status != 0)); then
      tail -n 60 "$fuzz/$target.log"
      echo "$program failed: see $fuzz/$target.log and $fuzz/artifacts/"
    else
      grep -E '^(INFO: run-test|stat::number_of_executed_units|stat::new_units_added)' "$fuzz/$target.log" || true
    fi
  } >"$report"
  cat "$report"
  rm -f "$report"
  return "$status"
}
export -f run_target
export fuzz runtime seconds

echo "== $targets targets, $lanes side by side"
grep . "$fuzz/targets" | xargs -d '\n' -n 1 -P "$lanes" bash -c 'run_target "$1" </dev/null' _
