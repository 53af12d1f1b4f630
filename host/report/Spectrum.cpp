/*
 * Turns samples into levels in dB by frequency and answers questions about them. The constructor
 * does all the calculating: it weights a copy of the samples, runs the transform, and scales each
 * bin by the sum of the weights. The query methods only read levels and binWidth, so their order
 * does not matter; on an empty spectrum they give 0 and floorDb.
 */
#include "host/report/Spectrum.h"

#include <cmath>
#include <complex>
#include <fftw3.h>
#include <memory>

namespace {

struct PlanDeleter {
    void operator()(fftw_plan_s* plan) const { fftw_destroy_plan(plan); }
};
struct BufferDeleter {
    void operator()(void* buffer) const { fftw_free(buffer); }
};

std::vector<double> HannWindowed(const std::vector<double>& samples, double& windowSum) {
    std::vector<double> windowed(samples.size());
    const double n = static_cast<double>(samples.size());
    windowSum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The weight rises from 0 at the first sample to 1 in the middle and falls to 0 at the
        // last; the constructor's size check keeps n - 1 above 0.
        double weight = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (n - 1));
        windowed[i] = samples[i] * weight;
        windowSum += weight;
    }
    return windowed;
}

}  // namespace

Spectrum::Spectrum(const std::vector<double>& samples, int sampleRate) {
    if (samples.size() < 2 || sampleRate <= 0) return;
    double windowSum = 0;
    std::vector<double> input = HannWindowed(samples, windowSum);
    // A real input needs only the bins up to half the sample rate: 8 samples give 5.
    const std::size_t bins = samples.size() / 2 + 1;
    std::unique_ptr<fftw_complex, BufferDeleter> output(fftw_alloc_complex(bins));
    // FFTW_ESTIMATE leaves the input alone while planning and needs no wisdom.
    std::unique_ptr<fftw_plan_s, PlanDeleter> plan(
        fftw_plan_dft_r2c_1d(static_cast<int>(samples.size()), input.data(), output.get(), FFTW_ESTIMATE));
    if (!plan || !output) return;
    fftw_execute(plan.get());
    binWidth = static_cast<double>(sampleRate) / static_cast<double>(samples.size());
    levels.reserve(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        double magnitude = std::hypot(output.get()[k][0], output.get()[k][1]);
        // A full-scale sine on a bin gives windowSum / 2: that is 0 dB.
        double level = magnitude > 0 ? 20.0 * std::log10(magnitude * 2.0 / windowSum) : floorDb;
        levels.push_back(std::max(level, floorDb));
    }
}

double Spectrum::PeakFrequency(double from, double to) const {
    // Starting below the floor lets a bin at the floor win too, so silence gives the first bin in
    // range; of equal levels the lower frequency stays.
    double best = floorDb - 1;
    std::size_t bestBin = 0;
    for (std::size_t k = 1; k < levels.size(); ++k) {
        double frequency = static_cast<double>(k) * binWidth;
        if (frequency < from || frequency > to || levels[k] <= best) continue;
        best = levels[k];
        bestBin = k;
    }
    return static_cast<double>(bestBin) * binWidth;
}

double Spectrum::LevelNear(double frequency, double tolerance) const {
    double best = floorDb;
    for (std::size_t k = 0; k < levels.size(); ++k)
        if (std::fabs(static_cast<double>(k) * binWidth - frequency) <= tolerance) best = std::max(best, levels[k]);
    return best;
}
