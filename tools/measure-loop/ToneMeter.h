#pragma once
#include <cstddef>
#include <vector>

// The signal work of the loop measurement, apart from any device: tones, the component's
// converter and a single-frequency level.
namespace tonemeter {

// A stereo sine (the same on both sides), interleaved, with 5 ms raised-cosine ramps.
std::vector<float> StereoTone(double frequency, double amplitude, double seconds, int rate);
// libsamplerate's SRC_SINC_BEST_QUALITY, the converter the component's ALSA path had when the
// simulated station's roll-off was measured with this tool; empty when it refuses the ratio.
std::vector<float> Convert(const std::vector<float>& samples, int channels, int fromRate, int toRate);
// The amplitude of the sine at `frequency` in `frames` frames of channel `channel` from frame
// `first`, through a Hann window (so neither the ramps nor a neighbouring bin leak in).
double Amplitude(const std::vector<float>& samples, int channels, int channel, std::size_t first, std::size_t frames,
                 double frequency, int rate);
// The first frame from `from` on whose sample on any channel reaches `threshold` (full
// scale); the frame count when none does.
std::size_t FirstFrameAbove(const std::vector<float>& samples, int channels, std::size_t from, double threshold);

}  // namespace tonemeter
