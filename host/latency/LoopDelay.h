#pragma once
#include <cstddef>
#include <vector>

#include "host/latency/MultiSine.h"

// The analysis of the latency probe: what came back from a loop, against what was played, read
// as a delay by the phase of each sine. Pure functions over samples; no device.
namespace loopdelay {

// One reading, from one period of what came back.
struct Reading {
    // False: the sines did not come back out of the noise (a silent or broken loop); the rest
    // is then meaningless.
    bool heard = false;
    // Frames from the probe leaving to its coming back, fractions included.
    double frames = 0;
    // The loop turns the signal upside down (its sines came back half a cycle off).
    bool inverted = false;
    // The loop's gain for the probe, in dB (0: it came back as loud as it was played).
    double gainDb = 0;
    // The sines' level above the noise between them, in dB.
    double signalToNoiseDb = 0;
    // The RMS of the sines' phases around the line of a pure delay, in radians.
    double phaseResidual = 0;
};

// The readings' middle and how far they stray.
struct Spread {
    double median = 0;
    double minimum = 0;
    double maximum = 0;
    // maximum - minimum
    double range = 0;
};

// `angle` brought into (-pi, pi].
double WrapPhase(double angle);

// `phase` plus the whole turns that bring it nearest `expected`.
double UnwrapNear(double phase, double expected);

// The delay in frames of the line phase(bin) = offset - 2 pi bin delay / period through the
// sines' phases (`bins` and `phases` of equal length, at least two, lowest bin first), each
// weighted by `weights`; the first two bins are neighbours, and their difference gives the
// delay within one period (from a sixteenth of it below 0, where a loop read through the
// devices' own counts may land, to fifteen sixteenths above) before the others unwrap onto it.
// `offset` receives the line's phase at bin 0, wrapped. Returns 0 for fewer than two bins.
double DelayFromPhases(const std::vector<int>& bins, const std::vector<double>& phases,
                       const std::vector<double>& weights, int period, double* offset = nullptr);

// Reads the delay from one period of `returned` (a channel of `channels` interleaved from
// sample 0, at least `probe.Period()` frames), whose first frame is heard at the same moment
// as the probe's frame `playedFrame` leaves (the two streams' positions, fractional). A loop
// that returns nothing, or noise only, is not heard.
Reading Read(const MultiSine& probe, const float* returned, std::size_t channels, double playedFrame);

// The median, minimum, maximum and range of `values`; all 0 when it is empty.
Spread SpreadOf(std::vector<double> values);

}  // namespace loopdelay
