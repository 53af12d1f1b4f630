#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs the whole test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 600 -j"$(nproc)"

# Reliability stages, each timed: the sanitizer builds and their runs, the boundary tests under
# valgrind memcheck, and every fuzz target for a short while (FUZZ_SECONDS each, default 60).
time "$top/scripts/sanitize.sh"
time "$top/scripts/valgrind.sh"
time "$top/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
