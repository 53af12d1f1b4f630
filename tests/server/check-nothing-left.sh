#!/usr/bin/env bash
# Runs after every server test: no process may still carry the client environment of a
# sound-server station whose directory is gone (a station a person started and still uses keeps
# its directory, so it is not counted).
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
if ((${#left[@]})); then
    printf 'left running: %s\n' "${left[@]}"
    exit 1
fi
echo "nothing of a stopped station is left running"
