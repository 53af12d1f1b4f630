#!/usr/bin/env bash
# A second instrument on the sound server's loop: plays the component's own reference tones
# with aplay, records them back with arecord and measures them with sox, so a level the
# component reports can be told apart from what the server did to the tone.
#
# Run it inside a station's environment (XDG_RUNTIME_DIR and HOME of the server exported);
# it changes nothing on the server. One line per measurement on standard output:
#
#   level FREQUENCY RATE FORMAT SOURCE CHANNEL RMS_DB TONE_DB COMPONENT_DB
#   alsabat FREQUENCY RATE FORMAT RETURN VERDICT...
#
# SOURCE is "file" (the component's 22050 Hz 8-bit file as it is) or "tone48k" (the same file
# converted to 48000 Hz by sox before playing, so the server converts nothing on the way out).
# RMS_DB is sox's RMS of the recording, in dB of full scale; TONE_DB the same within 100 Hz of
# the tone (sox's sinc band-pass), which leaves out the noise that RMS_DB counts once the tone
# itself is lost (the 8-bit file's own quantisation noise is about -53 dB). COMPONENT_DB is the
# level the component's tone-power routine gives a pure tone of TONE_DB over its half-second
# recording (11025 frames at 22050 Hz): 20 log10(128 a N / 2) with a = sqrt(2) RMS.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: peer-loop.sh [--media DIR] [--frequencies "F ..."] [--sources "file tone48k"]
                    [--rates "22050 48000"] [--alsabat] [--alsabat-rates "48000 22050"]
                    [--device PCM]
  --media DIR        the generated sound files (default: build/media of this tree)
  --frequencies      reference tones to measure (default: 1000 2500 5000 10000, the
                     frequency response test's extended set)
  --sources          which playback: file (as the component plays it), tone48k (converted first)
  --rates            capture rates; 22050 records U8 as the component does, others S16_LE
  --alsabat          also run alsabat, stereo, at 48000 Hz S16_LE and 22050 Hz U8
  --alsabat-rates    which of those two rates alsabat runs at
  --device PCM       ALSA PCM for aplay, arecord and alsabat (default: default)
EOF
}

top=$(cd "$(dirname "$0")/.." && pwd)
media=${BUILD_DIR:-$top/build}/media
frequencies="1000 2500 5000 10000"
sources="file tone48k"
rates="22050 48000"
with_alsabat=0
alsabat_rates="48000 22050"
device=default

while (($#)); do
  case $1 in
    --media) media=$2; shift 2 ;;
    --frequencies) frequencies=$2; shift 2 ;;
    --sources) sources=$2; shift 2 ;;
    --rates) rates=$2; shift 2 ;;
    --alsabat) with_alsabat=1; shift ;;
    --alsabat-rates) with_alsabat=1; alsabat_rates=$2; shift 2 ;;
    --device) device=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 64 ;;
  esac
done

# The frequency response test's file names (audio/tests/loopback/LoopbackSteps.h).
tone_file() {
  case $1 in
    500) echo 500M208L.WAV ;;
    940) echo 940M208L.WAV ;;
    1000) echo 1KM208L.WAV ;;
    2500) echo 2K5M208L.WAV ;;
    5000) echo 5KM208L.WAV ;;
    10000) echo 10KM208L.WAV ;;
    *) return 1 ;;
  esac
}

# The component analyses half a second at 22050 Hz; its level of a full-scale-amplitude
# tone is 20 log10(64 N). A pure tone's amplitude is sqrt(2) times its RMS.
readonly component_frames=11025
component_offset_db=$(awk -v n=$component_frames 'BEGIN { printf "%.4f", 20 * log(64 * sqrt(2) * n) / log(10) }')
readonly component_offset_db

# The recording runs before the tone starts so the monitor is live when it arrives. The tone
# reached the recording 0.21 to 0.30 s after it started (0.2 s of it the player's delay), so
# the analysed half second starts at 0.7 s; a tone that is not steady over it is measured again.
readonly record_seconds=1.25
readonly player_delay=0.2
readonly window_start=0.7
readonly window_seconds=0.5
readonly steady_db=1
# Under this a channel holds no more than a step or two of 8-bit rounding: nothing whose
# arrival could move the level.
readonly steady_floor_db=-50
# Generous bounds: a stuck server must end the script, not hang it. alsabat takes about 4 s,
# much of it planning its transform (FFTW_MEASURE), which a busy machine stretches.
readonly bound=10
readonly alsabat_bound=40

work=$(mktemp -d "${TMPDIR:-/tmp}/peer-loop.XXXXXX")
# shellcheck disable=SC2317  # called by the trap
cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "peer-loop: $*" >&2; exit 1; }

check_environment() {
  local tool
  for tool in aplay arecord sox pactl flock; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
  [[ -n ${XDG_RUNTIME_DIR:-} ]] || fail "XDG_RUNTIME_DIR is not set: run inside a station's environment"
  timeout "$bound" pactl info >/dev/null 2>&1 || fail "no sound server answers in $XDG_RUNTIME_DIR"
  [[ -d $media ]] || fail "no sound files in $media (build the tree first)"
}

# The file the player gets for SOURCE; tone48k is made once per tone.
played_file() {
  local source=$1 frequency=$2 original
  original=$media/$(tone_file "$frequency") || fail "no reference tone for $frequency Hz"
  [[ -f $original ]] || fail "missing $original"
  case $source in
    file) echo "$original" ;;
    tone48k)
      local converted=$work/tone48k-$frequency.wav
      [[ -f $converted ]] || sox "$original" -b 16 "$converted" rate -v 48000
      echo "$converted" ;;
    *) fail "unknown source $source" ;;
  esac
}

capture_format() { [[ $1 == 22050 ]] && echo U8 || echo S16_LE; }

# Records RATE while FILE plays; leaves the recording in $work/recording.wav.
play_and_record() {
  local file=$1 rate=$2 format frames
  format=$(capture_format "$rate")
  frames=$(awk -v r="$rate" -v s="$record_seconds" 'BEGIN { printf "%d", r * s }')
  rm -f "$work/recording.wav"
  timeout "$bound" arecord -q -D "$device" -f "$format" -c 2 -r "$rate" -s "$frames" \
    "$work/recording.wav" &
  local recorder=$!
  sleep "$player_delay"
  # Its complaint about being stopped below is no news; a player that cannot start shows as
  # silence in the levels.
  timeout "$bound" aplay -q -D "$device" "$file" 2>"$work/aplay.log" &
  local player=$!
  wait "$recorder" || fail "arecord at $rate Hz failed"
  # The tone is longer than the recording: the player has nothing left to prove.
  kill "$player" 2>/dev/null || true
  wait "$player" 2>/dev/null || true
}

# sox's RMS level of DURATION seconds from START of the recording: "LEFT RIGHT" in dB; further
# arguments are sox effects applied to the whole recording first.
channel_levels() {
  local start=$1 duration=$2; shift 2
  sox "$work/recording.wav" -n "$@" trim "$start" "$duration" stats 2>&1 |
    awk '/^RMS lev dB/ { print $5, $6 }'
}

# The band the tone level is measured in: wide enough for the tone whatever the converters
# did to its frequency, narrow enough to leave out nearly all of the noise.
tone_band() { echo "sinc -t 100 $(($1 - 100))-$(($1 + 100))"; }

# True when both halves of the window agree within steady_db on both channels, or are both
# under steady_floor_db.
is_steady() {
  local half first second
  half=$(awk -v w="$window_seconds" 'BEGIN { print w / 2 }')
  first=$(channel_levels "$window_start" "$half")
  second=$(channel_levels "$(awk -v s="$window_start" -v h="$half" 'BEGIN { print s + h }')" "$half")
  awk -v a="$first" -v b="$second" -v tolerance="$steady_db" -v floor="$steady_floor_db" '
    function faint(level) { return level == "-inf" || level + 0 < floor }
    BEGIN {
      split(a, x, " "); split(b, y, " ")
      for (i = 1; i <= 2; i++) {
        if (x[i] == y[i] || (faint(x[i]) && faint(y[i]))) continue
        if (x[i] == "-inf" || y[i] == "-inf") exit 1
        d = x[i] - y[i]; if (d < 0) d = -d
        if (d > tolerance) exit 1
      }
    }'
}

# Plays and records until the tone is steady over the window, twice at most.
record_steady() {
  local file=$1 rate=$2 _
  for _ in 1 2; do
    play_and_record "$file" "$rate"
    is_steady && return 0
  done
  fail "the $(basename "$file") tone was not steady in the recording at $rate Hz (aplay: $(cat "$work/aplay.log"))"
}

component_level() {
  [[ $1 == -inf ]] && { echo -inf; return; }
  awk -v rms="$1" -v offset="$component_offset_db" 'BEGIN { printf "%.2f", rms + offset }'
}

measure_levels() {
  local frequency source rate file rms tone channel
  for frequency in $frequencies; do
    for source in $sources; do
      file=$(played_file "$source" "$frequency") || exit 1
      for rate in $rates; do
        record_steady "$file" "$rate"
        read -ra rms < <(channel_levels "$window_start" "$window_seconds")
        # shellcheck disable=SC2046  # the band is a list of sox arguments
        read -ra tone < <(channel_levels "$window_start" "$window_seconds" $(tone_band "$frequency"))
        ((${#rms[@]} == 2 && ${#tone[@]} == 2)) || fail "sox could not read the recording at $rate Hz"
        for channel in 0 1; do
          echo "level $frequency $rate $(capture_format "$rate") $source $([[ $channel == 0 ]] && echo left || echo right)" \
            "${rms[channel]} ${tone[channel]} $(component_level "${tone[channel]}")"
        done
      done
    done
  done
}

# alsabat's verdict from its log: the first failing channel and why, or pass.
alsabat_verdict() {
  awk '
    /^Channel [0-9]+ -/ { channel = $2 }
    /FAIL: Peak freq/ && !why { why = "wrong peak in channel " channel ":" substr($0, index($0, "Peak freq") + 9) }
    /Signal too weak/ && !weak { weak = "channel " channel " too weak" }
    /^Cannot / && !why { why = $0 }
    /sine wave frequency out of range/ { why = "refused: frequency out of range" substr($0, index($0, "range:") + 6) }
    /^Return value is/ { code = $4 }
    END {
      if (code == "") { print "none", "no result: alsabat did not finish"; exit }
      if (code == 0) { print code, "pass"; exit }
      if (code == -1001) why = "no peak in channel " channel (weak ? " (too weak)" : "")
      print code, (why ? why : "failed")
    }'
}

# alsabat names its recording /tmp/bat.wav.XXXXXX itself and leaves it behind. The peers on
# one machine take turns with alsabat (each station is private, /tmp is not), so a recording
# that appeared during this turn is this run's, unless a foreign alsabat still holds it open.
readonly alsabat_lock=/tmp/peer-loop-alsabat.lock

is_open_anywhere() {
  [[ -n $(find /proc/[0-9]*/fd -lname "$1" -print -quit 2>/dev/null) ]]
}

remove_alsabat_recordings() {
  local file
  for file in /tmp/bat.wav.*; do
    [[ -e $file ]] || continue
    grep -qxF "$file" "$work/bat-before" && continue
    is_open_anywhere "$file" || rm -f "$file"
  done
}

# LC_ALL=C: in any other locale Debian 12's alsabat returns the errno of a failed locale or
# catalogue lookup from its set-up (bat_init) and stops before any PCM.
# Its exit status is its return value cut to a byte; the log says the whole value. --log sends
# its errors to the same stream as the rest, so they stay in order with the channel headings.
run_alsabat() {
  local frequency=$1 rate=$2 format=$3
  rm -f "$work/alsabat.log"
  {
    flock -w "$alsabat_bound" 9 || fail "another peer held alsabat for $alsabat_bound s"
    ls -d /tmp/bat.wav.* >"$work/bat-before" 2>/dev/null || true
    LC_ALL=C timeout "$alsabat_bound" alsabat -D "$device" -c 2 -r "$rate" -f "$format" -F "$frequency" \
      --log="$work/alsabat.log" >/dev/null 2>&1 || true
    remove_alsabat_recordings
  } 9>>"$alsabat_lock"
  touch "$work/alsabat.log"
  echo "alsabat $frequency $rate $format $(alsabat_verdict <"$work/alsabat.log")"
}

measure_alsabat() {
  command -v alsabat >/dev/null || fail "alsabat is not installed"
  local frequency rate
  for frequency in $frequencies; do
    for rate in $alsabat_rates; do
      run_alsabat "$frequency" "$rate" "$(capture_format "$rate")"
    done
  done
}

check_environment
measure_levels
((with_alsabat)) && measure_alsabat
exit 0
