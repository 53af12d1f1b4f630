#include "audio/hardware/alsa/AlsaRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/hardware/alsa/AlsaPcm.h"
#include "audio/hardware/alsa/Resampler.h"
#include "common/Debug.h"
#include "common/VokError.h"
#include "test/RunCancelMark.h"

namespace {

constexpr int silence = 128;

std::size_t FramesFor(int milliseconds, unsigned int rate) {
    if (milliseconds <= 0) return 0;
    return static_cast<std::size_t>(static_cast<std::int64_t>(milliseconds) * rate / 1000);
}

// 8-bit samples at the card's rate to 8-bit samples at 22050 Hz, `frames` frames exactly.
std::vector<unsigned char> ToRecordingRate(const std::vector<unsigned char>& captured, int channels,
                                           unsigned int rate, std::size_t frames) {
    std::vector<float> values(captured.size());
    std::transform(captured.begin(), captured.end(), values.begin(),
                   [](unsigned char byte) { return (byte - silence) / 128.0f; });
    std::vector<float> converted = Resample(values, channels, static_cast<int>(rate), AlsaRecorder::sampleRate);
    std::vector<unsigned char> bytes(frames * static_cast<std::size_t>(channels), silence);
    for (std::size_t i = 0; i < bytes.size() && i < converted.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::clamp(std::lround(converted[i] * 128.0f) + silence, 0L, 255L));
    return bytes;
}

}  // namespace

AlsaRecorder::AlsaRecorder(int cardIndex) : cardIndex(cardIndex) {}

std::vector<unsigned char> AlsaRecorder::Capture(int milliseconds, int channels) const {
    AlsaPcm pcm(cardIndex, SND_PCM_STREAM_CAPTURE);
    const unsigned int rate = pcm.Configure(SND_PCM_FORMAT_U8, channels, sampleRate);
    dbgprintf("[alsa] recording from %s: U8, %d channel(s), %d Hz, card rate %u Hz\n", pcm.Name().c_str(), channels,
              sampleRate, rate);
    std::vector<unsigned char> captured(FramesFor(milliseconds, rate) * static_cast<std::size_t>(channels));
    const std::size_t piece = std::max<std::size_t>(pcm.PeriodFrames(), 1) * static_cast<std::size_t>(channels);
    for (std::size_t done = 0; done < captured.size();) {
        if (RunCancelMark::Raised()) throw VokError("Cancel", "Soundcard::WaveRecord", "");
        std::size_t bytes = std::min(piece, captured.size() - done);
        pcm.Read(captured.data() + done, bytes / static_cast<std::size_t>(channels), channels);
        done += bytes;
    }
    if (rate == static_cast<unsigned int>(sampleRate)) return captured;
    return ToRecordingRate(captured, channels, rate, FramesFor(milliseconds, sampleRate));
}
