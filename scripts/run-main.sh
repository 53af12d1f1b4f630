#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and lets the host program talk to the component.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
"$build/host/rodadev-host" version
