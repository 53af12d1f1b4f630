#include "host/analysis/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fftw3.h>
#include <mutex>
#include <utility>

#include "host/analysis/GlitchFinder.h"
#include "host/analysis/SineFit.h"

namespace {

constexpr double lowestFrequency = 20;     // Hz: below it nothing is a tone, and the band starts
constexpr double highestBandEdge = 20000;  // Hz: the audio band's top, where the Nyquist allows
constexpr int highestHarmonic = 10;        // harmonics the noise floor leaves out
// A tone is found when it is at least this loud and this share of the channel's power: below
// either, what is left is noise or silence, and its "level" would be noise's.
constexpr double faintestTone = 1e-4;    // -80 dBFS
constexpr double leastToneShare = 0.01;  // -20 dB of the channel's power

// FFTW's planner is not thread-safe; the analyses of a run's recordings may overlap.
std::mutex& PlannerMutex() {
    static std::mutex mutex;
    return mutex;
}

// The bins 0 .. n/2 of the discrete Fourier transform of `input` (which the transform uses up).
std::vector<std::complex<double>> OneSidedSpectrum(std::vector<double> input) {
    const std::size_t n = input.size();
    std::vector<std::complex<double>> spectrum(n / 2 + 1);
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), input.data(), reinterpret_cast<fftw_complex*>(spectrum.data()),
                                    FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    std::lock_guard<std::mutex> lock(PlannerMutex());
    fftw_destroy_plan(plan);
    return spectrum;
}

// The mean square of `signal` within lowestFrequency .. the band's top, by Parseval over its
// one-sided spectrum.
double BandPower(const std::vector<double>& signal, int rate) {
    const std::size_t n = signal.size();
    if (n < 4) return 0;
    std::vector<std::complex<double>> spectrum = OneSidedSpectrum(signal);
    const double top = std::min(highestBandEdge, rate / 2.0);
    double sum = 0;
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        double frequency = static_cast<double>(k) * rate / static_cast<double>(n);
        if (frequency < lowestFrequency || frequency > top) continue;
        bool nyquistBin = n % 2 == 0 && k == n / 2;
        sum += std::norm(spectrum[k]) * (nyquistBin ? 1.0 : 2.0);
    }
    return sum / (static_cast<double>(n) * static_cast<double>(n));
}

// The strongest component above lowestFrequency, from a Hann-windowed spectrum, refined between
// bins by a parabola through the log magnitudes; 0 when there is none.
double StrongestFrequency(const std::vector<double>& samples, int rate) {
    const std::size_t n = samples.size();
    if (n < 16) return 0;
    std::vector<double> windowed(n);
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] =
            samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
    std::vector<std::complex<double>> spectrum = OneSidedSpectrum(std::move(windowed));
    const double binWidth = static_cast<double>(rate) / static_cast<double>(n);
    std::size_t first = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(lowestFrequency / binWidth)));
    std::size_t best = 0;
    for (std::size_t k = first; k + 1 < spectrum.size(); ++k)
        if (best == 0 || std::abs(spectrum[k]) > std::abs(spectrum[best])) best = k;
    if (best == 0 || std::abs(spectrum[best]) == 0) return 0;
    double left = std::log(std::abs(spectrum[best - 1]) + 1e-300);
    double middle = std::log(std::abs(spectrum[best]) + 1e-300);
    double right = std::log(std::abs(spectrum[best + 1]) + 1e-300);
    double curve = left - 2 * middle + right;
    double offset = curve < 0 ? 0.5 * (left - right) / curve : 0;
    return (static_cast<double>(best) + std::clamp(offset, -0.5, 0.5)) * binWidth;
}

double MeanSquare(const std::vector<double>& signal) {
    double sum = 0;
    for (double value : signal) sum += value * value;
    return signal.empty() ? 0 : sum / static_cast<double>(signal.size());
}

double Decibels(double ratio) { return 10 * std::log10(std::max(ratio, 1e-20)); }

// What is left of the residual once the tone's harmonics are fitted out of it.
std::vector<double> WithoutHarmonics(std::vector<double> residual, double frequency, int rate) {
    for (int harmonic = 2; harmonic <= highestHarmonic; ++harmonic) {
        double at = frequency * harmonic;
        if (at >= rate / 2.0) break;
        SineFit fit = SineFit::AtFrequency(residual, rate, at);
        fit.SubtractFrom(residual);
    }
    return residual;
}

}  // namespace

const char* GlitchKindName(Glitch::Kind kind) {
    switch (kind) {
        case Glitch::Kind::Dropout: return "dropout";
        case Glitch::Kind::Click: return "click";
        case Glitch::Kind::Burst: return "burst";
        case Glitch::Kind::Discontinuity: return "discontinuity";
    }
    return "glitch";
}

ChannelAnalysis AnalyseTone(const std::vector<double>& samples, int rate, std::optional<double> frequency) {
    ChannelAnalysis analysis;
    if (samples.size() < 16 || rate <= 0) return analysis;
    double guess = frequency.value_or(StrongestFrequency(samples, rate));
    if (guess <= 0 || guess >= rate / 2.0) return analysis;
    SineFit tone = SineFit::Refined(samples, rate, guess);
    analysis.frequency = tone.frequency;
    analysis.levelDbfs = 20 * std::log10(std::max(tone.amplitude, 1e-10));

    std::vector<double> ac(samples);
    for (double& value : ac) value -= tone.offset;
    const double tonePower = tone.amplitude * tone.amplitude / 2;
    if (tone.amplitude < faintestTone || tonePower < leastToneShare * MeanSquare(ac)) return analysis;
    analysis.toneFound = true;

    std::vector<double> residual(samples);
    tone.SubtractFrom(residual);
    const double total = BandPower(ac, rate);
    const double distortionAndNoise = BandPower(residual, rate);
    if (total > 0) {
        analysis.thdnDb = Decibels(distortionAndNoise / total);
        analysis.thdnPercent = 100 * std::sqrt(distortionAndNoise / total);
    }
    const double noise = BandPower(WithoutHarmonics(residual, tone.frequency, rate), rate);
    analysis.snrDb = Decibels(tonePower / std::max(noise, 1e-20));
    analysis.noiseFloorDbfs = Decibels(2 * noise);
    analysis.glitches = FindGlitches(samples, rate, tone);
    return analysis;
}
