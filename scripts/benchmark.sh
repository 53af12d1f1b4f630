#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/) and runs them on the test bench's simulated
# hardware under umockdev's preload, then prints a Markdown table of the medians over the
# repetitions: each figure beside its reference, measured in the same run, with the ratio and
# the target it is held to.
#
# Environment: BUILD_DIR (default build-bench/), REPETITIONS (default 9), MIN_TIME (seconds each
# repetition runs for at least, default 0.2), JOBS (build jobs, default 2). Further arguments go
# to rodadev_benchmarks (a --benchmark_filter leaves rows without figures: "n/a").
#
# --stations [STACKS] measures instead, on the sound-server stations (scripts/sound-server-station.sh),
# the host's processor time per second of the sound each loopback test records, beside aplay's
# and arecord's on the same loop: STACKS is a comma list (default pipewire,pulseaudio,jack),
# REPETITIONS defaults to 3 there, and the table holds the medians. It runs real servers in real
# time, a minute or two a stack and repetition, with no umockdev preload.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build-bench}
min_time=${MIN_TIME:-0.2}

[[ -f $build/build.ninja ]] ||
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >&2

machine() {
  local model
  model=$(lscpu | sed -n 's/^Model name: *//p' | head -n1)
  printf '%s, %s CPUs online (%s for this process), %s' "$model" "$(lscpu | sed -n 's/^CPU(s): *//p' | head -n1)" \
    "$(nproc)" "$(uname -sr)"
}

if [[ ${1:-} == --stations ]]; then
  stacks=pipewire,pulseaudio,jack
  [[ $# -ge 2 ]] && stacks=$2
  repetitions=${REPETITIONS:-3}
  cmake --build "$build" --target rodadev_station_cpu --parallel "${JOBS:-2}" >&2
  echo
  echo "Processor seconds (user + system, from wait4) per second of recorded sound, median of $repetitions"
  echo "runs (the run's processor time / the seconds it recorded):"
  echo
  status=0
  "$build/rodadev_station_cpu" --stacks "$stacks" --repetitions "$repetitions" || status=$?
  echo
  printf 'Machine: %s. Load average %s at the end.\n' "$(machine)" "$(cut -d' ' -f1-3 /proc/loadavg)"
  exit "$status"
fi

repetitions=${REPETITIONS:-9}
cmake --build "$build" --target rodadev_benchmarks --parallel "${JOBS:-2}" >&2

results=$build/benchmark-results.json
# The progress goes to standard error; the table is all that standard output carries. The
# repetitions of all benchmarks are run interleaved in random order, so that a burst of load from
# other users of the machine falls on a figure and its reference alike.
LD_PRELOAD=libumockdev-preload.so.0 "$build/rodadev_benchmarks" \
  --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true \
  --benchmark_min_time="$min_time" --benchmark_out="$results" --benchmark_out_format=json "$@" >&2

# Google Benchmark writes one "key": value pair a line; the medians are the entries named *_median.
table='
function text(line) { sub(/^[^:]*: *"/, "", line); sub(/",? *$/, "", line); return line }
function base(name) { sub(/\/(real|manual)_time.*$/, "", name); sub(/_median$/, "", name); return name }
function has(b) { return ((b, "real_time") in value) }
function us(b) { return value[b, "real_time"] }
function shown(t) {
  if (t >= 1000) return sprintf("%.2f ms", t / 1000)
  if (t >= 10) return sprintf("%.0f µs", t)
  return sprintf("%.2f µs", t)
}
function figure(b) { return has(b) ? shown(us(b)) : "n/a" }
function ratio(a, b) { return (has(a) && has(b) && us(b) > 0) ? sprintf("%.2f×", us(a) / us(b)) : "" }
function row(label, b, reflabel, ref, target, result) {
  printf "| %s | %s | %s | %s | %s | %s | %s |\n", label, figure(b), reflabel, ref == "" ? "" : figure(ref),
         ref == "" ? "" : ratio(b, ref), target, result
}
function verdict(known, ok, missed) { return !known ? "n/a" : ok ? "met" : "**missed** (" missed ")" }
function below(b, limit) { return verdict(has(b), us(b) < limit, shown(us(b))) }
function within(a, b, times) {
  return verdict(has(a) && has(b), us(a) <= times * us(b), sprintf("%.1f×", has(b) ? us(a) / us(b) : 0))
}
/"name":/ { name = text($0); median = name ~ /_median$/; next }
/"run_name":/ { run = base(text($0)); next }
/"error_message":/ { failed[run] = text($0); next }
median && /^ *"[a-z_]+": *-?[0-9.]+(e[-+][0-9]+)?,?$/ {
  key = $0; sub(/^ *"/, "", key); sub(/".*$/, "", key)
  number = $0; sub(/^[^:]*: */, "", number); sub(/,$/, "", number)
  value[base(name), key] = number + 0
}
END {
  print "| Figure | Median | Reference | Median | Ratio | Target | Result |"
  print "|---|---|---|---|---|---|---|"
  row("`ExecuteXMLCommand` round trip of `<getDiagVersion/>`", "BM_VersionRoundTrip", "", "", "", "")
  c = "BM_Catalog"; p = "BM_CatalogTextThroughPugixml"
  catalog = (!has(c) || !has(p)) ? "n/a" : (us(c) <= 3 * us(p) && us(c) < 2000) ? "met" : \
    sprintf("%s (%.1f× pugixml, %s)", (us(c) <= 3 * us(p) ? "ratio met" : "**ratio missed**"), us(c) / us(p), \
            us(c) < 2000 ? "under 2 ms: met" : "**2 ms missed**")
  row(sprintf("`<catalog/>` (%.0f bytes)", value[c, "reply_bytes"]), c, "pugixml parse + print of the same text", p,
      "≤ 3× and < 2 ms", catalog)
  i = "BM_IdentifyInFreshProcess"
  row("`<id/>`: one process run (load, `Initialize`, identify, exit)", i, "`lspci -n -F` dump, one process run",
      "BM_LspciNumbersOnDump", "≤ 1.5×", within(i, "BM_LspciNumbersOnDump", 1.5))
  row("the same", i, "`lspci -F` dump (with names), one process run", "BM_LspciNamesOnDump", "", "")
  row("starting a child that does nothing (`true`)", "BM_EmptyProcess", "", "", "", "")
  row("`<id/>` in a loaded component, dump read again", "BM_IdentifyRescanningTheBus", "", "", "", "")
  row("`<id/>` in a loaded component, bus kept from before", "BM_IdentifyScannedBus", "", "", "", "")
  row("of which the bench: the fake mixer answering `SOUND_MIXER_INFO`", "BM_FakeMixerInfoRequest", "", "", "", "")
  s = "BM_SaveAndLoadIdentified"
  row(sprintf("save + load of the identified component (%.0f bytes)", value[s, "file_bytes"]), s,
      "the same bytes written + read", "BM_SaveAndLoadFileBytes", "", "")
  row("dlopen + `Initialize` + `Uninitialize` + dlclose, fresh process", "BM_LoadInFreshProcess", "", "", "< 5 ms",
      below("BM_LoadInFreshProcess", 5000))
  row("the same, repeated in one process", "BM_LoadInitializeUninitializeInProcess", "", "", "< 5 ms",
      below("BM_LoadInitializeUninitializeInProcess", 5000))
  g = "BM_GoertzelStereoSecond"
  row("tone power of one stereo second (`ToneLevel`, both channels)", "BM_ToneLevelStereoSecond",
      "Goertzel, same bins", g, "< 5 ms", below("BM_ToneLevelStereoSecond", 5000))
  row("the same with `ToneLevelLogged`", "BM_ToneLevelLoggedStereoSecond", "Goertzel, same bins", g, "< 5 ms",
      below("BM_ToneLevelLoggedStereoSecond", 5000))
  row("the same in the literal per-sample form", "BM_LiteralToneStereoSecond", "Goertzel, same bins", g, "", "")
  row("`cosl` + `sinl` of every frame of both channels, nothing else", "BM_TrigonometryStereoSecond",
      "Goertzel, same bins", g, "", "")
  row("noise energy of four mono seconds (`NoiseLevel`)", "BM_NoiseLevelMonoFourSeconds",
      "Goertzel of the 1 kHz bin, same bytes", "BM_GoertzelMonoFourSeconds", "", "")
  kib = value[i, "resident_kib"]
  memory = !has(i) ? "n/a" : kib < 4096 ? "met" : sprintf("**missed** (%.2f MiB)", kib / 1024)
  printf "| resident memory added by loading + identifying | %s | of it before `<id/>` | %s | | < 4 MiB | %s |\n",
         has(i) ? sprintf("%.0f KiB", kib) : "n/a", has(i) ? sprintf("%.0f KiB", value[i, "loaded_kib"]) : "n/a",
         memory
  for (r in failed) printf "\nskipped: %s: %s\n", r, failed[r]
}'
echo
awk "$table" "$results"
echo
printf 'Machine: %s. Medians of %s repetitions of at least %s s each; load average %s at the end.\n' \
  "$(machine)" "$repetitions" "$min_time" "$(cut -d' ' -f1-3 /proc/loadavg)"
