#!/usr/bin/env bash
# A host written against the installed rodadev-dev files alone: the header and rodadev.pc of a
# scratch prefix (the rodadev and dev components installed there, as the packages install them),
# the example host compiled from them as C99 and as C++ with warnings as errors, and run on the
# component pkg-config names.
# usage: c-host-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component rodadev >/dev/null
cmake --install "$build" --prefix "$prefix" --component dev >/dev/null
[[ -f $prefix/include/rodadev/rodadev.h ]] || fail "the header is not installed"
pc=$(find "$prefix" -name rodadev.pc -print -quit)
[[ -n $pc ]] || fail "rodadev.pc is not installed"
export PKG_CONFIG_PATH=$(dirname "$pc")
cflags=$(pkg-config --cflags rodadev)
libs=$(pkg-config --libs rodadev)
componentdir=$(pkg-config --variable=componentdir rodadev)
[[ -f $componentdir/vudozeraze.so ]] || fail "componentdir $componentdir holds no vudozeraze.so"
[[ $cflags == *"$prefix/include"* || $cflags == *"-I"*"/include"* ]] || fail "the cflags do not name the header: $cflags"

example=$source/examples/host/rodadev-example-host.c
# shellcheck disable=SC2086
cc -std=c99 -pedantic -Wall -Wextra -Werror $cflags "$example" -o "$scratch/host-c" $libs ||
  fail "the example host does not compile as C99 against the installed header"
# shellcheck disable=SC2086
c++ -x c++ -std=c++17 -Wall -Wextra -Werror $cflags "$example" -o "$scratch/host-cxx" $libs ||
  fail "the example host does not compile as C++ against the installed header"

cd "$scratch"
for host in host-c host-cxx; do
  out=$("./$host" "$componentdir/vudozeraze.so") || fail "$host ended with $?: $out"
  grep -q '^callback <diagOutput' <<<"$out" || fail "$host: no callback status: $out"
  grep -q '^reply <idResult>' <<<"$out" || fail "$host: no identification: $out"
  grep -q '^reply <diagVersion>' <<<"$out" || fail "$host: no version: $out"
done
echo "the installed header and rodadev.pc build a host in C and C++ that runs"
