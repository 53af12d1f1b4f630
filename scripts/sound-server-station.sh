#!/usr/bin/env bash
# A real sound server as a loopback station: a private PipeWire, WirePlumber and pipewire-pulse
# with a null sink "station", the cable, between the default sink "output" and the default
# source "input", so whatever is played into alsa-lib's "default" comes back from "default" in
# real time. A client's mixer (alsa-lib's "default" control: Master and Capture) moves "output"
# and "input"; the faults sit on the cable, where that mixer cannot undo them. Nothing of the machine's own
# session is used: the server runs in a directory of its own (runtime directory and home), in a
# process group of its own, and stop ends that group (only while it is the station's: once the
# station has ended, its number may be another process group's).
#
#   sound-server-station.sh start [silent] [FAULT ...]
#                                               prints the export lines for a client, and the
#                                               directory the station runs in (STATION_DIR
#                                               chooses it; it must not exist yet)
#   sound-server-station.sh stop [DIR]          ends the station (DIR: SOUND_SERVER_STATION)
#   sound-server-station.sh kill [DIR]          kills the server at once, as a crash would; the
#                                               directory stays until stop
#   sound-server-station.sh faults              lists the faults
#
# The tests in tests/server/ start and stop their stations through this script.
set -euo pipefail

readonly start_seconds=${STATION_START_SECONDS:-8}
readonly stop_seconds=2
# A live input hisses: white noise of about 5.6 8-bit steps RMS (-27 dBFS; the simulated
# station's microphone has 4, but a mono recording here mixes both channels), so the microphone
# noise test has an input to hear.
readonly hiss_volume=0.076
# A hum leak: 50 Hz at -20 dBFS peak, mixed into the loop throughout.
readonly hum_volume=0.1

faults_help() {
    cat <<'EOF'
dead-left     the left channel of the cable is silent (its volume 0% 100%)
dead-right    the right channel of the cable is silent (its volume 100% 0%)
muted-loop    the cable's far end is muted: every recording is silence
treble-loss   a 3 kHz low-pass (LADSPA lowpass_iir, 4 stages) as the output
distortion    a half-wave rectifier (LADSPA diode) as the output: a strong second harmonic
hum           a 50 Hz tone leaks into the loop throughout
no-server     the directories and variables, but no server at all
silent        (not a fault) no hiss: the loop is digitally silent when nothing plays
EOF
}

fail() {
    echo "sound-server-station: $*" >&2
    exit 1
}

# The variables a client of this station needs; HOME too, so no ~/.asoundrc of the person's
# own redirects alsa-lib's "default".
client_environment() {
    local dir=$1
    echo "export XDG_RUNTIME_DIR=$dir/runtime"
    echo "export PIPEWIRE_RUNTIME_DIR=$dir/runtime"
    echo "export PULSE_SERVER=unix:$dir/runtime/pulse/native"
    echo "export HOME=$dir/home"
    echo "export SOUND_SERVER_STATION=$dir"
}

known_fault() {
    faults_help | awk '{print $1}' | grep -qx -- "$1"
}

# Plays a generated sound into the station's own sink for as long as the station lives.
endless_stream() {
    sox -q -n -r 48000 -c 2 -b 16 -e signed -t raw - synth 86400 "$@" |
        pacat --raw --format=s16le --rate=48000 --channels=2 --device=station --client-name=station-"$1" &
}

# A LADSPA plugin as the output the clients play into, in place of the plain one.
filter_sink() {
    local name=$1 plugin=$2 label=$3 control=$4
    pactl load-module module-ladspa-sink sink_name="$name" sink_master=station plugin="$plugin" \
        label="$label" control="$control" >/dev/null
    pactl set-default-sink "$name"
}

# The loop: output -> station (the cable) -> station.monitor -> input, channels kept apart.
make_loop() {
    local stereo="channels=2 channel_map=front-left,front-right master_channel_map=front-left,front-right remix=no"
    pactl load-module module-null-sink sink_name=station object.linger=1 media.class=Audio/Sink >/dev/null
    pactl load-module module-remap-sink sink_name=output master=station $stereo >/dev/null
    pactl load-module module-remap-source source_name=input master=station.monitor $stereo >/dev/null
    pactl set-default-sink output
    pactl set-default-source input
}

apply_fault() {
    case $1 in
    dead-left) pactl set-sink-volume station 0% 100% ;;
    dead-right) pactl set-sink-volume station 100% 0% ;;
    muted-loop) pactl set-source-mute station.monitor 1 ;;
    treble-loss) filter_sink treble lowpass_iir_1891 lowpass_iir 3000,4 ;;
    distortion) filter_sink distortion diode_1185 diode 1 ;;
    hum) endless_stream sine 50 vol "$hum_volume" ;;
    no-server | silent) ;;
    esac
}

# The session bus's configuration: Debian's session.conf listens in /tmp, where a bus ended by a
# signal leaves its socket behind; this one keeps it in the station's directory.
bus_configuration() {
    cat <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

server_answers() {
    pactl info >/dev/null 2>&1
}

wait_for_server() {
    local deadline=$((SECONDS + start_seconds))
    until server_answers; do
        ((SECONDS < deadline)) || fail "the server did not answer within $start_seconds s"
        sleep 0.05
    done
}

# Runs in the station's own session: the servers, the loop, the faults, then waits for them.
run_station() {
    local dir=$1
    shift
    # Which process this is, beside its number: stop and kill signal the group only while its
    # leader is still this process (the number goes to another once the group has ended).
    local start
    read -r _ start _ <<<"$(process_identity $$)"
    echo "$start" >"$dir/started"
    echo $$ >"$dir/pid"
    unset DBUS_SESSION_BUS_ADDRESS ALSA_CONFIG_PATH LD_PRELOAD
    eval "$(client_environment "$dir")"
    mkdir -m 700 "$dir/bus"
    bus_configuration "$dir/bus" >"$dir/bus.conf"
    dbus-run-session --config-file="$dir/bus.conf" -- sh -c 'pipewire & sleep 0.2; wireplumber & pipewire-pulse & wait' &
    wait_for_server
    make_loop
    [[ " $* " == *" silent "* ]] || endless_stream whitenoise vol "$hiss_volume"
    local fault
    for fault in "$@"; do apply_fault "$fault"; done
    touch "$dir/ready"
    wait
}

# A member that has ended but is not yet reaped (a zombie, whose parent is gone) counts as ended.
group_alive() {
    ps -e -o pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

# "STATE START GROUP" of process PID from /proc/PID/stat (its start time in clock ticks after
# boot, the 22nd field); fails when no such process is there. The command name, the second
# field, may hold blanks and parentheses: the fields are counted after its last ")".
process_identity() {
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -r -a fields <<<"${stat##*) }"
    ((${#fields[@]} >= 20)) || return 1
    echo "${fields[0]} ${fields[19]} ${fields[2]}"
}

# The station's process group, while the number in DIR/pid still is the station's: its leader,
# the process of that number, is the one that wrote it (the same start time); or the leader has
# ended and members of the group still run, and a group's number goes to no other process while
# any member lives. Nothing when that number has become another process's (the station ended,
# and a new process got its number) or nothing of the station runs.
station_group() {
    local dir=$1 group started identity state start leader_group
    [[ -s $dir/pid ]] || return 0
    group=$(<"$dir/pid")
    [[ $group =~ ^[0-9]+$ ]] || return 0
    started=$(cat "$dir/started" 2>/dev/null || true)
    if identity=$(process_identity "$group"); then
        read -r state start leader_group <<<"$identity"
        [[ -n $started && $start == "$started" && $leader_group == "$group" ]] || return 0
        # A leader that has ended and waits to be reaped still holds the number.
        [[ $state != Z ]] || group_alive "$group" || return 0
        echo "$group"
    elif group_alive "$group"; then
        echo "$group"
    fi
}

# SIGTERM to the station's group, then SIGKILL to whatever is left, each waited for a bounded
# time. The group is checked to be the station's before every signal.
end_group() {
    local dir=$1 signal group
    for signal in TERM KILL; do
        group=$(station_group "$dir")
        [[ -n $group ]] || return 0
        kill -"$signal" -- "-$group" 2>/dev/null || true
        local deadline=$((SECONDS + stop_seconds))
        while [[ -n $(station_group "$dir") ]] && ((SECONDS <= deadline)); do sleep 0.05; done
    done
    [[ -z $(station_group "$dir") ]]
}

start() {
    local fault
    for fault in "$@"; do known_fault "$fault" || fail "unknown fault '$fault' (faults: $(faults_help | awk '{print $1}' | xargs))"; done
    local dir=${STATION_DIR:-$(mktemp -u /tmp/sound-server-station-XXXXXX)}
    mkdir -m 700 "$dir" || fail "cannot make $dir"
    mkdir -m 700 "$dir/runtime" "$dir/home"
    if [[ " $* " == *" no-server "* ]]; then
        client_environment "$dir"
        return 0
    fi
    setsid "$0" run "$dir" "$@" >"$dir/station.log" 2>&1 </dev/null &
    local runner=$! deadline=$((SECONDS + start_seconds + 2))
    until [[ -e $dir/ready ]]; do
        if ! kill -0 "$runner" 2>/dev/null || ((SECONDS > deadline)); then
            end_group "$dir" || true
            echo "sound-server-station: the station did not start; its log:" >&2
            cat "$dir/station.log" >&2
            rm -rf "$dir"
            exit 1
        fi
        sleep 0.05
    done
    client_environment "$dir"
}

station_dir() {
    local dir=${1:-${SOUND_SERVER_STATION:-}}
    [[ -n $dir && -d $dir ]] || fail "no station directory (give it, or export SOUND_SERVER_STATION)"
    echo "$dir"
}

stop() {
    local dir
    dir=$(station_dir "${1:-}")
    end_group "$dir" || fail "the station's group $(cat "$dir/pid") did not end"
    rm -rf "$dir"
}

kill_server() {
    local dir
    dir=$(station_dir "${1:-}")
    [[ -s $dir/pid ]] || fail "no server runs in $dir"
    local group
    group=$(station_group "$dir")
    [[ -z $group ]] || kill -KILL -- "-$group" 2>/dev/null || true
}

case ${1:-} in
start) shift; start "$@" ;;
stop) stop "${2:-}" ;;
kill) kill_server "${2:-}" ;;
faults) faults_help ;;
run) shift; run_station "$@" ;;
*) fail "usage: $0 start [FAULT ...] | stop [DIR] | kill [DIR] | faults" ;;
esac
