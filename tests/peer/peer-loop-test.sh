#!/usr/bin/env bash
# The peer on a real sound server's loop: starts a private PipeWire station, puts one loop
# condition on it, runs scripts/peer-loop.sh and checks what a second instrument must see.
#
#   peer-loop-test.sh LOOP MEDIA_DIR     LOOP: healthy, dead-right or treble-loss
#
# Exit 77 (skipped) when the sound server's packages are missing. PEER_LOOP_FULL=1 measures
# every tone, playback and rate and runs alsabat at both rates on any loop (for the tables
# of docs/stations.md); the checks stay the same. The measurements are printed either way.
set -euo pipefail

loop=${1:?LOOP}
media=${2:?MEDIA_DIR}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

# A tone of amplitude 0.5 full scale (tools/make-sounds) has an RMS of 0.5 / sqrt(2).
readonly reference_rms_db=-9.03
readonly flat_db=1
# The server's conversions between 22050 and 48000 Hz lose the 10 kHz tone by tens of dB each
# way (about 20 measured); less than this would mean they no longer do, and the advice in
# docs/stations.md needs measuring again.
readonly conversion_loss_db=15
readonly round_trip_loss_db=30
readonly dead_channel_db=-60
readonly treble_loss_db=40
# The component's level of the 1 kHz tone over a unity loop: 20 log10(128 x 0.5 x 11025 / 2).
readonly unity_component_db=110.95

for tool in pipewire wireplumber pipewire-pulse pactl dbus-run-session aplay arecord sox alsabat; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[[ -f /usr/share/alsa/alsa.conf.d/99-pipewire-default.conf ]] ||
  { echo "skipped: pipewire-alsa is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/peer-loop-test.XXXXXX")
station=$work/station
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  if [[ -d $station ]]; then "$here/private-station.sh" stop "$station"; fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# Column COLUMN of the peer's level line for FREQUENCY RATE SOURCE CHANNEL.
field() {
  awk -v k="$1" -v f="$2" -v r="$3" -v s="$4" -v c="$5" \
    '$1 == "level" && $2 == f && $3 == r && $5 == s && $6 == c { print $k; found = 1 }
     END { if (!found) print "missing" }' "$work/peer.out"
}
# The tone's level (within 100 Hz of it) and the component's level of it.
level() { field 8 "$@"; }
component_level() { field 9 "$@"; }
alsabat_result() {
  awk -v f="$1" -v r="$2" '$1 == "alsabat" && $2 == f && $3 == r { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' \
    "$work/peer.out"
}

# within A B TOLERANCE: |A - B| <= TOLERANCE, and neither is missing or silent.
within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { if (a !~ /^-?[0-9.]+$/ || b !~ /^-?[0-9.]+$/) exit 1; d = a - b; exit !(d <= t && -d <= t) }'; }
# below A B MARGIN: A is at least MARGIN under B (silence counts as under anything).
below() { awk -v a="$1" -v b="$2" -v m="$3" 'BEGIN { if (a == "-inf") exit 0; if (a !~ /^-?[0-9.]+$/ || b !~ /^-?[0-9.]+$/) exit 1; exit !(b - a >= m) }'; }
starts_with() { [[ $1 == "$2"* ]]; }

# The peer with exactly these options; its output stays for the checks.
peer_exactly() { "$top/scripts/peer-loop.sh" --media "$media" "$@" | tee "$work/peer.out"; }
# The peer with these options, or everything under PEER_LOOP_FULL=1.
peer() {
  if [[ ${PEER_LOOP_FULL:-0} == 1 ]]; then
    peer_exactly --alsabat-rates "48000 22050"
  else
    peer_exactly "$@"
  fi
}

check_healthy() {
  peer --alsabat-rates 48000
  local f c
  for c in left right; do
    check "1 kHz at the component's rate measures a unity loop on the component's scale ($c)" \
      within "$(component_level 1000 22050 file $c)" "$unity_component_db" 0.5
    for f in 2500 5000 10000; do
      check "$f Hz within $flat_db dB of 1 kHz at 48000 Hz all the way ($c)" \
        within "$(level $f 48000 tone48k $c)" "$(level 1000 48000 tone48k $c)" "$flat_db"
    done
    for f in 2500 5000; do
      check "$f Hz within $flat_db dB of 1 kHz recorded at 22050 Hz ($c)" \
        within "$(level $f 22050 file $c)" "$(level 1000 22050 file $c)" "$flat_db"
    done
    check "the server's capture at 22050 Hz alone loses 10 kHz by $conversion_loss_db dB or more ($c)" \
      below "$(level 10000 22050 tone48k $c)" "$(level 1000 22050 tone48k $c)" "$conversion_loss_db"
    check "the server's playback of the 22050 Hz file alone loses 10 kHz by $conversion_loss_db dB or more ($c)" \
      below "$(level 10000 48000 file $c)" "$(level 1000 48000 file $c)" "$conversion_loss_db"
    check "the component's 22050 Hz both ways loses 10 kHz by $round_trip_loss_db dB or more ($c)" \
      below "$(level 10000 22050 file $c)" "$(level 1000 22050 file $c)" "$round_trip_loss_db"
  done
  check "alsabat passes 1 kHz at 48000 Hz" [ "$(alsabat_result 1000 48000)" = pass ]
  check "alsabat passes 10 kHz at 48000 Hz" [ "$(alsabat_result 10000 48000)" = pass ]
  # The loss is the server's default converter (resample.quality 4), not the rate: the
  # streams' own quality 10 keeps 10 kHz at 22050 Hz both ways.
  PIPEWIRE_PROPS="{ resample.quality = 10 }" peer_exactly --frequencies "1000 10000" --sources file --rates 22050
  for c in left right; do
    check "with resample.quality 10, 10 kHz within $flat_db dB of 1 kHz at 22050 Hz both ways ($c)" \
      within "$(level 10000 22050 file $c)" "$(level 1000 22050 file $c)" "$flat_db"
  done
}

check_dead_right() {
  pactl set-sink-volume station 100% 0%
  peer --frequencies 1000 --sources tone48k --rates 48000 --alsabat-rates 48000
  check "the left channel keeps the tone" within "$(level 1000 48000 tone48k left)" "$reference_rms_db" "$flat_db"
  check "the right channel is silent" below "$(level 1000 48000 tone48k right)" 0 "$((-dead_channel_db))"
  check "alsabat finds no peak in channel 2" starts_with "$(alsabat_result 1000 48000)" "no peak in channel 2"
}

check_treble_loss() {
  pactl load-module module-ladspa-sink sink_name=treble sink_master=station \
    plugin=lowpass_iir_1891 label=lowpass_iir control=3000,4 >/dev/null
  pactl set-default-sink treble
  peer --frequencies "1000 10000" --sources tone48k --rates 48000 --alsabat-rates 48000
  local c
  for c in left right; do
    check "1 kHz passes the low-pass ($c)" within "$(level 1000 48000 tone48k $c)" "$reference_rms_db" "$flat_db"
    check "10 kHz is $treble_loss_db dB or more under 1 kHz ($c)" \
      below "$(level 10000 48000 tone48k $c)" "$(level 1000 48000 tone48k $c)" "$treble_loss_db"
  done
  check "alsabat passes 1 kHz" [ "$(alsabat_result 1000 48000)" = pass ]
  check "alsabat does not pass 10 kHz" [ "$(alsabat_result 10000 48000)" != pass ]
}


case $loop in
  healthy|dead-right|treble-loss) ;;
  *) echo "unknown loop $loop" >&2; exit 64 ;;
esac
[[ -d $media ]] || { echo "no sound files in $media" >&2; exit 1; }
unset DBUS_SESSION_BUS_ADDRESS ALSA_CONFIG_PATH LD_PRELOAD
eval "$("$here/private-station.sh" start "$station")"
echo "loop: $loop"
"check_${loop//-/_}"
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
