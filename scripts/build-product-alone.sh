#!/usr/bin/env bash
# Configures and builds the product alone (the component, the common library and the host,
# without the tests) as a machine without umockdev sees it: pkg-config is shown every module of
# this machine but umockdev's. The simulated bench is then left out, and nothing else may need it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build-product-alone}
modules=$(mktemp -d)
trap 'rm -rf "$modules"' EXIT
IFS=: read -ra search <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${search[@]}"; do
  [[ -d $dir ]] || continue
  for pc in "$dir"/*.pc; do
    [[ -e $pc && $(basename "$pc") != umockdev* ]] && ln -sf "$pc" "$modules/"
  done
done
rm -rf "$build"
# What is checked is that it configures, compiles, links and runs: no optimisation and no debug
# information (the build type None), which takes the compiler less than half the time.
PKG_CONFIG_LIBDIR=$modules cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" --parallel >/dev/null
for built in vudozeraze.so libvokcommon.so rodadev-host; do
  [[ -e $build/$built ]] || { echo "the product without umockdev lacks $built"; exit 1; }
done
if [[ -e $build/rodadev-bench.so ]]; then
  echo "the simulated bench was built without umockdev"
  exit 1
fi
"$build/rodadev-host" --lib "$build/vudozeraze.so" version >/dev/null
rm -rf "$build"
echo "the product builds and runs without umockdev"
