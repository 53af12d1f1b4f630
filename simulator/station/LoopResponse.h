#pragma once
#include <vector>

#include "simulator/station/StationInputs.h"

// What a real loop does to the level of a tone on its way into a recording at 22050 Hz: the
// card runs its converters at 48000 Hz, and whoever serves the 22050 Hz recording converts it
// down, with a low-pass just under 11025 Hz. Measured on a real loop (README.md beside this
// file, "The loop's roll-off near 11 kHz"); a recording at any other rate is left flat.
namespace loopresponse {

struct Point {
    double hertz;
    double decibels;
};

// The rate whose recordings the measured response belongs to.
constexpr int recordingRate = 22050;

// The measured points in rising frequency: flat (0 dB) below the first.
const std::vector<Point>& Measured();
// The linear gain at `hertz`: 1 below the first point, interpolated in dB between points and
// falling on past the last one at the slope between the last two (nothing there reaches an
// 8-bit recording).
double GainAt(double hertz);
// `signal` as a recording at `rate` hears it: through the response without a phase shift
// (the whole signal transformed at once), the same length; unchanged for another rate.
ReferenceSignal Through(const ReferenceSignal& signal, int rate);

}  // namespace loopresponse
