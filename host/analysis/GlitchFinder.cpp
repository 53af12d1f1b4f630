#include "host/analysis/GlitchFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr double blockSeconds = 0.0015;
constexpr double edgeSeconds = 0.010;
constexpr double dropoutRatio = 0.1;      // -20 dB of the median block's level
constexpr double anomalyRatio = 8.0;      // +18 dB over the residual's median block
constexpr double quietestAnomaly = 1e-3;  // -60 dBFS: below it nothing audible went wrong
constexpr std::size_t longestClickBlocks = 3;
// Around a click the tone goes on; beyond these it has jumped: a discontinuity.
constexpr double phaseJumpRadians = 0.15;
constexpr double levelJumpDecibels = 1.0;
constexpr double comparedSeconds = 0.010;  // of tone fitted on each side of a short anomaly
// The notch's width: wide, so that its ringing after a click dies within a block or two.
constexpr double notchQuality = 0.7;

// The recording's edges, and the notch's settling there, which lasts some ten of its time
// constants (Q / (pi f)): 10 ms, longer for a low tone.
double EdgeSeconds(double frequency) { return std::max(edgeSeconds, 10 * notchQuality / (M_PI * frequency)); }

struct Run {
    std::size_t first;
    std::size_t count;
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

std::vector<double> BlockLevels(const std::vector<double>& signal, std::size_t block, double offset) {
    std::vector<double> levels;
    for (std::size_t start = 0; start + block <= signal.size(); start += block) {
        double sum = 0;
        for (std::size_t i = start; i < start + block; ++i) sum += (signal[i] - offset) * (signal[i] - offset);
        levels.push_back(std::sqrt(sum / static_cast<double>(block)));
    }
    return levels;
}

// Runs of flagged blocks; a single unflagged block between two flagged ones joins them.
std::vector<Run> Runs(const std::vector<bool>& flagged) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < flagged.size(); ++i) {
        if (!flagged[i]) continue;
        if (!runs.empty() && runs.back().first + runs.back().count + 1 >= i) {
            runs.back().count = i - runs.back().first + 1;
        } else {
            runs.push_back({i, 1});
        }
    }
    return runs;
}

// A second-order notch at the tone (RBJ's biquad), run forward and back so that its ringing
// lies on both sides of what excites it and the tone's phase is untouched.
std::vector<double> Notched(const std::vector<double>& samples, int rate, double frequency) {
    const double omega = 2 * M_PI * frequency / rate;
    const double alpha = std::sin(omega) / (2 * notchQuality);
    const double a0 = 1 + alpha;
    const double b0 = 1 / a0, b1 = -2 * std::cos(omega) / a0, b2 = 1 / a0;
    const double a1 = -2 * std::cos(omega) / a0, a2 = (1 - alpha) / a0;
    auto pass = [&](std::vector<double>& signal) {
        double x1 = signal.empty() ? 0 : signal.front(), x2 = x1, y1 = 0, y2 = 0;
        // Started as if the first sample had always been there, the filter rings less.
        y1 = y2 = x1 * (b0 + b1 + b2) / (1 + a1 + a2);
        for (double& value : signal) {
            double x0 = value;
            double y0 = b0 * x0 + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x0, y2 = y1, y1 = y0;
            value = y0;
        }
    };
    std::vector<double> signal(samples);
    pass(signal);
    std::reverse(signal.begin(), signal.end());
    pass(signal);
    std::reverse(signal.begin(), signal.end());
    return signal;
}

double WrappedDifference(double a, double b) {
    double difference = std::remainder(a - b, 2 * M_PI);
    return std::fabs(difference);
}

// Whether the tone before the anomaly and after it are one sine: the same phase at the same
// frequency, and the same level.
bool ToneJumped(const std::vector<double>& samples, int rate, double frequency, std::size_t start, std::size_t end) {
    const std::size_t span = static_cast<std::size_t>(comparedSeconds * rate);
    if (start < span || end + span > samples.size()) return false;
    SineFit before = SineFit::AtFrequency(samples, rate, frequency, start - span, span);
    SineFit after = SineFit::AtFrequency(samples, rate, frequency, end, span);
    if (before.amplitude <= 0 || after.amplitude <= 0) return true;
    double levelJump = std::fabs(20 * std::log10(after.amplitude / before.amplitude));
    return levelJump > levelJumpDecibels || WrappedDifference(before.phase, after.phase) > phaseJumpRadians;
}

class Finder {
public:
    Finder(const std::vector<double>& samples, int rate, const SineFit& tone)
        : samples(samples),
          rate(rate),
          tone(tone),
          block(std::max<std::size_t>(8, static_cast<std::size_t>(std::lround(blockSeconds * rate)))),
          edgeBlocks(
              static_cast<std::size_t>(std::ceil(EdgeSeconds(tone.frequency) * rate / static_cast<double>(block)))) {}

    std::vector<Glitch> Find() {
        std::vector<double> levels = BlockLevels(samples, block, tone.offset);
        if (levels.size() <= 2 * edgeBlocks) return {};
        std::vector<bool> dropped = Dropped(levels);
        std::vector<Glitch> glitches;
        for (const Run& run : Runs(dropped)) glitches.push_back(At(Glitch::Kind::Dropout, run));
        for (const Run& run : Runs(Anomalous(dropped))) glitches.push_back(At(Classify(run), run));
        std::sort(glitches.begin(), glitches.end(),
                  [](const Glitch& a, const Glitch& b) { return a.seconds < b.seconds; });
        return glitches;
    }

private:
    bool Searched(std::size_t index, std::size_t count) const {
        return index >= edgeBlocks && index + edgeBlocks < count;
    }

    std::vector<bool> Dropped(const std::vector<double>& levels) const {
        const double median = Median(levels);
        std::vector<bool> dropped(levels.size(), false);
        for (std::size_t i = 0; i < levels.size(); ++i)
            dropped[i] = Searched(i, levels.size()) && levels[i] < dropoutRatio * median;
        return dropped;
    }

    // Blocks where the notch's residual stands out, away from dropouts, whose edges it shows too.
    std::vector<bool> Anomalous(const std::vector<bool>& dropped) const {
        std::vector<double> residual = BlockLevels(Notched(samples, rate, tone.frequency), block, 0);
        std::size_t count = std::min(residual.size(), dropped.size());
        const double threshold = std::max(anomalyRatio * Median(residual), quietestAnomaly);
        std::vector<bool> anomalous(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            bool nearDropout = false;
            for (std::size_t j = i >= 2 ? i - 2 : 0; j <= std::min(count - 1, i + 2); ++j) nearDropout |= dropped[j];
            anomalous[i] = Searched(i, count) && !nearDropout && residual[i] > threshold;
        }
        return anomalous;
    }

    Glitch::Kind Classify(const Run& run) const {
        if (run.count > longestClickBlocks) return Glitch::Kind::Burst;
        std::size_t start = run.first * block, end = (run.first + run.count) * block;
        return ToneJumped(samples, rate, tone.frequency, start, end) ? Glitch::Kind::Discontinuity
                                                                     : Glitch::Kind::Click;
    }

    Glitch At(Glitch::Kind kind, const Run& run) const {
        Glitch glitch;
        glitch.kind = kind;
        glitch.seconds = static_cast<double>(run.first * block) / rate;
        glitch.duration = static_cast<double>(run.count * block) / rate;
        return glitch;
    }

    const std::vector<double>& samples;
    int rate;
    const SineFit& tone;
    std::size_t block;
    std::size_t edgeBlocks;
};

}  // namespace

std::vector<Glitch> FindGlitches(const std::vector<double>& samples, int rate, const SineFit& tone) {
    if (rate <= 0 || tone.frequency <= 0 || tone.frequency >= rate / 2.0) return {};
    return Finder(samples, rate, tone).Find();
}
