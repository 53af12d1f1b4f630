#!/usr/bin/env bash
# Runs after every server test: no process may still carry the client environment of a
# sound-server station whose directory is gone (a station a person started and still uses keeps
# its directory, so it is not counted), and no JACK station whose directory is gone may have
# left its files in /dev/shm or its entry in the user's JACK registry (which holds eight).
set -euo pipefail
left=()
for environ in /proc/[0-9]*/environ; do
    dir=$( { tr '\0' '\n' <"$environ"; } 2>/dev/null | sed -n 's/^SOUND_SERVER_STATION=//p' || true)
    [[ -n $dir && ! -d $dir ]] || continue
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) == Z ]] && continue
    left+=("$pid $(cat "/proc/$pid/comm" 2>/dev/null) ($dir)")
done
# A JACK station's server is "rodadev-" and its directory's name (scripts/sound-server-station.sh).
shopt -s nullglob
for entry in /dev/shm/jack_*rodadev-sound-server-station-*; do
    station=$(sed -n 's/.*rodadev-\(sound-server-station-[A-Za-z0-9]*\)_.*/\1/p' <<<"${entry##*/}")
    [[ -n $station && ! -d /tmp/$station ]] && left+=("$entry (a JACK file of /tmp/$station)")
done
if [[ -e /dev/shm/jack-shm-registry ]]; then
    for station in $(strings /dev/shm/jack-shm-registry | sed -n 's/^jack-[0-9]*:rodadev-\(sound-server-station-[A-Za-z0-9]*\):$/\1/p' | sort -u); do
        [[ -d /tmp/$station ]] || left+=("the JACK registry's entry of /tmp/$station")
    done
fi
if ((${#left[@]})); then
    printf 'left running: %s\n' "${left[@]}"
    exit 1
fi
echo "nothing of a stopped station is left running"
