#include "audio/hardware/alsa/Resampler.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>
#include <string>

#include "audio/hardware/alsa/AlsaLibrary.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    if (fromRate == toRate) return samples;
    if (samples.empty() || channels < 1 || fromRate < 1 || toRate < 1) return {};
    std::string missing;
    if (!AlsaLibrary::SamplerateAvailable(&missing))
        throw VokError("Sound conversion not available", "libsamplerate", missing);
    const long frames = static_cast<long>(samples.size() / static_cast<std::size_t>(channels));
    const double ratio = static_cast<double>(toRate) / fromRate;
    std::vector<float> out(static_cast<std::size_t>(std::ceil(frames * ratio) + 16) *
                           static_cast<std::size_t>(channels));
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

StreamResampler::StreamResampler(int channels, int fromRate, int toRate)
    : channels(std::max(channels, 1)), fromRate(fromRate), toRate(toRate) {
    if (fromRate == toRate) return;
    std::string missing;
    if (!AlsaLibrary::SamplerateAvailable(&missing))
        throw VokError("Sound conversion not available", "libsamplerate", missing);
    int error = 0;
    state = src_new(SRC_SINC_BEST_QUALITY, this->channels, &error);
    if (!state || fromRate < 1 || toRate < 1)
        throw VokError("Sound conversion failed", strprintf("libsamplerate, %d Hz to %d Hz", fromRate, toRate),
                       state ? "no rate" : src_strerror(error));
}

StreamResampler::~StreamResampler() {
    if (state) src_delete(state);
}

std::vector<float> StreamResampler::Convert(const std::vector<float>& samples, bool last) {
    if (!state) return samples;
    const auto width = static_cast<std::size_t>(channels);
    const double ratio = static_cast<double>(toRate) / fromRate;
    long left = static_cast<long>(samples.size() / width);
    std::vector<float> out;
    std::vector<float> piece((static_cast<std::size_t>(std::ceil(left * ratio)) + 256) * width);
    SRC_DATA data{};
    data.data_in = samples.data();
    data.src_ratio = ratio;
    data.end_of_input = last ? 1 : 0;
    for (;;) {
        data.input_frames = left;
        data.data_out = piece.data();
        data.output_frames = static_cast<long>(piece.size() / width);
        const int error = src_process(state, &data);
        if (error != 0)
            throw VokError("Sound conversion failed", strprintf("libsamplerate, %d Hz to %d Hz", fromRate, toRate),
                           src_strerror(error));
        out.insert(out.end(), piece.begin(), piece.begin() + data.output_frames_gen * channels);
        data.data_in += data.input_frames_used * channels;
        left -= data.input_frames_used;
        // Without more input the converter gives nothing more; at the end it gives out what it
        // holds over as many calls as it needs.
        const bool moved = data.input_frames_used > 0 || data.output_frames_gen > 0;
        if (!moved || (left == 0 && !last)) break;
    }
    return out;
}
