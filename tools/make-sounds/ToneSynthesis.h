#pragma once
#include <vector>

// Mono signals as full-scale values (+-1.0), one value per frame at the given rate.
using Signal = std::vector<double>;

// A steady sine at exactly frequency Hz: each frame's phase is computed from its
// index, so the frequency does not drift over long tones.
Signal Sine(double frequency, double seconds, double amplitude, unsigned rate);

// A sweep whose pitch rises (or falls) by the same musical interval every second, from one frequency to the other.
Signal Sweep(double from, double to, double seconds, double amplitude, unsigned rate);

// A soft bell-like note: a fundamental with two quieter overtones, quick attack, gentle decay.
Signal Chime(double frequency, double seconds, double amplitude, unsigned rate);

Signal Silence(double seconds, unsigned rate);

// Raised-cosine fade-in and fade-out over rampFrames at each end, so playback
// starts and stops without a click; a shorter signal is faded over half its length.
void ApplyRamps(Signal& signal, unsigned rampFrames);

void Append(Signal& signal, const Signal& more);
