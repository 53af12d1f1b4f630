#!/usr/bin/env bash
# A private PipeWire loop for the peer tests: PipeWire, WirePlumber and pipewire-pulse in a
# directory and process group of their own, with a null sink "station" whose monitor is the
# default source, so what aplay sends to alsa-lib's "default" comes back from "default".
# Nothing of the machine's own session is used, and the loop is digitally silent when
# nothing plays (no hiss), so sox's RMS of a recording is the tone's alone.
#
#   private-station.sh start DIR   DIR must not exist; prints the client's export lines
#   private-station.sh stop DIR    ends the server's process group and removes DIR
set -euo pipefail

readonly start_seconds=10
readonly stop_seconds=3

fail() { echo "private-station: $*" >&2; exit 1; }

client_environment() {
  local dir=$1
  echo "export XDG_RUNTIME_DIR=$dir/runtime"
  echo "export PIPEWIRE_RUNTIME_DIR=$dir/runtime"
  echo "export PULSE_SERVER=unix:$dir/runtime/pulse/native"
  echo "export HOME=$dir/home"
}

# Runs a client command with the station's variables and none of the caller's session.
in_station() {
  local dir=$1; shift
  env -u DBUS_SESSION_BUS_ADDRESS -u ALSA_CONFIG_PATH -u LD_PRELOAD \
    XDG_RUNTIME_DIR="$dir/runtime" PIPEWIRE_RUNTIME_DIR="$dir/runtime" \
    PULSE_SERVER="unix:$dir/runtime/pulse/native" HOME="$dir/home" "$@"
}

wait_for() {
  local what=$1; shift
  local deadline=$((SECONDS + start_seconds))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "$what did not come up within $start_seconds s"
    sleep 0.1
  done
}

# The session bus's configuration: Debian's session.conf listens in /tmp, where a bus ended by
# a signal leaves its socket behind; this one keeps it in the station's directory.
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

start() {
  local dir=$1
  [[ ! -e $dir ]] || fail "$dir exists already"
  mkdir -p "$dir/home"
  mkdir -m 700 "$dir/runtime" "$dir/bus"
  bus_configuration "$dir/bus" >"$dir/bus.conf"
  # WirePlumber needs a session bus; a private one ends with the group. The session leader
  # notes its own id, which is the group's: setsid may have forked on its way there.
  # shellcheck disable=SC2016  # expanded by that shell
  in_station "$dir" setsid sh -c 'echo $$ >"$0"; exec dbus-run-session --config-file="$1" -- sh -c \
    "pipewire & sleep 0.5; wireplumber & sleep 0.5; pipewire-pulse & wait"' "$dir/group" "$dir/bus.conf" \
    >"$dir/server.log" 2>&1 </dev/null &
  wait_for "the server's process group" test -s "$dir/group"
  wait_for "pipewire-pulse" in_station "$dir" timeout 2 pactl info
  in_station "$dir" pactl load-module module-null-sink sink_name=station object.linger=1 \
    media.class=Audio/Sink >/dev/null
  wait_for "the station sink" in_station "$dir" timeout 2 pactl set-default-sink station
  wait_for "the station's monitor" in_station "$dir" timeout 2 pactl set-default-source station.monitor
  client_environment "$dir"
}

stop() {
  local dir=$1 group
  [[ -f $dir/group ]] || fail "no station in $dir"
  group=$(<"$dir/group")
  kill -TERM -- "-$group" 2>/dev/null || true
  local deadline=$((SECONDS + stop_seconds))
  while kill -0 -- "-$group" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  kill -KILL -- "-$group" 2>/dev/null || true
  rm -rf "$dir"
}

case ${1:-} in
  start) start "${2:?start DIR}" ;;
  stop) stop "${2:?stop DIR}" ;;
  *) fail "usage: private-station.sh start|stop DIR" ;;
esac
