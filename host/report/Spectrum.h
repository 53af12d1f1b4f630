#pragma once
#include <vector>

// The magnitude spectrum of one channel of samples (-1 .. 1), from 0 Hz to half the sample
// rate, in dB relative to a full-scale sine, taken with a Hann window by FFTW's real transform.
class Spectrum {
public:
    // Levels never go below this, so that silence still draws (and compares) as a number.
    static constexpr double floorDb = -140.0;

    // An empty spectrum for fewer than two samples or a rate that is not positive.
    Spectrum(const std::vector<double>& samples, int sampleRate);

    // One level per bin; bin k lies at k * BinWidth() Hz.
    const std::vector<double>& Levels() const { return levels; }
    double BinWidth() const { return binWidth; }
    // The frequency of the strongest bin from `from` to `to` Hz (bin 0 excluded); 0 when empty.
    double PeakFrequency(double from, double to) const;
    // The level of the strongest bin within `tolerance` Hz of `frequency`; floorDb when none.
    double LevelNear(double frequency, double tolerance) const;

private:
    std::vector<double> levels;
    double binWidth = 0;
};
