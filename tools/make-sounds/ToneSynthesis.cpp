/*
 * Computes mono sounds sample by sample as vectors of doubles, keeping no state between calls. The
 * generators turn a duration into a frame count through FramesIn and work out each value from its
 * frame index. Of them only Chime fades its own ends; Sine and Sweep return hard edges, so
 * ApplyRamps has to run on a piece before Append joins it to others.
 */
#include "tools/make-sounds/ToneSynthesis.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::size_t FramesIn(double seconds, unsigned rate) { return static_cast<std::size_t>(std::lround(seconds * rate)); }

}  // namespace

Signal Sine(double frequency, double seconds, double amplitude, unsigned rate) {
    Signal signal(FramesIn(seconds, rate));
    for (std::size_t n = 0; n < signal.size(); ++n)
        signal[n] = amplitude * std::sin(kTwoPi * frequency * static_cast<double>(n) / rate);
    return signal;
}

Signal Sweep(double from, double to, double seconds, double amplitude, unsigned rate) {
    Signal signal(FramesIn(seconds, rate));
    // The ratio must be positive for a finite logarithm; equal frequencies give 0, which the phase
    // below treats apart because it would divide by it.
    const double logRatio = std::log(to / from);
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        // Integral of from * (to/from)^(t/seconds): the phase of an exponential sweep.
        const double phase = logRatio == 0.0 ? kTwoPi * from * t
                                             : kTwoPi * from * seconds / logRatio * std::expm1(logRatio * t / seconds);
        signal[n] = amplitude * std::sin(phase);
    }
    return signal;
}

Signal Chime(double frequency, double seconds, double amplitude, unsigned rate) {
    static const double kOvertones[][2] = {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.1}};
    const double weightSum = 1.4;
    Signal signal(FramesIn(seconds, rate));
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        double value = 0.0;
        for (const auto& overtone : kOvertones) value += overtone[1] * std::sin(kTwoPi * frequency * overtone[0] * t);
        // Dividing by 1.0 + 0.3 + 0.1 = 1.4 keeps the sum within amplitude. The decay ends near
        // exp(-2.5), about 0.08, not at zero, so the closing ramp is still needed.
        signal[n] = amplitude * value / weightSum * std::exp(-2.5 * t / seconds);
    }
    ApplyRamps(signal, rate / 100);
    return signal;
}

Signal Silence(double seconds, unsigned rate) { return Signal(FramesIn(seconds, rate), 0.0); }

void ApplyRamps(Signal& signal, unsigned rampFrames) {
    // At most half the length, so the two fades never overlap; an empty or one-frame signal gets
    // ramp 0 and stays unchanged.
    const std::size_t ramp = std::min<std::size_t>(rampFrames, signal.size() / 2);
    for (std::size_t n = 0; n < ramp; ++n) {
        // Gain starts at 0 on the outermost frame and stops short of 1: a ramp of 4 gives 0,
        // 0.146, 0.5, 0.854.
        const double gain = 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * static_cast<double>(n) / ramp);
        signal[n] *= gain;
        signal[signal.size() - 1 - n] *= gain;
    }
}

void Append(Signal& signal, const Signal& more) { signal.insert(signal.end(), more.begin(), more.end()); }
