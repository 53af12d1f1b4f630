#!/usr/bin/env bash
# Builds the Debian packages into dist/: rodadev (the component, libvokcommon, the host, the
# sound files, the manual page and the shell completion), rodadev-bench (the simulated bench
# of --simulate) and rodadev-dev (the C header and pkg-config file for hosts). Their Depends come
# from dpkg-shlibdeps; lintian checks each and fails on errors. They are built with Debian's
# hardening flags (dpkg-buildflags, all of them: fortified functions, relro and bind-now): the
# host runs as root and touches I/O ports.
# Extra arguments go to cmake's configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$top/build-package}
dist=${DIST_DIR:-$top/dist}
"$top/scripts/setup.sh"
# The packages hold no tests; a build of their own keeps the developer's build as it is.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
# The machine may be shared: at most six jobs unless told otherwise.
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-6}"
rm -rf "$dist"
mkdir -p "$dist"
(cd "$build" && cpack -G DEB -B "$dist")
rm -rf "$dist/_CPack_Packages"
for package in "$dist"/*.deb; do
  echo "lintian $(basename "$package"):"
  lintian --fail-on error "$package"
done
ls -l "$dist"
