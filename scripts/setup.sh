#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the simulated bench need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libpugixml-dev libpci-dev pci.ids pciutils
  libgtest-dev libgmock-dev libbenchmark-dev
  umockdev libumockdev-dev
  gettext locales sox espeak-ng
  clang-14 clang-format-14 libclang-rt-14-dev libfuzzer-14-dev valgrind
  libasound2-dev libsoxr-dev libsamplerate0-dev libfftw3-dev chromium libxml2-utils
  # The sound-server station (scripts/sound-server-station.sh); pipewire-pulse replaces pulseaudio.
  pipewire pipewire-pulse wireplumber pipewire-alsa pulseaudio-utils dbus alsa-utils
  swh-plugins ladspa-sdk
  # Its PulseAudio stack: alsa-plugins' pulse and jack PCMs, and the libraries PulseAudio 16.1
  # needs that pipewire-pulse does not (the server itself is unpacked, not installed, by
  # scripts/pulseaudio-root.sh: it conflicts with pipewire-pulse). Its JACK stack: jackd2 with
  # its tools (jack_wait, jack_connect, jack_thru).
  libasound2-plugins libgstreamer-plugins-base1.0-0 liborc-0.4-0 libsoxr0 libspeexdsp1 libwrap0
  jackd2
  # The Debian packages (scripts/package.sh): Depends from dpkg-shlibdeps, the manual page from
  # the host's --help, their checks, the shell completion's helpers.
  dpkg-dev help2man lintian man-db bash-completion
  # Third-party readers of the result files: the JSON against its schema, the JUnit file.
  python3-jsonschema python3-junitparser
  # The load beside the timing-dependent tests (scripts/stress-timing.sh).
  stress-ng
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
