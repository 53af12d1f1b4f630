/*
 * Fits a sine with an offset to samples by least squares. AtFrequency sums the normal equations
 * over the samples, solves them and turns the weights of cosine and sine into amplitude and phase.
 * Refined starts from such a fit, solves for a frequency correction as a fourth unknown, and fits
 * again at the corrected frequency. A fit that cannot be made comes back as a default SineFit,
 * whose zero amplitude ends the refinement.
 */
#include "host/analysis/SineFit.h"

#include <array>
#include <cmath>

namespace {

// The loop in Refined has no test for convergence, so this is its number of rounds unless a break
// or a zero amplitude ends it sooner.
constexpr int refinementSteps = 6;

// Solves the n x n system (n <= 4) by Gaussian elimination with partial pivoting; false when it
// is singular.
template <std::size_t n>
bool Solve(std::array<std::array<double, n + 1>, n>& system, std::array<double, n>& solution) {
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < n; ++row)
            if (std::fabs(system[row][column]) > std::fabs(system[pivot][column])) pivot = row;
        if (std::fabs(system[pivot][column]) < 1e-300) return false;
        std::swap(system[pivot], system[column]);
        // Clears the column above the pivot as well as below it, so the matrix ends up diagonal
        // and each unknown needs just one division, with no back substitution.
        for (std::size_t row = 0; row < n; ++row) {
            if (row == column) continue;
            double factor = system[row][column] / system[column][column];
            for (std::size_t k = column; k <= n; ++k) system[row][k] -= factor * system[column][k];
        }
    }
    for (std::size_t i = 0; i < n; ++i) solution[i] = system[i][n] / system[i][i];
    return true;
}

// Adds the row `basis` (with its observation `value`) to the normal equations.
template <std::size_t n>
void Accumulate(std::array<std::array<double, n + 1>, n>& system, const std::array<double, n>& basis, double value) {
    // Column n is the right-hand side; the n columns before it gather the products of the basis
    // functions with each other.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) system[i][j] += basis[i] * basis[j];
        system[i][n] += basis[i] * value;
    }
}

SineFit FromQuadrature(double cosine, double sine, double offset, double frequency, int rate) {
    SineFit fit;
    fit.frequency = frequency;
    fit.rate = rate;
    fit.offset = offset;
    fit.amplitude = std::hypot(cosine, sine);
    // amplitude * cos(x + phase) expands to amplitude * cos(phase) * cos(x) - amplitude *
    // sin(phase) * sin(x), hence the minus. A pure sine (cosine 0, sine 1) gets phase -pi/2.
    fit.phase = std::atan2(-sine, cosine);
    return fit;
}

}  // namespace

SineFit SineFit::AtFrequency(const std::vector<double>& samples, int rate, double frequency, std::size_t first,
                             std::size_t count) {
    // Also keeps `end - first` below from wrapping round, as both are unsigned.
    if (first >= samples.size()) return SineFit();
    std::size_t end = count == 0 ? samples.size() : std::min(samples.size(), first + count);
    if (end - first < 3 || rate <= 0) return SineFit();
    const double step = 2 * M_PI * frequency / rate;
    std::array<std::array<double, 4>, 3> system{};
    // The angle counts from sample 0 and not from `first`, so the phases of fits over different
    // stretches at one frequency can be compared directly.
    for (std::size_t i = first; i < end; ++i) {
        double angle = step * static_cast<double>(i);
        Accumulate<3>(system, {std::cos(angle), std::sin(angle), 1.0}, samples[i]);
    }
    std::array<double, 3> solution{};
    // At frequency 0, for example, the sine column is all zeros and the system is singular.
    if (!Solve<3>(system, solution)) return SineFit();
    return FromQuadrature(solution[0], solution[1], solution[2], frequency, rate);
}

SineFit SineFit::Refined(const std::vector<double>& samples, int rate, double frequency) {
    SineFit fit = AtFrequency(samples, rate, frequency);
    for (int step = 0; step < refinementSteps && fit.amplitude > 0; ++step) {
        const double omega = 2 * M_PI * fit.frequency / rate;
        // Undoes FromQuadrature: a and b are again the weights of cosine and sine.
        const double a = fit.amplitude * std::cos(fit.phase), b = -fit.amplitude * std::sin(fit.phase);
        std::array<std::array<double, 5>, 4> system{};
        for (std::size_t i = 0; i < samples.size(); ++i) {
            double t = static_cast<double>(i);
            double c = std::cos(omega * t), s = std::sin(omega * t);
            // The fourth basis function is the derivative of a * cos(omega t) + b * sin(omega t)
            // with respect to omega, so its weight is the correction to omega.
            Accumulate<4>(system, {c, s, 1.0, t * (b * c - a * s)}, samples[i]);
        }
        std::array<double, 4> solution{};
        if (!Solve<4>(system, solution)) break;
        // Converts radians per sample to Hz: at 48000 Hz, 0.0001 is about 0.76 Hz. The check that
        // follows measures from the starting frequency, so small steps cannot add up to a long
        // drift; from 1000 Hz the limit is 11 Hz. Its negated form also stops on NaN.
        double newFrequency = fit.frequency + solution[3] * rate / (2 * M_PI);
        // A step that leaves the neighbourhood of the start is no refinement but a jump to noise.
        if (!(std::fabs(newFrequency - frequency) < 0.01 * frequency + 1.0)) break;
        // Only the frequency is taken from the four-parameter solution; amplitude, phase and
        // offset are fitted afresh to match it.
        fit = AtFrequency(samples, rate, newFrequency);
    }
    return fit;
}

double SineFit::At(std::size_t index) const {
    return offset + amplitude * std::cos(2 * M_PI * frequency * static_cast<double>(index) / rate + phase);
}

void SineFit::SubtractFrom(std::vector<double>& samples) const {
    // A default fit has zero amplitude and offset and changes nothing, so callers need not check
    // for a failed fit first.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] -= At(i);
}
