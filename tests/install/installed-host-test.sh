#!/usr/bin/env bash
# Installs the build into a scratch prefix, as `cmake --install` does for a package, and runs the
# installed host from another directory with no option and no variable: it must find its
# component, libvokcommon and sound files by its own location, and list what the build's host lists.
# usage: installed-host-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
sources=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
mkdir -p "$scratch/elsewhere"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --component rodadev >/dev/null
host=$prefix/bin/rodadev-host
for file in lib/rodadev/vudozeraze.so lib/rodadev/libvokcommon.so share/rodadev/media/WAVE1.WAV \
            share/rodadev/media/tones.wav share/doc/rodadev/rodadev-host.md \
            share/doc/rodadev/rodadev-result.schema.json; do
  [[ -f $prefix/$file ]] || fail "$file not installed"
done
# The installed guide is the sources' host guide as it is.
cmp -s "$sources/docs/rodadev-host.md" "$prefix/share/doc/rodadev/rodadev-host.md" || fail "the installed host guide is not docs/rodadev-host.md"
grep -q '^# Using rodadev-host' "$prefix/share/doc/rodadev/rodadev-host.md" || fail "the host guide lacks its heading"
# It is written for the installed program: no path into a build tree, no folder or file of the
# sources (a reader of /usr/share/doc has neither).
guide=$prefix/share/doc/rodadev/rodadev-host.md
folders=$(find "$sources" -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' | sort | paste -sd '|')
[[ -n $folders ]] || fail "no source folders found in $sources"
found=$(grep -nE "(^|[^A-Za-z0-9_./-])(\./)?(build|$folders)/|\./($folders)/|\.(cpp|py|sh)\b|README\.md" "$guide") \
  && fail "the installed guide names a build or source path: $found"

# The manual page is the host's --help: every option of it is in the page man shows.
if command -v man >/dev/null; then
  page=$(MANPATH=$prefix/share/man MANWIDTH=200 man -P cat rodadev-host 2>&1) || fail "man rodadev-host: $page"
  for option in $("$build/rodadev-host" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the manual page lacks $option"
  done
  for section in 'EXIT STATUS' EXAMPLES ENVIRONMENT FILES; do
    grep -qx "$section" <<<"$page" || fail "the manual page has no $section section"
  done
  # Every status --help names has its entry in EXIT STATUS, and every example runs one of the
  # commands --help lists.
  statuses=$(sed -n '/^EXIT STATUS$/,/^[A-Z]/p' <<<"$page")
  for status in $("$build/rodadev-host" --help | sed -n 's/^exit status: //p' | grep -o '[0-9][0-9]*'); do
    grep -q "^ *$status  " <<<"$statuses" || fail "EXIT STATUS does not explain $status"
  done
  commands=$("$build/rodadev-host" --help | sed -n '/^commands:/,/^$/s/^  \([a-z][a-z]*\).*/\1/p')
  examples=$(sed -n '/^EXAMPLES$/,/^[A-Z]/p' <<<"$page" | grep -E '^ {7}(sudo )?rodadev-host ')
  [[ -n $examples ]] || fail "EXAMPLES shows no command line"
  while read -r line; do
    grep -qwF "$commands" <<<"$line" || fail "the example '$line' runs no command of the host"
  done <<<"$examples"
  for variable in TMPDIR LANGUAGE; do
    sed -n '/^ENVIRONMENT$/,/^[A-Z]/p' <<<"$page" | grep -qw "$variable" || fail "ENVIRONMENT does not name $variable"
  done
fi
[[ -f $prefix/share/bash-completion/completions/rodadev-host ]] || fail "the bash completion is not installed"

# The installed files, not the build's: the loader takes libvokcommon from lib/rodadev.
grep -qF "$prefix/bin/../lib/rodadev/libvokcommon.so" <<<"$(ldd "$host")" || fail "the host does not take libvokcommon from lib/rodadev: $(ldd "$host")"
grep -qF "$prefix/lib/rodadev/libvokcommon.so" <<<"$(ldd "$prefix/lib/rodadev/vudozeraze.so")" || fail "the component does not take libvokcommon beside itself"

cd "$scratch/elsewhere"
unset LD_LIBRARY_PATH LD_PRELOAD
version=$(env -i PATH=/usr/bin:/bin "${sanitizers[@]}" "$host" version) || fail "version failed"
[[ $version == "$("$build/rodadev-host" version)" ]] || fail "version '$version' differs from the build's"
catalog=$(env -i PATH=/usr/bin:/bin "${sanitizers[@]}" "$host" catalog --brief) || fail "catalog --brief failed"
[[ -n $catalog && $catalog == "$("$build/rodadev-host" catalog --brief)" ]] || fail "catalog --brief differs from the build's"
env -i PATH=/usr/bin:/bin "${sanitizers[@]}" "$host" identify >identify.txt || fail "identify failed: $(cat identify.txt)"
[[ -s identify.txt ]] || fail "identify printed nothing"

# Message catalogs installed in share/rodadev/locale are read with no --catalogs.
if command -v msgfmt >/dev/null && localedef -i de_DE -f UTF-8 "$scratch/de_DE.UTF-8" 2>/dev/null; then
  mkdir -p "$prefix/share/rodadev/locale/de/LC_MESSAGES"
  printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Mixer volume test"\nmsgstr "Mischerlautstaerketest"\n' >"$scratch/rodadev.po"
  msgfmt -o "$prefix/share/rodadev/locale/de/LC_MESSAGES/rodadev.mo" "$scratch/rodadev.po"
  german=$(env -i PATH=/usr/bin:/bin "${sanitizers[@]}" LOCPATH="$scratch" LC_ALL=de_DE.UTF-8 "$host" catalog --brief)
  grep -q 'mixerVolumeTest  *Mischerlautstaerketest' <<<"$german" || fail "the installed catalogs were not read: $german"
  rm -r "$prefix/share/rodadev/locale"
fi

# --lib still overrides: a library that is not there is a usage error naming it.
set +e
env -i PATH=/usr/bin:/bin "${sanitizers[@]}" "$host" --lib "$scratch/none.so" version 2>err.txt
status=$?
set -e
# A run without any of the caller's variables, but with the sanitizers' options the sanitizer
# stages give every test (their runtime refuses to start under umockdev's preload without them).
sanitizers=()
for variable in ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  [[ -n ${!variable:-} ]] && sanitizers+=("$variable=${!variable}")
done
[[ $status == 64 ]] && grep -q "$scratch/none.so" err.txt || fail "--lib did not override (status $status: $(cat err.txt))"

# Without the bench: the host links nothing of it, and --simulate says the bench is missing.
ldd "$host" | grep -i 'umockdev\|glib\|gobject\|pcap\|rodadev_alsapcmbridge' && fail "the host links the bench's libraries"
set +e
env -i PATH=/usr/bin:/bin "${sanitizers[@]}" "$host" --simulate identify 2>err.txt
status=$?
set -e
[[ $status == 64 ]] && grep -q 'simulated bench, which is not installed' err.txt || fail "--simulate without the bench: status $status: $(cat err.txt)"

# With the bench installed beside the component, a loopback test runs on either simulated card;
# the installed sound files are used from a directory of the host's own, left behind by nobody.
cmake --install "$build" --prefix "$prefix" --component bench >/dev/null
tmp=$scratch/tmp
mkdir -p "$tmp"
# What a killed host left there goes at the next start; a live host's directory stays.
sleep 0 & dead=$!
wait $dead
mkdir -p "$tmp/rodadev-host-$dead-left" "$tmp/rodadev-host-$$-live"
ln -s "$prefix/share/rodadev/media/tone.wav" "$tmp/rodadev-host-$dead-left/tone.wav"
for backend in oss alsa; do
  env -i PATH=/usr/bin:/bin "${sanitizers[@]}" TMPDIR="$tmp" "$host" --simulate --backend $backend run Audio0 internalLoopbackToLineTest >run.txt 2>&1 \
    || fail "the simulated loopback run on $backend failed: $(cat run.txt)"
  grep -q '^result: passed' run.txt || fail "the simulated loopback run on $backend did not pass: $(cat run.txt)"
done
[[ -f $prefix/share/rodadev/media/tone.wav ]] || fail "a leftover's link took the sound file with it"
[[ $(ls -A "$tmp") == "rodadev-host-$$-live" ]] || fail "the host left its working directory behind, or a live one went: $(ls -A "$tmp")"
[[ -z $(ls -A "$prefix/share/rodadev/media" | grep -v '\.\(WAV\|wav\|mid\)$') ]] || fail "the host wrote into the installed sound files"
[[ -z $(ls -A "$scratch/elsewhere" | grep -v '^identify.txt$\|^err.txt$\|^run.txt$') ]] || fail "the host left files in the directory it ran from"
echo "installed host ok"
