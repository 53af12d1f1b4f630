#!/usr/bin/env bash
# The peer tests' station: the sound-server station (scripts/sound-server-station.sh) without
# its hiss, so that sox's RMS of a recording is the tone's alone.
#
#   private-station.sh start DIR   DIR must not exist; prints the client's export lines
#   private-station.sh stop DIR    ends the server's process group and removes DIR
set -euo pipefail
station=$(cd "$(dirname "$0")/../../scripts" && pwd)/sound-server-station.sh
case ${1:-} in
  start) STATION_DIR=${2:?start DIR} exec "$station" start silent ;;
  stop) exec "$station" stop "${2:?stop DIR}" ;;
  *) echo "usage: private-station.sh start|stop DIR" >&2; exit 1 ;;
esac
