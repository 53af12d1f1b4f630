#!/usr/bin/env bash
# The committed ALSA entry points must be what scripts/alsa-entry-points.py writes from this
# build's objects: a call added without running it again leaves the link to fail at first use on a
# machine without the stub, and a call removed leaves a forwarder nobody needs.
set -euo pipefail
source_dir=$1
build_dir=$2
committed=$source_dir/audio/hardware/alsa/AlsaEntryPoints.cpp
if ! command -v clang-14 >/dev/null; then
  echo "clang-14 is not installed (scripts/setup.sh installs it); the entry points cannot be checked"
  exit 1
fi
written=$(mktemp)
trap 'rm -f "$written"' EXIT
python3 "$source_dir/scripts/alsa-entry-points.py" "$build_dir" >"$written"
if ! diff -u "$committed" "$written"; then
  echo "audio/hardware/alsa/AlsaEntryPoints.cpp is stale: run scripts/alsa-entry-points.py $build_dir > $committed"
  exit 1
fi
echo "ALSA entry points match the build"
