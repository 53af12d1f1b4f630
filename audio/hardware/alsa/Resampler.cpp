#include "audio/hardware/alsa/Resampler.h"

#include <algorithm>
#include <cmath>
#include <soxr.h>
#include <string>

#include "audio/hardware/alsa/AlsaLibrary.h"
#include "common/StringUtils.h"
#include "common/VokError.h"

namespace {

// The 20-bit recipe keeps its passband flat to 91.3 % of the lower Nyquist frequency, which puts
// the frequency response test's 10 kHz (90.7 % at 22050 Hz) at the edge of its roll-off; at
// 95 % the tone sits well inside it and the stop band still begins at the Nyquist frequency, so
// nothing above it folds back. Measured against its other recipes: the 16-bit one aliases 20 dB
// more for the same time, the 28-bit one takes twice as long for nothing the 8-bit recording
// can show.
constexpr double passbandEnd = 0.95;

soxr_quality_spec_t Quality() {
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    quality.passband_end = passbandEnd;
    return quality;
}

void RequireConverter() {
    std::string missing;
    if (!AlsaLibrary::ConverterAvailable(&missing))
        throw VokError("Sound conversion not available", "libsoxr", missing);
}

}  // namespace

std::vector<float> Resample(const std::vector<float>& samples, int channels, int fromRate, int toRate) {
    if (fromRate == toRate) return samples;
    if (samples.empty() || channels < 1 || fromRate < 1 || toRate < 1) return {};
    StreamResampler converter(channels, fromRate, toRate);
    return converter.Convert(samples, true);
}

StreamResampler::StreamResampler(int channels, int fromRate, int toRate)
    : channels(std::max(channels, 1)), fromRate(fromRate), toRate(toRate) {
    if (fromRate == toRate) return;
    RequireConverter();
    if (fromRate < 1 || toRate < 1) Fail("no rate");
    const soxr_quality_spec_t quality = Quality();
    soxr_error_t error = nullptr;
    // No runtime settings: libsoxr's default is one thread, the caller's, whatever OpenMP is told.
    state = soxr_create(fromRate, toRate, static_cast<unsigned>(this->channels), &error, nullptr, &quality, nullptr);
    if (!state) Fail(error ? error : "cannot be set up");
}

StreamResampler::~StreamResampler() {
    if (state) soxr_delete(state);
}

void StreamResampler::Fail(const char* reason) const {
    throw VokError("Sound conversion failed", strprintf("libsoxr, %d Hz to %d Hz", fromRate, toRate), reason);
}

std::vector<float> StreamResampler::Convert(const std::vector<float>& samples, bool last) {
    if (!state) return samples;
    const auto width = static_cast<std::size_t>(channels);
    const double ratio = static_cast<double>(toRate) / fromRate;
    std::size_t left = samples.size() / width;
    const float* in = samples.data();
    std::vector<float> out;
    std::vector<float> piece((static_cast<std::size_t>(std::ceil(static_cast<double>(left) * ratio)) + 256) * width);
    const std::size_t room = piece.size() / width;
    // The input goes in whole, as much of it as the piece has room for at a time; at the end a
    // null input asks for what the converter still holds, over as many calls as it needs.
    for (;;) {
        const bool flushing = left == 0;
        if (flushing && !last) break;
        std::size_t used = 0, made = 0;
        const soxr_error_t error = soxr_process(state, flushing ? nullptr : in, left, &used, piece.data(), room, &made);
        if (error) Fail(error);
        if (!flushing && used == 0 && made == 0) Fail("took no input");
        out.insert(out.end(), piece.begin(), piece.begin() + static_cast<long>(made * width));
        in += used * width;
        left -= used;
        if (flushing && made == 0) break;
    }
    return out;
}
