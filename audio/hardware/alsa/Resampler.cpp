/*
 * Converts a whole sound in one call to libsamplerate, after making sure the library can be used.
 * Sizes are counted in frames for the library and in samples for the vectors, hence the factors of
 * `channels`.
 */
#include "audio/hardware/alsa/Resampler.h"

#include <cmath>
#include <samplerate.h>
#include <string>

#include "audio/hardware/alsa/AlsaLibrary.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    // Comes first so that equal rates need no library.
    if (fromRate == toRate) return samples;
    if (samples.empty() || channels < 1 || fromRate < 1 || toRate < 1) return {};
    std::string missing;
    if (!AlsaLibrary::SamplerateAvailable(&missing))
        throw VokError("Sound conversion not available", "libsamplerate", missing);
    const long frames = static_cast<long>(samples.size() / static_cast<std::size_t>(channels));
    const double ratio = static_cast<double>(toRate) / fromRate;
    // Doubling the rate of 100 frames reserves 216 frames, with room for rounding; the resize
    // below cuts this to the frames really produced.
    std::vector<float> out(static_cast<std::size_t>(std::ceil(frames * ratio) + 16) * static_cast<std::size_t>(channels));
    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = frames;
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / static_cast<std::size_t>(channels));
    data.src_ratio = ratio;
    int error = src_simple(&data, SRC_SINC_BEST_QUALITY, channels);
    if (error != 0)
        throw VokError("Sound conversion failed", strprintf("libsamplerate, %d Hz to %d Hz", fromRate, toRate),
                       src_strerror(error));
    out.resize(static_cast<std::size_t>(data.output_frames_gen) * static_cast<std::size_t>(channels));
    return out;
}
