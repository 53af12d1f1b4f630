#!/usr/bin/env bash
# A real sound server as a loopback station, so whatever is played into alsa-lib's "default"
# comes back from "default" in real time. Three stacks, one cable each:
#
#   pipewire    a private PipeWire, WirePlumber and pipewire-pulse (the default), reached through
#               pipewire-alsa;
#   pulseaudio  a private PulseAudio 16.1 run from its unpacked package (scripts/pulseaudio-root.sh;
#               Debian lets a machine install only one of it and pipewire-pulse), reached through
#               alsa-plugins' "pulse" PCM and control;
#   jack        a private jackd (dummy driver, no realtime) with two jack_thru clients as the
#               cable's ends, reached through alsa-plugins' "jack" PCM behind a "plug"; it has
#               no mixer.
#
# On the two PulseAudio-speaking servers a null sink "station" is the cable between the default
# sink "output" and the default source "input": a client's mixer (alsa-lib's "default" control:
# Master and Capture) moves "output" and "input", and the faults sit on the cable, where that
# mixer cannot undo them. On JACK the client plays into jack_thru "cable_in" and records from
# jack_thru "cable_out"; the station wires the one into the other, and the faults are that
# wiring (or a LADSPA plugin in the client's own chain, JACK having no filters of its own). Nothing of the machine's own session
# is used: the server runs in a directory of its own (runtime directory and home, where the
# station writes the ALSA configuration of its stack), in a process group of its own, and stop
# ends that group (only while it is the station's: once the station has ended, its number may
# be another process group's), and any group a server made for itself.
#
#   sound-server-station.sh start [--stack STACK] [--period FRAMES] [silent] [FAULT ...]
#                                               prints the export lines for a client, and the
#                                               directory the station runs in (STATION_DIR
#                                               chooses it; it must not exist yet); --period is
#                                               JACK's (1024, the default, or 2048 ...)
#   sound-server-station.sh stop [DIR]          ends the station (DIR: SOUND_SERVER_STATION)
#   sound-server-station.sh kill [DIR]          kills the server at once, as a crash would; the
#                                               directory stays until stop
#   sound-server-station.sh faults              lists the faults (every stack takes them all)
#   sound-server-station.sh stacks              lists the stacks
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
# The latency PulseAudio's station streams (the hiss, the hum) ask of the cable. A null sink that
# no stream asks for less runs at the server's longest latency, 2 s, and renders that far ahead,
# so its monitor, the far end, delivered in 2 s bursts and a new recording waited up to 2 s for
# its first frames; a card's input delivers its periods as they come, and so does the cable
# while a stream asks it for a card's latency.
readonly pulseaudio_cable_latency_ms=20
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly scripts
# Where PulseAudio's unpacked package lives; the tests give the build's own.
readonly pulseaudio_root=${PULSEAUDIO_ROOT:-$scripts/../build/pulseaudio}

stacks_help() {
    cat <<'EOF'
pipewire      PipeWire 0.3, WirePlumber and pipewire-pulse; alsa-lib through pipewire-alsa
pulseaudio    PulseAudio 16.1 from its unpacked package; alsa-lib through the pulse plugin
jack          jackd2's dummy driver, two jack_thru clients as the cable; alsa-lib through the jack plugin
EOF
}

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

known_stack() {
    stacks_help | awk '{print $1}' | grep -qx -- "$1"
}

known_fault() {
    faults_help | awk '{print $1}' | grep -qx -- "$1"
}

# The server name a JACK station's clients reach it by: unique, from the station's directory.
jack_server_name() {
    echo "rodadev-$(basename "$1")"
}

# The variables a client of this station needs; HOME too, so no ~/.asoundrc of the person's
# own redirects alsa-lib's "default" (the station's stacks but PipeWire write theirs there).
client_environment() {
    local dir=$1 stack=$2
    echo "export XDG_RUNTIME_DIR=$dir/runtime"
    case $stack in
    pipewire)
        echo "export PIPEWIRE_RUNTIME_DIR=$dir/runtime"
        echo "export PULSE_SERVER=unix:$dir/runtime/pulse/native"
        ;;
    pulseaudio)
        echo "export PULSE_RUNTIME_PATH=$dir/runtime/pulse"
        echo "export PULSE_SERVER=unix:$dir/runtime/pulse/native"
        ;;
    jack)
        echo "export JACK_DEFAULT_SERVER=$(jack_server_name "$dir")"
        # libjack would start a server of its own for a client that finds none.
        echo "export JACK_NO_START_SERVER=1"
        ;;
    esac
    echo "export HOME=$dir/home"
    echo "export SOUND_SERVER_STATION=$dir"
}

# alsa-lib's configuration for a client of the station, read from its HOME after the machine's
# own (whose "default" is pipewire-alsa's): the stack's "default" PCM and control.
alsa_configuration() {
    local stack=$1 fault=$2
    case $stack in
    pulseaudio)
        cat <<'EOF'
pcm.!default { type pulse }
ctl.!default { type pulse }
EOF
        ;;
    jack)
        # The client plays into the cable's near end and records from its far end; "plug"
        # converts what the client asks for into JACK's two float channels at its rate.
        # "station_feed" is the station's own player into the cable (the hiss, the hum). JACK
        # has no mixer: the default control is one that does not open (without the override it
        # would be the machine's pipewire-alsa, asking a PipeWire that is not this station).
        cat <<'EOF'
ctl.!default { type hw card "no_mixer_on_jack" }
pcm.station_jack {
    type jack
    playback_ports { 0 cable_in:input_1 1 cable_in:input_2 }
    capture_ports { 0 cable_out:output_1 1 cable_out:output_2 }
}
pcm.station_feed {
    type plug
    slave.pcm { type jack playback_ports { 0 cable_in:input_1 1 cable_in:input_2 } }
}
EOF
        case $fault in
        treble-loss) jack_ladspa_output lowpass_iir "3000 4" ;;
        distortion) jack_ladspa_output diode "1" ;;
        *) echo 'pcm.!default { type plug slave.pcm station_jack }' ;;
        esac
        ;;
    esac
}

# A LADSPA plugin of the swh set on each channel the client plays, before the cable; what it
# records comes from the cable as ever.
jack_ladspa_output() {
    local label=$1 controls=$2
    cat <<EOF
pcm.!default {
    type asym
    playback.pcm {
        type plug
        slave.pcm {
            type ladspa
            slave.pcm { type plug slave.pcm station_jack }
            path "/usr/lib/ladspa"
            playback_plugins [ { label $label input { controls [ $controls ] } } ]
        }
    }
    capture.pcm { type plug slave.pcm station_jack }
}
EOF
}

# PulseAudio's own client configuration: never start a server (libpulse would look for one).
pulse_client_configuration() {
    echo "autospawn = no"
}

# Plays a generated sound into the cable's near end for as long as the station lives.
endless_stream() {
    local stack=$1
    shift
    if [[ $stack == jack ]]; then
        sox -q -n -r 48000 -c 2 -b 16 -e signed -t raw - synth 86400 "$@" |
            aplay -q -D station_feed -t raw -f S16_LE -r 48000 -c 2 &
    else
        local latency=()
        [[ $stack != pulseaudio ]] || latency=(--latency-msec="$pulseaudio_cable_latency_ms")
        sox -q -n -r 48000 -c 2 -b 16 -e signed -t raw - synth 86400 "$@" |
            pacat --raw --format=s16le --rate=48000 --channels=2 --device=station --client-name=station-"$1" \
                "${latency[@]}" &
    fi
}

# The latency, in microseconds, PulseAudio's cable is configured at now.
pulseaudio_cable_latency() {
    pactl list sinks | awk '/^\tName: / { cable = $2 == "station" } cable && /configured/ { print $(NF - 1); exit }'
}

# Once the station's streams (the hiss, the hum; a silent station without hum has none) ask
# PulseAudio's cable for their latency, the cable is suspended and resumed: it renders at that
# latency from then on, instead of first using up the 2 s it rendered ahead before they came,
# which a recording opened meanwhile would wait for.
settle_pulseaudio_cable() {
    local deadline=$((SECONDS + start_seconds)) latency
    while :; do
        latency=$(pulseaudio_cable_latency)
        [[ $latency =~ ^[0-9]+$ ]] && ((latency < 1000000)) && break
        ((SECONDS < deadline)) || fail "the cable did not take its streams' latency within $start_seconds s"
        sleep 0.02
    done
    pactl suspend-sink station 1
    pactl suspend-sink station 0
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
    local stack=$1
    local stereo="channels=2 channel_map=front-left,front-right master_channel_map=front-left,front-right remix=no"
    if [[ $stack == pipewire ]]; then
        pactl load-module module-null-sink sink_name=station object.linger=1 media.class=Audio/Sink >/dev/null
    else
        pactl load-module module-null-sink sink_name=station rate=48000 channels=2 \
            channel_map=front-left,front-right >/dev/null
    fi
    pactl load-module module-remap-sink sink_name=output master=station $stereo >/dev/null
    pactl load-module module-remap-source source_name=input master=station.monitor $stereo >/dev/null
    pactl set-default-sink output
    pactl set-default-source input
}

# JACK's loop: the cable's near end wired into its far end, channel by channel. Each jack_thru
# also connects itself to the dummy driver's ports, which are left so: the driver's capture is
# silence and its playback goes nowhere, and every client that undid them was one more open and
# close, of which a busy jackd drops some ("Could not write notification"). Not jackd's own
# loopback ports (-L): through them a period now and then came back twice or not at all, the
# player's and the recorder's turns in a cycle falling either side of the copy; with two
# clients JACK orders player, near end, far end, recorder in every cycle.
make_jack_loop() {
    local fault=$1 channel
    local wires=(1 2)
    case $fault in
    dead-left) wires=(2) ;;
    dead-right) wires=(1) ;;
    muted-loop) wires=() ;;
    esac
    for channel in "${wires[@]}"; do jack_connect "cable_in:output_$channel" "cable_out:input_$channel"; done
}

apply_fault() {
    local stack=$1 fault=$2
    if [[ $stack == jack ]]; then
        # The wiring and the client's chain carry the rest.
        [[ $fault != hum ]] || endless_stream "$stack" sine 50 vol "$hum_volume"
        return 0
    fi
    case $fault in
    dead-left) pactl set-sink-volume station 0% 100% ;;
    dead-right) pactl set-sink-volume station 100% 0% ;;
    muted-loop) pactl set-source-mute station.monitor 1 ;;
    treble-loss) filter_sink treble lowpass_iir_1891 lowpass_iir 3000,4 ;;
    distortion) filter_sink distortion diode_1185 diode 1 ;;
    hum) endless_stream "$stack" sine 50 vol "$hum_volume" ;;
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

wait_for_jackd() {
    local deadline=$((SECONDS + start_seconds))
    until jack_lsp >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "jackd did not answer within $start_seconds s"
        sleep 0.1
    done
}

# One end of JACK's cable, a jack_thru client. With stations starting side by side its open
# now and then fails at once ("Could not write notification"): it is tried again.
start_cable_end() {
    local name=$1 try client
    for try in 1 2 3 4 5; do
        jack_thru "$name" &
        client=$!
        until jack_lsp 2>/dev/null | grep -qx "$name:output_2"; do
            kill -0 "$client" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$client" 2>/dev/null && return 0
        echo "sound-server-station: jack_thru $name ended at its start (try $try)" >&2
    done
    fail "jack_thru $name did not start"
}

server_answers() {
    case $1 in
    jack) [[ $(jack_lsp 2>/dev/null | grep -cxE 'cable_(in|out):output_2') == 2 ]] ;;
    *) pactl info >/dev/null 2>&1 ;;
    esac
}

wait_for_server() {
    local deadline=$((SECONDS + start_seconds))
    until server_answers "$1"; do
        ((SECONDS < deadline)) || fail "the server did not answer within $start_seconds s"
        sleep 0.05
    done
}

# PulseAudio's modules, from its unpacked package.
pulseaudio_modules() {
    local modules
    modules=$(find "$pulseaudio_root/usr/lib" -maxdepth 2 -type d -name modules -path '*/pulse-*' | head -n 1)
    [[ -n $modules ]] || fail "no PulseAudio modules under $pulseaudio_root"
    echo "$modules"
}

# The server's own configuration: the native protocol on the station's socket and nothing else
# (-n: not the package's default.pa, which would look for sound cards and a session).
pulseaudio_configuration() {
    cat <<EOF
.fail
load-module module-native-protocol-unix socket=$1/runtime/pulse/native
EOF
}

start_servers() {
    local dir=$1 stack=$2
    case $stack in
    pipewire)
        mkdir -m 700 "$dir/bus"
        bus_configuration "$dir/bus" >"$dir/bus.conf"
        dbus-run-session --config-file="$dir/bus.conf" -- sh -c 'pipewire & sleep 0.2; wireplumber & pipewire-pulse & wait' &
        ;;
    pulseaudio)
        local modules
        modules=$(pulseaudio_modules)
        mkdir -m 700 "$dir/runtime/pulse"
        pulseaudio_configuration "$dir" >"$dir/server.pa"
        LD_LIBRARY_PATH=$pulseaudio_root/usr/lib/x86_64-linux-gnu/pulseaudio:$modules \
            "$pulseaudio_root/usr/bin/pulseaudio" -n --file="$dir/server.pa" --daemonize=no \
            --dl-search-path="$modules" --system=no --use-pid-file=no --exit-idle-time=-1 \
            --realtime=no --high-priority=no --log-target=stderr &
        ;;
    jack)
        # -r: no realtime, so it runs unprivileged. Short options only: jackd 1.9.21 crashed
        # (SIGSEGV) on the long spellings of the same ones. It puts itself in a process group of
        # its own: the station ends that one too.
        jackd -r -d dummy -r 48000 -p "$STATION_PERIOD" &
        local jackd=$! start
        read -r _ start _ <<<"$(process_identity "$jackd")"
        echo "$jackd $start" >>"$dir/groups"
        # jack_wait gives up at once while the server is still making itself: poll instead.
        wait_for_jackd
        start_cable_end cable_in
        start_cable_end cable_out
        ;;
    esac
}

# Runs in the station's own session: the servers, the loop, the faults, then waits for them.
run_station() {
    local dir=$1 stack=$2
    shift 2
    # Which process this is, beside its number: stop and kill signal the group only while its
    # leader is still this process (the number goes to another once the group has ended).
    local start
    read -r _ start _ <<<"$(process_identity $$)"
    echo "$start" >"$dir/started"
    echo $$ >"$dir/pid"
    unset DBUS_SESSION_BUS_ADDRESS ALSA_CONFIG_PATH LD_PRELOAD
    eval "$(client_environment "$dir" "$stack")"
    start_servers "$dir" "$stack"
    wait_for_server "$stack"
    local fault=healthy
    for each in "$@"; do [[ $each == silent ]] || fault=$each; done
    if [[ $stack == jack ]]; then make_jack_loop "$fault"; else make_loop "$stack"; fi
    [[ " $* " == *" silent "* ]] || endless_stream "$stack" whitenoise vol "$hiss_volume"
    for each in "$@"; do apply_fault "$stack" "$each"; done
    if [[ $stack == pulseaudio && (" $* " != *" silent "* || " $* " == *" hum "*) ]]; then settle_pulseaudio_cable; fi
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

# GROUP, while that number still is the station's: its leader, the process of that number, is
# the one the station recorded (started at START); or the leader has ended and members of the
# group still run, and a group's number goes to no other process while any member lives.
# Nothing when that number has become another process's (the station ended, and a new process
# got its number) or nothing of the group runs.
live_group() {
    local group=$1 started=$2 identity state start leader_group
    [[ $group =~ ^[0-9]+$ ]] || return 0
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

# "GROUP START" of each process group the station made: the runner's ("pid" and "started"),
# then any a server made for itself ("groups"), so its clients end before it.
station_groups() {
    local dir=$1
    [[ -s $dir/pid ]] && echo "$(<"$dir/pid") $(cat "$dir/started" 2>/dev/null || true)"
    cat "$dir/groups" 2>/dev/null || true
}

# SIGTERM to the group, then SIGKILL to whatever is left, each waited for a bounded time. The
# group is checked to be the station's before every signal.
end_group() {
    local group=$1 started=$2 signal live
    for signal in TERM KILL; do
        live=$(live_group "$group" "$started")
        [[ -n $live ]] || return 0
        kill -"$signal" -- "-$live" 2>/dev/null || true
        local deadline=$((SECONDS + stop_seconds))
        while [[ -n $(live_group "$group" "$started") ]] && ((SECONDS <= deadline)); do sleep 0.05; done
    done
    [[ -z $(live_group "$group" "$started") ]]
}

# Ends every group of the station; names each that did not end.
end_station() {
    local dir=$1 group started ended=0
    while read -r group started; do
        [[ -n $group ]] || continue
        end_group "$group" "$started" || { echo "sound-server-station: the station's group $group did not end" >&2; ended=1; }
    done < <(station_groups "$dir")
    return "$ended"
}

# A jackd that was killed leaves its entry in the user's JACK registry (/dev/shm/jack-shm-
# registry), which holds eight servers, and its shared memory: after eight kills no JACK server
# of that user would start. Only a server of the same name takes a dead one's entry back, so the
# stop starts one for a moment (it also frees the dead one's memory) and ends it as it should.
# The dead server must be gone from the process table first, reaped and not a zombie: the entry
# of a server whose process still exists is not taken back.
reclaim_jack_entry() {
    local name=$1 dead=$2 server deadline
    grep -qaF -- "jack-$(id -u):$name:" /dev/shm/jack-shm-registry 2>/dev/null || return 0
    deadline=$((SECONDS + start_seconds))
    while [[ -n $dead && -e /proc/$dead ]] && ((SECONDS < deadline)); do sleep 0.05; done
    JACK_DEFAULT_SERVER=$name JACK_NO_START_SERVER=1 jackd -r -d dummy -r 48000 -p 1024 >/dev/null 2>&1 &
    server=$!
    deadline=$((SECONDS + start_seconds))
    until JACK_DEFAULT_SERVER=$name JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; do
        if ! kill -0 "$server" 2>/dev/null || ((SECONDS >= deadline)); then break; fi
        sleep 0.05
    done
    kill -TERM "$server" 2>/dev/null || true
    deadline=$((SECONDS + stop_seconds))
    while kill -0 "$server" 2>/dev/null && ((SECONDS <= deadline)); do sleep 0.05; done
    kill -KILL "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}

# jackd keeps its socket and its clients' semaphores in /dev/shm, named after the server; a
# server or client that was killed leaves them. Only this station's server's are removed.
remove_jack_files() {
    local name entry
    name=$(jack_server_name "$1")
    reclaim_jack_entry "$name" "$(awk 'NR == 1 {print $1}' "$1/groups" 2>/dev/null || true)"
    for entry in /dev/shm/*; do
        case ${entry#/dev/shm/} in
        "jack_${name}_"* | "jack_sem."*"_${name}_"*) rm -f -- "$entry" ;;
        esac
    done
}

start() {
    local stack=pipewire faults=()
    STATION_PERIOD=1024
    while (($#)); do
        case $1 in
        --stack) stack=${2:-}; shift 2 || fail "--stack needs a stack" ;;
        --period) STATION_PERIOD=${2:-}; shift 2 || fail "--period needs a frame count" ;;
        *) faults+=("$1"); shift ;;
        esac
    done
    known_stack "$stack" || fail "unknown stack '$stack' (stacks: $(stacks_help | awk '{print $1}' | xargs))"
    [[ $STATION_PERIOD =~ ^[1-9][0-9]*$ ]] || fail "the period is a frame count, not '$STATION_PERIOD'"
    local fault group
    for fault in "${faults[@]}"; do known_fault "$fault" || fail "unknown fault '$fault' (faults: $(faults_help | awk '{print $1}' | xargs))"; done
    [[ $stack != pulseaudio ]] || "$scripts/pulseaudio-root.sh" "$pulseaudio_root" >&2 ||
        fail "no PulseAudio under $pulseaudio_root"
    local dir=${STATION_DIR:-$(mktemp -u /tmp/sound-server-station-XXXXXX)}
    mkdir -m 700 "$dir" || fail "cannot make $dir"
    mkdir -m 700 "$dir/runtime" "$dir/home"
    echo "$stack" >"$dir/stack"
    local last=healthy
    for fault in "${faults[@]}"; do [[ $fault == silent ]] || last=$fault; done
    alsa_configuration "$stack" "$last" >"$dir/home/.asoundrc"
    mkdir -p "$dir/home/.config/pulse"
    pulse_client_configuration >"$dir/home/.config/pulse/client.conf"
    if [[ " ${faults[*]} " == *" no-server "* ]]; then
        client_environment "$dir" "$stack"
        return 0
    fi
    # jackd 1.9.21 started beside other servers now and then loses a client, or its socket,
    # while the station wires it: a JACK station is started again, up to three times in all.
    local tries=1 try
    [[ $stack != jack ]] || tries=3
    for ((try = 1; try <= tries; try++)); do
        if launch "$dir" "$stack" "${faults[@]}"; then
            client_environment "$dir" "$stack"
            return 0
        fi
        [[ $stack != jack ]] || remove_jack_files "$dir"
        ((try == tries)) || rm -f "$dir/ready" "$dir/pid" "$dir/started" "$dir/groups"
    done
    echo "sound-server-station: the station did not start; its log:" >&2
    cat "$dir/station.log" >&2
    rm -rf "$dir"
    exit 1
}

# Starts the station's runner in a session of its own and waits until its loop is ready; ends
# whatever it started when it is not, within a bounded time.
launch() {
    local dir=$1 stack=$2
    shift 2
    STATION_PERIOD=$STATION_PERIOD setsid "$0" run "$dir" "$stack" "$@" >"$dir/station.log" 2>&1 </dev/null &
    local runner=$! deadline=$((SECONDS + start_seconds + 2))
    until [[ -e $dir/ready ]]; do
        if ! kill -0 "$runner" 2>/dev/null || ((SECONDS > deadline)); then
            end_station "$dir" || true
            wait "$runner" 2>/dev/null || true
            return 1
        fi
        sleep 0.05
    done
}

station_dir() {
    local dir=${1:-${SOUND_SERVER_STATION:-}}
    [[ -n $dir && -d $dir ]] || fail "no station directory (give it, or export SOUND_SERVER_STATION)"
    echo "$dir"
}

stop() {
    local dir
    dir=$(station_dir "${1:-}")
    end_station "$dir" || fail "the station did not end"
    [[ $(cat "$dir/stack" 2>/dev/null) != jack ]] || remove_jack_files "$dir"
    rm -rf "$dir"
}

kill_server() {
    local dir
    dir=$(station_dir "${1:-}")
    [[ -s $dir/pid ]] || fail "no server runs in $dir"
    local group started live
    while read -r group started; do
        live=$(live_group "$group" "$started")
        [[ -z $live ]] || kill -KILL -- "-$live" 2>/dev/null || true
    done < <(station_groups "$dir")
}

case ${1:-} in
start) shift; start "$@" ;;
stop) stop "${2:-}" ;;
kill) kill_server "${2:-}" ;;
faults) faults_help ;;
stacks) stacks_help ;;
run) shift; STATION_PERIOD=${STATION_PERIOD:-1024}; run_station "$@" ;;
*) fail "usage: $0 start [--stack STACK] [--period FRAMES] [FAULT ...] | stop [DIR] | kill [DIR] | faults | stacks" ;;
esac
