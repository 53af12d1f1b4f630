// Analysis of recordings: the tone power of a stereo second and the noise energy of four mono
// seconds, beside the Goertzel recursion over the same bin and the trigonometric calls alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/tests/loopback/signal/Goertzel.h"
#include "audio/tests/loopback/signal/SignalPower.h"
#include "benchmarks/LiteralTonePower.h"

using namespace signalpower;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned int framesPerSecond = 22050;
constexpr unsigned int noiseSeconds = 4;

// A small generator of its own, so every run analyses the same bytes.
unsigned int NextNoise(unsigned int& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
}

// Noise of up to `steps` either side of zero.
int NoiseSteps(unsigned int& state, int steps) {
    return static_cast<int>(NextNoise(state) % static_cast<unsigned int>(2 * steps + 1)) - steps;
}

unsigned char SampleByte(double tone, double amplitude, int noise) {
    return static_cast<unsigned char>(silenceByte + static_cast<int>(std::lround(amplitude * tone)) + noise);
}

// One second of the reference tone, louder on the left, over a few steps of noise.
const Bytes& StereoSecond() {
    static const Bytes bytes = [] {
        Bytes stereo(2 * framesPerSecond);
        unsigned int state = 1;
        for (unsigned int n = 0; n < framesPerSecond; ++n) {
            const double tone = std::sin(2.0 * M_PI * referenceToneHz * n / framesPerSecond);
            stereo[2 * n] = SampleByte(tone, 64.0, NoiseSteps(state, 2));
            stereo[2 * n + 1] = SampleByte(tone, 48.0, NoiseSteps(state, 2));
        }
        return stereo;
    }();
    return bytes;
}

// Four seconds of a quiet microphone: a few steps of noise around the zero line.
const Bytes& MonoNoise() {
    static const Bytes bytes = [] {
        Bytes mono(noiseSeconds * framesPerSecond);
        unsigned int state = 7;
        for (unsigned char& byte : mono) byte = SampleByte(0.0, 0.0, NoiseSteps(state, 4));
        return mono;
    }();
    return bytes;
}

bool SameBits(long double a, long double b) {
    // The x87 format holds 10 significant bytes; the rest of the object is padding.
    return std::memcmp(&a, &b, 10) == 0;
}

// The production routine must give what the literal definition gives, to the last bit.
bool MatchesTheLiteralForm() {
    const Bytes& stereo = StereoSecond();
    const auto length = static_cast<unsigned int>(stereo.size());
    const int channels[][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 3}};
    for (unsigned int frequency : {0u, 500u, 940u, 1000u, 2000u, 2500u, 5000u, 10000u, 11025u})
        for (const auto& channel : channels) {
            const TonePower measured = MeasureTonePower(stereo.data(), length, channel[0], channel[1], frequency);
            if (!SameBits(measured.power, LiteralTonePower(stereo.data(), length, channel[0], channel[1], frequency)))
                return false;
        }
    return true;
}

void BM_ToneLevelStereoSecond(benchmark::State& state) {
    if (!MatchesTheLiteralForm()) state.SkipWithError("the tone power differs from its literal form");
    const Bytes& stereo = StereoSecond();
    const auto length = static_cast<unsigned int>(stereo.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ToneLevel(stereo.data(), length, 2, 0, referenceToneHz));
        benchmark::DoNotOptimize(ToneLevel(stereo.data(), length, 2, 1, referenceToneHz));
    }
}

void BM_ToneLevelLoggedStereoSecond(benchmark::State& state) {
    const Bytes& stereo = StereoSecond();
    const auto length = static_cast<unsigned int>(stereo.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ToneLevelLogged(stereo.data(), length, 2, 0, referenceToneHz, totalPowerWideLabels));
        benchmark::DoNotOptimize(ToneLevelLogged(stereo.data(), length, 2, 1, referenceToneHz, totalPowerWideLabels));
    }
}

void BM_LiteralToneStereoSecond(benchmark::State& state) {
    const Bytes& stereo = StereoSecond();
    const auto length = static_cast<unsigned int>(stereo.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(LiteralTonePower(stereo.data(), length, 2, 0, referenceToneHz));
        benchmark::DoNotOptimize(LiteralTonePower(stereo.data(), length, 2, 1, referenceToneHz));
    }
}

void BM_GoertzelStereoSecond(benchmark::State& state) {
    const Bytes& stereo = StereoSecond();
    const auto length = static_cast<unsigned int>(stereo.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(GoertzelTonePower(stereo.data(), length, 2, 0, referenceToneHz));
        benchmark::DoNotOptimize(GoertzelTonePower(stereo.data(), length, 2, 1, referenceToneHz));
    }
}

// What the per-sample form cannot do without: one cosl and one sinl per frame and channel.
void BM_TrigonometryStereoSecond(benchmark::State& state) {
    const long double step = PhaseStep(referenceToneHz);
    for (auto _ : state) {
        long double sum = 0.0L;
        for (int channel = 0; channel < 2; ++channel)
            for (unsigned int n = 0; n < framesPerSecond; ++n) {
                const long double phase = static_cast<long double>(n) * step;
                sum += cosl(phase) + sinl(phase);
            }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_NoiseLevelMonoFourSeconds(benchmark::State& state) {
    const Bytes& mono = MonoNoise();
    const auto length = static_cast<unsigned int>(mono.size());
    for (auto _ : state) benchmark::DoNotOptimize(NoiseLevel(mono.data(), length));
}

void BM_GoertzelMonoFourSeconds(benchmark::State& state) {
    const Bytes& mono = MonoNoise();
    const auto length = static_cast<unsigned int>(mono.size());
    for (auto _ : state) benchmark::DoNotOptimize(GoertzelTonePower(mono.data(), length, 1, 0, referenceToneHz));
}

}  // namespace

BENCHMARK(BM_ToneLevelStereoSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ToneLevelLoggedStereoSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LiteralToneStereoSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GoertzelStereoSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TrigonometryStereoSecond)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NoiseLevelMonoFourSeconds)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GoertzelMonoFourSeconds)->Unit(benchmark::kMicrosecond)->UseRealTime();
