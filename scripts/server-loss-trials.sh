#!/usr/bin/env bash
# What the host costs and how soon it ends when the sound server goes during a loopback test:
# TRIALS runs (24), the loopback tests in turn through a private PipeWire station, the server
# killed (or, with --freeze, stopped with SIGSTOP and left so) at a random moment of the run.
# Each trial prints the test, the moment, the host's peak resident memory, its CPU time and its
# wall time; the run fails when a killed server leaves the host over 100 MB or 2 s of CPU, or
# when a host on a frozen server has not ended 10 s after the freeze.
# usage: server-loss-trials.sh [--freeze] [TRIALS]      (BUILD_DIR: the build, default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
freeze=0
[[ ${1:-} == --freeze ]] && { freeze=1; shift; }
trials=${1:-24}
tests=("frequencyResponseTest" "harmonicDistortionTest" "volumeLoopbackToMicTest masterVolume=1 minPowerdB=50"
       "internalLoopbackToLineTest" "micNoiseTest" "headphoneMuteLineTest minPowerdB=50 --answer 1"
       "fidelityCrosstalkTest" "lineMuteSpeakerTest minPowerdB=50 --answer 1")
scratch=$(mktemp -d)
station=""
cleanup() {
  [[ -n $station ]] && { kill -CONT -- "-$(cat "$station/pid")" 2>/dev/null || true; "$top/scripts/sound-server-station.sh" stop "$station" >/dev/null 2>&1 || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/media"
ln -s "$build"/media/* "$scratch/media/"
status=0
for ((trial = 0; trial < trials; ++trial)); do
  read -ra test <<<"${tests[trial % ${#tests[@]}]}"
  environment=$(STATION_DIR="$scratch/station" "$top/scripts/sound-server-station.sh" start)
  station=$scratch/station
  moment=$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", 0.1 + rand() * 2.4 }')
  (
    eval "$environment"
    unset LD_PRELOAD ALSA_CONFIG_PATH
    cd "$scratch"
    exec /usr/bin/time -f "%M %U %S" -o "$scratch/time" "$build/rodadev-host" --backend alsa --device default \
      --media "$scratch/media" run Audio0 "${test[@]}" --retries 0 </dev/null >"$scratch/out" 2>&1
  ) &
  host=$!
  sleep "$moment"
  if ((freeze)); then
    kill -STOP -- "-$(cat "$station/pid")"
  else
    "$top/scripts/sound-server-station.sh" kill "$station" >/dev/null
  fi
  started=$SECONDS
  ended=0
  for ((tick = 0; tick < 300; ++tick)); do
    kill -0 "$host" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  waited=$((SECONDS - started))
  if ((!ended)); then
    echo "trial $((trial + 1)) ${test[0]} at ${moment}s: the host has not ended 30 s after the server went"
    kill "$host" 2>/dev/null || true
    status=1
  fi
  wait "$host" 2>/dev/null || true
  read -r rss user system < <(tail -n 1 "$scratch/time") || { rss=0; user=0; system=0; }
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  result=$(grep -m1 '^result:' "$scratch/out" || echo "result: (none)")
  echo "trial $((trial + 1)) ${test[0]} at ${moment}s: peak ${rss} KiB, cpu ${cpu} s, ended ${waited} s after; $result"
  if ((freeze)); then
    ((waited <= 10)) || { echo "  ended more than 10 s after the freeze"; status=1; }
    kill -CONT -- "-$(cat "$station/pid")" 2>/dev/null || true
  else
    ((rss < 100 * 1024)) || { echo "  over 100 MB"; status=1; }
    awk -v c="$cpu" 'BEGIN { exit !(c < 2.0) }' || { echo "  over 2 s of CPU"; status=1; }
  fi
  "$top/scripts/sound-server-station.sh" stop "$station" >/dev/null 2>&1 || true
  station=""
done
exit $status
