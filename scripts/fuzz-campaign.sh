#!/usr/bin/env bash
# A longer fuzz campaign than CI's: every target of a fuzz build (scripts/fuzz.sh makes one) at
# once, each with WORKERS processes (2) sharing its corpus for SECONDS (600), as libFuzzer's
# -jobs/-workers run them. Fails when any worker finds a crash, a leak or a timeout; the
# reproducers are in FUZZ_BUILD_DIR/fuzz/campaign/artifacts.
# usage: fuzz-campaign.sh [SECONDS] [WORKERS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:-600}
workers=${2:-2}
fuzz=$build/fuzz
campaign=$fuzz/campaign
[[ -f $fuzz/targets ]] || { echo "no fuzz build in $build: run scripts/fuzz.sh first"; exit 1; }
runtime=$("${FUZZ_CXX:-clang++-14}" -print-file-name=libclang_rt.asan-x86_64.so)
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
rm -rf "$campaign" && mkdir -p "$campaign/artifacts"

# Each worker is a process of its own on the target's one corpus, which libFuzzer reloads as
# the others add to it; the bench's targets change directory, so every path is absolute.
pids=()
logs=()
while IFS='|' read -r program runs_on dictionary seeds; do
  [[ -n $program ]] || continue
  target=${program#fuzz_}
  preload=$runtime
  [[ $runs_on == bench ]] && preload+=:libumockdev-preload.so.0
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1)
  [[ -n $dictionary ]] && options+=(-dict="$dictionary")
  mkdir -p "$campaign/$target"
  for ((worker = 1; worker <= workers; ++worker)); do
    log=$campaign/$target.$worker.log
    # shellcheck disable=SC2086 # the seed folders are one field, split at their spaces
    LD_PRELOAD=$preload "$fuzz/$program" "${options[@]}" -artifact_prefix="$campaign/artifacts/$target-" \
      "$campaign/$target" $seeds </dev/null >"$log" 2>&1 &
    pids+=($!)
    logs+=("$log")
  done
done <"$fuzz/targets"

status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "a worker found something: see ${logs[$i]}"
    tail -n 30 "${logs[$i]}"
    status=1
  fi
done
for log in "${logs[@]}"; do
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  echo "== $(basename "$log" .log): ${runs:-?} runs in ${seconds}s"
done
if compgen -G "$campaign/artifacts/*" >/dev/null; then
  echo "reproducers:"; ls "$campaign/artifacts"
  status=1
fi
exit $status
