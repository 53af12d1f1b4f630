#include "host/latency/LoopDelay.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace loopdelay {

namespace {

constexpr double pi = 3.14159265358979323846;
// The sines must stand this far above the noise between them: at 20 dB a sine's phase is
// within a tenth of a radian, and hiss or hum alone never reaches it.
constexpr double heardSignalToNoiseDb = 20;
// And come back no more than this far below what was played: a loop that loses more is
// broken, whatever its noise.
constexpr double heardGainDb = -60;
// A pure delay puts every phase on one line; noise of 20 dB below moves them by a tenth of a
// radian, a signal that is no delay (a resampler drifting, a different sound) by far more.
constexpr double heardPhaseResidual = 0.5;
// Off the sines' bins by this many: where the noise is measured, between the sines.
constexpr int noiseBinOffset = 2;

double Decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-15)); }

// The DFT of one period of the channel at `bin`.
std::complex<double> BinOf(const float* returned, std::size_t channels, int period, int bin) {
    std::complex<double> sum = 0;
    const std::complex<double> step = std::polar(1.0, -2 * pi * bin / period);
    std::complex<double> turn = 1;
    for (int frame = 0; frame < period; ++frame) {
        sum += static_cast<double>(returned[static_cast<std::size_t>(frame) * channels]) * turn;
        // Renormalised now and then, so the rotation's rounding does not build up.
        turn = frame % 1024 == 1023 ? std::polar(1.0, -2 * pi * bin * (frame + 1.0) / period) : turn * step;
    }
    return sum;
}

// The weighted least-squares line phase = offset - slope * bin.
void FitLine(const std::vector<int>& bins, const std::vector<double>& phases, const std::vector<double>& weights,
             std::size_t count, double& offset, double& slope) {
    double w = 0, x = 0, y = 0, xx = 0, xy = 0;
    for (std::size_t index = 0; index < count; ++index) {
        w += weights[index];
        x += weights[index] * bins[index];
        y += weights[index] * phases[index];
        xx += weights[index] * bins[index] * bins[index];
        xy += weights[index] * bins[index] * phases[index];
    }
    const double determinant = w * xx - x * x;
    if (w <= 0 || determinant <= 0) return;
    slope = -(w * xy - x * y) / determinant;
    offset = (y + slope * x) / w;
}

bool IsSineBin(const MultiSine& probe, int bin) {
    return std::find(probe.Bins().begin(), probe.Bins().end(), bin) != probe.Bins().end();
}

double RootMeanSquare(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values) sum += value * value;
    return values.empty() ? 0 : std::sqrt(sum / values.size());
}

}  // namespace

double WrapPhase(double angle) {
    double wrapped = std::remainder(angle, 2 * pi);
    return wrapped <= -pi ? wrapped + 2 * pi : wrapped;
}

double UnwrapNear(double phase, double expected) { return expected + WrapPhase(phase - expected); }

double DelayFromPhases(const std::vector<int>& bins, const std::vector<double>& phases,
                       const std::vector<double>& weights, int period, double* offset) {
    if (bins.size() < 2 || phases.size() < bins.size() || weights.size() < bins.size()) return 0;
    const double turn = 2 * pi / period;
    // The neighbours' difference is one bin's slope: the delay, modulo the period.
    double delay = WrapPhase(phases[0] - phases[1]) / turn;
    if (delay < -period / 16.0) delay += period;
    if (delay >= period * 15.0 / 16) delay -= period;
    double slope = turn * delay;
    std::vector<double> unwrapped = {phases[0], UnwrapNear(phases[1], phases[0] - slope)};
    double line = unwrapped[0] + slope * bins[0];
    FitLine(bins, unwrapped, weights, 2, line, slope);
    for (std::size_t index = 2; index < bins.size(); ++index) {
        unwrapped.push_back(UnwrapNear(phases[index], line - slope * bins[index]));
        FitLine(bins, unwrapped, weights, unwrapped.size(), line, slope);
    }
    if (offset) *offset = WrapPhase(line);
    return slope / turn;
}

Reading Read(const MultiSine& probe, const float* returned, std::size_t channels, double playedFrame) {
    const int period = probe.Period();
    const double played = probe.Amplitude() * period / 2;
    std::vector<double> phases, weights, sineLevels, noiseLevels;
    for (std::size_t index = 0; index < probe.Bins().size(); ++index) {
        const int bin = probe.Bins()[index];
        const std::complex<double> value = BinOf(returned, channels, period, bin);
        const double sent = 2 * pi * bin * std::fmod(playedFrame, period) / period + probe.Phase(index);
        phases.push_back(WrapPhase(std::arg(value) - sent));
        weights.push_back(std::norm(value));
        sineLevels.push_back(std::abs(value));
        if (!IsSineBin(probe, bin + noiseBinOffset))
            noiseLevels.push_back(std::abs(BinOf(returned, channels, period, bin + noiseBinOffset)));
    }
    Reading reading;
    const double signal = RootMeanSquare(sineLevels);
    reading.gainDb = Decibels(signal / played);
    reading.signalToNoiseDb = Decibels(signal / std::max(RootMeanSquare(noiseLevels), played * 1e-12));
    if (signal <= 0) return reading;
    double offset = 0;
    reading.frames = DelayFromPhases(probe.Bins(), phases, weights, period, &offset);
    reading.inverted = std::fabs(offset) > pi / 2;
    std::vector<double> residuals;
    for (std::size_t index = 0; index < phases.size(); ++index)
        residuals.push_back(
            WrapPhase(phases[index] - (offset - 2 * pi * probe.Bins()[index] * reading.frames / period)));
    reading.phaseResidual = RootMeanSquare(residuals);
    reading.heard = reading.signalToNoiseDb >= heardSignalToNoiseDb && reading.gainDb >= heardGainDb &&
                    reading.phaseResidual <= heardPhaseResidual;
    return reading;
}

Spread SpreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    spread.median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    spread.minimum = values.front();
    spread.maximum = values.back();
    spread.range = spread.maximum - spread.minimum;
    return spread;
}

}  // namespace loopdelay
