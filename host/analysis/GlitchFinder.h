#pragma once
#include <vector>

#include "host/analysis/SineFit.h"
#include "host/analysis/ToneAnalysis.h"

// The glitches of a recorded tone (`tone`, fitted to the whole of `samples`), in time order:
// - a dropout: blocks of 1.5 ms whose level falls 20 dB below the recording's median block;
// - within the tone, blocks where what a notch at the tone leaves rises 18 dB over its median
//   (and above -60 dBFS): up to 4.5 ms of them are a click when the tone goes on as before
//   around them, and a discontinuity when its phase or level has jumped (a splice, a lost or
//   repeated stretch); longer, a burst.
// The first and last 10 ms (more below 220 Hz), where a recording starts and stops, are not
// searched.
std::vector<Glitch> FindGlitches(const std::vector<double>& samples, int rate, const SineFit& tone);
