#include "host/latency/MultiSine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
// The lowest sine: above the hum of mains and the roll-off of a line input's coupling.
constexpr double lowestHz = 200;
// The highest: a quarter of the rate, below every converter's and resampler's roll-off.
constexpr double highestFraction = 0.25;

int PeriodFor(int rate) {
    int period = 1024;
    while (period * 2 <= rate / 3 + rate / 6) period *= 2;
    return period;
}

}  // namespace

MultiSine::MultiSine(int rate) : rate(rate), period(PeriodFor(rate)) {
    const int lowest = std::max(1, static_cast<int>(std::lround(lowestHz * period / rate)));
    const int highest = std::max(lowest + sines, static_cast<int>(highestFraction * period));
    bins = {lowest, lowest + 1};
    const double ratio = std::pow(static_cast<double>(highest) / (lowest + 1), 1.0 / (sines - 2));
    for (int index = 2; index < sines; ++index) {
        int bin = static_cast<int>(std::lround((lowest + 1) * std::pow(ratio, index - 1)));
        bins.push_back(std::max(bin, bins.back() + 1));
    }
    for (int index = 0; index < sines; ++index) phases.push_back(pi * index * index / sines);
    double loudest = 0;
    for (int frame = 0; frame < period; ++frame) loudest = std::max(loudest, std::fabs(Unscaled(frame)));
    amplitude = peak / loudest;
}

double MultiSine::Unscaled(double frame) const {
    double sum = 0;
    for (std::size_t index = 0; index < bins.size(); ++index)
        sum += std::cos(2 * pi * bins[index] * frame / period + phases[index]);
    return sum;
}

double MultiSine::At(double frame) const { return amplitude * Unscaled(frame); }
