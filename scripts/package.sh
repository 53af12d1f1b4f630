#!/usr/bin/env bash
# Builds the Debian packages into dist/: rodadev (the component, libvokcommon, the host, the
# sound files, the manual page and the shell completion) and rodadev-bench (the simulated bench
# of --simulate). Their Depends come from dpkg-shlibdeps; lintian checks both and fails on errors.
# Extra arguments go to cmake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$top/build-package}
dist=${DIST_DIR:-$top/dist}
"$top/scripts/setup.sh"
# The packages hold no tests; a build of their own keeps the developer's build as it is.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel
rm -rf "$dist"
mkdir -p "$dist"
(cd "$build" && cpack -G DEB -B "$dist")
rm -rf "$dist/_CPack_Packages"
for package in "$dist"/*.deb; do
  echo "lintian $(basename "$package"):"
  lintian --fail-on error "$package"
done
ls -l "$dist"
