#!/usr/bin/env bash
# Runs every timing-dependent test REPEAT times in a row (20) beside stress-ng, which keeps
# every processor of this script's affinity mask busy (`stress-ng --cpu N`, N from nproc), in
# the plain build and in the sanitizer builds, and reports each test's passes. Confine it with
# taskset: `taskset -c 8-12 scripts/stress-timing.sh` loads and uses those five processors only.
#
#   scripts/stress-timing.sh [--repeat N] [--no-server | --server-only] [BUILD_DIR...]
#
# The build folders default to build/, build-asan/ and build-tsan/ (scripts/build.sh and
# scripts/sanitize.sh make them; a missing one is skipped with a note). The sanitizer builds run
# the tests with the options scripts/sanitize.sh gives them, and never the tests labelled
# "server" (they run on a real sound server in real time, the plain build only, and are left
# out with --no-server or STRESS_TIMING_SERVER=0; --server-only runs them alone).
# STRESS_TIMING_JOBS tests run side by side (2). Every run's CTest output is kept in
# BUILD_DIR/stress-timing/. Fails when a test passed fewer than REPEAT times.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
repeat=${STRESS_TIMING_REPEAT:-20}
server=${STRESS_TIMING_SERVER:-1}
jobs=${STRESS_TIMING_JOBS:-2}
builds=()
while (($#)); do
  case $1 in
    --repeat) repeat=$2; shift 2 ;;
    --no-server) server=0; shift ;;
    --server-only) server=only; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) builds+=("$1"); shift ;;
  esac
done
((${#builds[@]})) || builds=("$top/build" "$top/build-asan" "$top/build-tsan")

# The tests that measure the wall clock or run against a bench that keeps it: the paced ALSA
# bench and the real-time runs on it (a recording that starts late among them), the players'
# start allowance and stop grace, cancels that must end a recording, a playback, a sleep or a
# wait soon, the timed mutex, the PCI scan and the expression evaluator's bounds.
# docs/testing.md says how each is kept from failing under load.
timing='^(Tests/AlsaInRealTime|Delays/AlsaRecordingStartingLate|Streams/AlsaBenchPcmPace|AlsaBenchPcmTest\.APaced|AlsaMachine\.APaced'
timing+='|Mutex\.|MutexLock\.|WavePlay\.|StopWavePlayer\.|StartWavePlayer\.|FakePlayer\.|PlayerProcess'
timing+='|RecorderBench\.ACancel|WaveRecordTestCancelled\.|AlsaWatchdog\.|PciConfig\.FullScan'
timing+='|NumericParameterEvaluation\.FinishesLong|Players/StationDspSourceBench\.|RunCancelMark\.'
timing+='|AlsaSoundCardTest\.ACancelStops)'

processors=$(nproc)
set -m
stress-ng --cpu "$processors" --timeout 86400 --quiet >/dev/null 2>&1 &
stress=$!
set +m
trap 'kill -- -"$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
echo "== stress-ng --cpu $processors (process group $stress) beside the timing-dependent tests, $repeat runs each"

# Passes, failures and skips of each test over every run's log: "name passed failed skipped".
tally() {
  awk '
    /Test +#[0-9]+: / {
      line = $0
      sub(/.*Test +#[0-9]+: /, "", line)
      name = line
      sub(/ \.*[^.]*(Passed|\*\*\*|Not Run).*$/, "", name)
      sub(/ +# GetParam\(\).*$/, "", name)
      gsub(/ /, "_", name)
      if (line ~ / Passed /) passed[name]++
      else if (line ~ /\*\*\*Skipped/) skipped[name]++
      else failed[name]++
      seen[name] = 1
    }
    END { for (n in seen) printf "%s %d %d %d\n", n, passed[n], failed[n], skipped[n] }
  ' "$@" | sort
}

short=0
for dir in "${builds[@]}"; do
  if [[ ! -f $dir/CTestTestfile.cmake ]]; then
    echo "== $dir: not built, skipped"
    continue
  fi
  dir=$(cd "$dir" && pwd)
  name=$(basename "$dir")
  if [[ $server == only && $name == *san* ]]; then
    echo "== $name: the server tests run in the plain build only, skipped"
    continue
  fi
  logs=$dir/stress-timing
  mkdir -p "$logs"
  rm -f "$logs"/run-*.log
  # As scripts/sanitize.sh runs each build's tests.
  environment=()
  selections=("-R" "$timing" "-LE" "^server$")
  case $name in
    *asan*) environment=(UBSAN_OPTIONS=print_stacktrace=1 RODADEV_LOAD_PERCENT=10
                         "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:suppressions=$top/tests/asan.supp") ;;
    *tsan*) environment=("TSAN_OPTIONS=suppressions=$top/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1") ;;
  esac
  began=$SECONDS
  for ((run = 1; run <= repeat; run++)); do
    if [[ $server != only ]]; then
      (cd "$dir" && env "${environment[@]}" ctest --output-on-failure --timeout 900 -j"$jobs" "${selections[@]}" \
         >"$logs/run-$run.log" 2>&1) || true
    fi
    if [[ $server != 0 && $name != *san* ]]; then
      (cd "$dir" && ctest --output-on-failure --timeout 900 -j"$jobs" -L '^server$' \
         >"$logs/run-$run-server.log" 2>&1) || true
    fi
    echo "   $name: run $run of $repeat done ($((SECONDS - began)) s)"
  done
  echo "== $name: passes of $repeat runs, beside stress-ng --cpu $processors ($((SECONDS - began)) s)"
  results=$(tally "$logs"/run-*.log)
  if [[ -z $results ]]; then
    echo "   no test ran; see $logs"
    short=$((short + 1))
    continue
  fi
  while read -r test passed failed skipped; do
    if ((skipped == repeat)); then
      printf '   %-3s %s\n' "skip" "$test"
      continue
    fi
    printf '   %2d/%d %s\n' "$passed" "$repeat" "$test"
    ((passed + skipped >= repeat)) || short=$((short + 1))
  done <<<"$results"
done
if ((short)); then
  echo "== $short test(s) passed fewer than $repeat times; the runs' logs are in each build's stress-timing/"
  exit 1
fi
echo "== every timing-dependent test passed every run"
