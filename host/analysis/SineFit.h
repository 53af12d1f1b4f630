#pragma once
#include <cstddef>
#include <vector>

// A sine, offset + amplitude * cos(2 pi frequency t + phase), fitted to samples by least
// squares (IEEE 1057's three- and four-parameter fits): what an ideal notch at the tone takes
// out of a recording, and what is left its residual.
struct SineFit {
    double frequency = 0;  // Hz
    double amplitude = 0;  // of full scale
    double phase = 0;      // radians, at the first sample of what was fitted
    double offset = 0;     // DC
    int rate = 1;

    // The fit at `frequency` exactly, over samples [first, first + count) of `samples` (all when
    // count is 0); phase is that at sample 0 of `samples`. All zero for fewer than 3 samples.
    static SineFit AtFrequency(const std::vector<double>& samples, int rate, double frequency, std::size_t first = 0,
                               std::size_t count = 0);
    // Starts at `frequency` and lets the frequency follow the samples too (a few Gauss-Newton
    // steps), as a tone resampled on its way is never quite at its nominal frequency.
    static SineFit Refined(const std::vector<double>& samples, int rate, double frequency);

    // The fitted sine's value at sample `index`.
    double At(std::size_t index) const;
    // Takes the fitted sine (and offset) out of `samples`, which leaves the residual.
    void SubtractFrom(std::vector<double>& samples) const;
};
