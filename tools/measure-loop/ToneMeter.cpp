/*
 * Makes, resamples and measures tones held as interleaved floats, keeping no state between calls.
 * A tone from StereoTone can go through Convert to change its rate; in a recording,
 * FirstFrameAbove finds where sound begins, and Amplitude measures one frequency from a frame the
 * caller picks. Positions are counted in frames, so a vector index is the frame times the channel
 * count plus the channel.
 */
#include "tools/measure-loop/ToneMeter.h"

#include <samplerate.h>

#include <cmath>
#include <complex>

namespace tonemeter {

namespace {
constexpr double twoPi = 6.283185307179586;
constexpr double rampSeconds = 0.005;
}  // namespace

std::vector<float> StereoTone(double frequency, double amplitude, double seconds, int rate) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    const auto ramp = static_cast<std::size_t>(std::lround(rampSeconds * rate));
    std::vector<float> samples(2 * frames);
    for (std::size_t n = 0; n < frames; ++n) {
        double gain = 1.0;
        // The distance to the nearer end lets one formula serve both fades. At 48000 Hz the ramp
        // is 240 frames: the first and last frame get gain 0, frame 120 gets 0.5. A tone shorter
        // than two ramps never reaches full gain.
        const std::size_t edge = std::min(n, frames - 1 - n);
        if (edge < ramp) gain = 0.5 - 0.5 * std::cos(twoPi * 0.5 * static_cast<double>(edge) / ramp);
        const auto value = static_cast<float>(gain * amplitude * std::sin(twoPi * frequency * n / rate));
        samples[2 * n] = samples[2 * n + 1] = value;
    }
    return samples;
}

std::vector<float> Convert(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    if (fromRate == toRate) return samples;
    const long frames = static_cast<long>(samples.size() / static_cast<std::size_t>(channels));
    const double ratio = static_cast<double>(toRate) / fromRate;
    // Room for the rounded-up length plus 16 spare frames; the resize at the end trims this to
    // what the converter really produced.
    std::vector<float> out(static_cast<std::size_t>((std::ceil(frames * ratio) + 16) * channels));
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / static_cast<std::size_t>(channels));
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_BEST_QUALITY, channels) != 0) return {};
    out.resize(static_cast<std::size_t>(data.output_frames_gen * channels));
    return out;
}

double Amplitude(const std::vector<float>& samples, int channels, int channel, std::size_t first, std::size_t frames,
                 double frequency, int rate) {
    std::complex<double> sum = 0;
    double weights = 0;
    for (std::size_t n = 0; n < frames; ++n) {
        const std::size_t at = (first + n) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel);
        // Samples that run out early shorten the sum and the weights alike, so the level stays
        // scaled to the frames read; a start past the end gives 0.0.
        if (at >= samples.size()) break;
        const double window = 0.5 - 0.5 * std::cos(twoPi * static_cast<double>(n) / static_cast<double>(frames));
        // Multiplying by a rotating complex value gathers the part at this frequency, and taking
        // the magnitude afterwards makes the result independent of the tone's phase.
        sum += window * samples[at] * std::polar(1.0, -twoPi * frequency * static_cast<double>(n) / rate);
        weights += window;
    }
    // A real sine puts half its amplitude at the positive frequency, hence the 2: a tone of 0.5
    // averages about 0.25 under the window and comes back as 0.5.
    return weights > 0 ? 2 * std::abs(sum) / weights : 0.0;
}

std::size_t FirstFrameAbove(const std::vector<float>& samples, int channels, std::size_t from, double threshold) {
    // A start at or past this count skips the loop and also returns the count, so callers compare
    // the result with it.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    for (std::size_t frame = from; frame < frames; ++frame)
        for (int c = 0; c < channels; ++c)
            if (std::fabs(samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]) >=
                threshold)
                return frame;
    return frames;
}

}  // namespace tonemeter
