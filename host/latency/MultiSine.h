#pragma once
#include <vector>

// The probe the loop's latency is read from: a sum of sines, each a whole number of cycles in
// one period of `Period()` frames, so a window of exactly one period holds every sine in one
// bin of its DFT, with no leakage and no window function. The two lowest sines are neighbouring
// bins (their phase difference gives the delay within one period without ambiguity); the rest
// rise geometrically to a quarter of the rate, each close enough to the one before that the
// delay read so far unwraps its phase. Their starting phases (Schroeder's) keep the peak low,
// so every sine can be loud without the sum clipping.
class MultiSine {
public:
    // The probe for `rate` frames per second; the period is the largest power of two up to half
    // a second (16384 frames at 48000 Hz), the longest delay it reads.
    explicit MultiSine(int rate);

    int Rate() const { return rate; }
    int Period() const { return period; }
    // The DFT bins of the sines (cycles per period), lowest first.
    const std::vector<int>& Bins() const { return bins; }
    // The sum at `frame`, any real number (a delay of a fraction of a frame is the probe at a
    // fractional frame); its peak is `peak`.
    double At(double frame) const;
    // The starting phase of sine `index`, in radians, for the cosine.
    double Phase(std::size_t index) const { return phases[index]; }
    // The amplitude each sine has.
    double Amplitude() const { return amplitude; }

    // The probe's peak, a little below -6 dBFS: loud above a live input's hiss, far from clipping.
    static constexpr double peak = 0.45;
    // As many sines as jack_iodelay reads the delay from.
    static constexpr int sines = 13;

private:
    double Unscaled(double frame) const;

    int rate;
    int period;
    std::vector<int> bins;
    std::vector<double> phases;
    double amplitude = 1;
};
