#!/usr/bin/env bash
# PulseAudio 16.1 unpacked into a directory of its own, for the sound-server station's
# pulseaudio stack: Debian lets a machine install only one of pulseaudio and pipewire-pulse, and
# the station needs both. The package comes from the machine's own apt sources (apt-get
# download, no root needed) and is unpacked with dpkg -x, never installed; its libraries are
# the machine's (scripts/setup.sh installs those it lacks).
#
#   pulseaudio-root.sh DIR    makes DIR unless it holds the unpacked server already
set -euo pipefail
root=${1:?usage: pulseaudio-root.sh DIR}
readonly version=16.1
[[ -x $root/usr/bin/pulseaudio ]] && exit 0
mkdir -p "$(dirname "$root")"
# Stations started side by side wait for the one that unpacks.
exec 9>"$root.lock"
flock 9
[[ -x $root/usr/bin/pulseaudio ]] && exit 0
work=$(mktemp -d "$root.unpacking-XXXXXX")
trap 'rm -rf "$work"' EXIT
candidate=$(apt-cache policy pulseaudio | awk '/Candidate:/ {print $2}')
[[ $candidate == "$version"* ]] || { echo "pulseaudio-root: apt offers pulseaudio '$candidate', not $version" >&2; exit 1; }
# As root apt warns that it downloads unsandboxed (its _apt user cannot write here): harmless.
(cd "$work" && apt-get download -q "pulseaudio=$candidate" 2>&1) | grep -v "^W: Download is performed unsandboxed" >&2 || true
deb=$(find "$work" -maxdepth 1 -name 'pulseaudio_*.deb' | head -n 1)
[[ -n $deb ]] || { echo "pulseaudio-root: apt-get download pulseaudio gave no package" >&2; exit 1; }
dpkg -x "$deb" "$work/root"
rm -rf "$root"
mv "$work/root" "$root"
