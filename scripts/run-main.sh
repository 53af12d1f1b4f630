#!/usr/bin/env bash
# Sets up a fresh machine, builds everything (the sound files too) and shows rodadev-host
# driving the component on the simulated bench: what it finds, what it offers, one
# interactive test answered by script, and one loopback measurement test on the simulated
# loopback station, healthy and with a fault.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
host=$build/rodadev-host
log=$build/bench.log

heading() { printf '\n=== %s\n' "$*"; }
# Runs the host, shows the command line first, and checks the exit status it should have.
show() {
  local expected=$1; shift
  printf '$ rodadev-host %s\n' "$*"
  local status=0
  "$host" "$@" || status=$?
  if ((status != expected)); then
    printf 'run-main: rodadev-host ended with status %d, expected %d\n' "$status" "$expected" >&2
    exit 1
  fi
}

heading "The component and its version"
show 0 version

heading "Identify: the devices found on the simulated bench (speaker and sound card)"
show 0 --simulate identify

heading "Catalog: every device kind and its tests (brief)"
show 0 --simulate catalog --brief

heading "An interactive test, its two prompts answered by script (1: OK, then 1: Yes)"
show 0 --simulate run Audio0 wavePlayTest --answer 1 --answer 1 --bench-log "$log"
heading "What the simulated hardware saw during that test"
cat "$log"

heading "A loopback measurement test on the healthy simulated station, through the fixture's relays"
show 0 --simulate run Audio0 fidelityCrosstalkTest FBTRelay=SelectHpLoCombo --retries 0 --bench-log "$log"
heading "How the station was cabled and what each recording heard"
grep '^station' "$log"

heading "The same test with the station's left output channel dead (--bench-fault help lists the faults)"
show 1 --simulate --bench-fault dead-left run Audio0 fidelityCrosstalkTest FBTRelay=SelectHpLoCombo --retries 0

heading "Done: exit status 0 passed, 1 failed, 2 canceled or blocked, 64 usage error"
echo "Next: $host --help, or see docs/rodadev-host.md."
