#!/usr/bin/env bash
# Builds both Debian packages (scripts/package.sh), checks apt could install them on this machine,
# installs them with dpkg into a scratch root, runs the installed host as a person would (from
# another directory, no option, no variable), then removes them (no file left; dpkg's records of
# what remove keeps) and purges them (nothing left, nothing listed).
# PACKAGE_CHECK_NO_BUILD=1 takes the packages already in dist/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=${DIST_DIR:-$top/dist}
[[ ${PACKAGE_CHECK_NO_BUILD:-} == 1 ]] || "$top/scripts/package.sh"
main=$(ls "$dist"/rodadev_*.deb)
bench=$(ls "$dist"/rodadev-bench_*.deb)
dev=$(ls "$dist"/rodadev-dev_*.deb)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
work=$scratch/elsewhere
tmp=$scratch/tmp
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$work" "$tmp"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
fail() { echo "package check FAILED: $*" >&2; exit 1; }
say() { echo "package check: $*"; }

# The scratch root has no libc of its own, so dpkg takes the Depends as this machine's apt
# resolves them (checked first) and runs the maintainer scripts outside the root.
apt_check() {
  apt-get install --simulate -qq "$@" >"$scratch/apt.txt" 2>&1 || fail "apt cannot install $*: $(cat "$scratch/apt.txt")"
}
dpkg_options=(--root="$root" --log=/dev/null --force-depends --force-script-chrootless)
[[ $(id -u) -eq 0 ]] || dpkg_options+=(--force-not-root)
in_root() { dpkg "${dpkg_options[@]}" "$@" >"$scratch/dpkg.txt" 2>&1 \
            || fail "dpkg $*: $(cat "$scratch/dpkg.txt")"; }
host=$root/usr/bin/rodadev-host
run_host() { (cd "$work" && env -i PATH=/usr/bin:/bin TMPDIR="$tmp" "$host" "$@"); }

apt_check "$main" "$bench" "$dev"
say "apt resolves the Depends of the packages"

in_root -i "$main"
run_host version >"$scratch/out.txt" || fail "version: $(cat "$scratch/out.txt")"
run_host catalog --brief >"$scratch/out.txt" || fail "catalog --brief: $(cat "$scratch/out.txt")"
grep -q '^  continuousToneTest' "$scratch/out.txt" || fail "catalog --brief lists no speaker test: $(cat "$scratch/out.txt")"
run_host identify >"$scratch/out.txt" 2>&1 || fail "identify: $(cat "$scratch/out.txt")"
say "the installed host runs version, catalog and identify from another directory"
if ldd "$host" | grep -i 'umockdev\|glib\|gobject\|pcap'; then fail "the installed host links the bench's libraries"; fi
set +e
run_host --simulate identify 2>"$scratch/err.txt"
status=$?
set -e
[[ $status == 64 ]] && grep -q 'simulated bench, which is not installed' "$scratch/err.txt" \
  || fail "--simulate without rodadev-bench: status $status: $(cat "$scratch/err.txt")"
say "without rodadev-bench the host links no umockdev or GLib, and --simulate is a usage error"
grep -q -- '--simulate' <<<"$(MANPATH=$root/usr/share/man man -P cat rodadev-host 2>&1)" || fail "man rodadev-host shows no page"

in_root -i "$bench"
run_host --simulate run Audio0 internalLoopbackToLineTest >"$scratch/out.txt" 2>&1 \
  || fail "the simulated loopback test: $(cat "$scratch/out.txt")"
grep -q '^result: passed' "$scratch/out.txt" || fail "the simulated loopback test did not pass: $(cat "$scratch/out.txt")"
say "with rodadev-bench a simulated loopback test passes"

in_root -i "$dev"
export PKG_CONFIG_PATH=$root/usr/lib/pkgconfig
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror $(pkg-config --cflags rodadev) "$top/examples/host/rodadev-example-host.c" \
  -o "$scratch/example-host" $(pkg-config --libs rodadev) || fail "no host builds from rodadev-dev's header"
(cd "$work" && "$scratch/example-host" "$(pkg-config --variable=componentdir rodadev)/vudozeraze.so") \
  >"$scratch/out.txt" 2>&1 || fail "the example host on the installed component: $(cat "$scratch/out.txt")"
grep -q '^reply <idResult>' "$scratch/out.txt" || fail "the example host identified nothing: $(cat "$scratch/out.txt")"
rm -f "$scratch/example-host"
unset PKG_CONFIG_PATH
say "with rodadev-dev a host builds from the installed header and runs the installed component"

# Every file the packages put on disk, outside dpkg's own records.
files_left() { (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | grep -v '^\.$\|^\./var$\|^\./var/lib$' || true); }
# "package state" per package dpkg still knows, sorted.
dpkg_knows() { dpkg-query --root="$root" -W -f='${Package} ${db:Status-Abbrev}\n' 2>/dev/null | sed 's/ *$//' | sort; }

# Remove: no file is left on disk. rodadev and rodadev-bench stay known to dpkg as "rc"
# (config-files): they have no conffiles, but CPack gives each a postrm (its ldconfig call),
# which dpkg keeps to run at the purge; rodadev-dev, with neither, is gone at once.
in_root --remove rodadev-dev rodadev-bench rodadev
left=$(files_left)
[[ -z $left ]] || fail "the removed packages left behind: $left"
known=$(dpkg_knows)
[[ $known == $'rodadev rc\nrodadev-bench rc' ]] || fail "after remove dpkg lists: $known"
[[ -z $(dpkg-query --root="$root" -W -f='${Conffiles}' rodadev rodadev-bench) ]] || fail "the packages have conffiles"
# dpkg's records of them, beside its own "format": each one's postrm and an empty file list.
records=$(cd "$root/var/lib/dpkg/info" && ls -A | grep -vx format | sort | paste -sd ' ')
[[ $records == "rodadev-bench.list rodadev-bench.postrm rodadev.list rodadev.postrm" ]] || fail "after remove dpkg keeps: $records"
[[ -z $(cat "$root"/var/lib/dpkg/info/*.list) ]] || fail "after remove dpkg still lists files: $(cat "$root"/var/lib/dpkg/info/*.list)"
say "removed: no file left; rodadev and rodadev-bench in state rc, dpkg keeping only their postrm"

# Purge: dpkg forgets them too.
in_root --purge rodadev-bench rodadev
left=$(files_left)
[[ -z $left ]] || fail "the purged packages left behind: $left"
known=$(dpkg_knows)
[[ -z $known ]] || fail "after purge dpkg still lists: $known"
[[ -z $(ls -A "$root/var/lib/dpkg/info" | grep -vx format) ]] || fail "after purge dpkg keeps: $(ls -A "$root/var/lib/dpkg/info")"
[[ -z $(ls -A "$tmp") && -z $(ls -A "$work") ]] || fail "the host left files behind: $(ls -A "$tmp" "$work")"
say "purged, nothing is left behind, and dpkg lists none of them"
