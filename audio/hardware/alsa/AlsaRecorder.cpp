/*
 * Captures a fixed length of sound in 16-bit at the rate the card grants, then turns it into 8-bit
 * unsigned samples at the recording's rate. Capture sizes one buffer for the whole length, fills
 * it a period at a time while watching for a cancel, and only then hands it to ToRecording, so
 * resampling never holds up a read.
 */
#include "audio/hardware/alsa/AlsaRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "audio/hardware/alsa/AlsaPcm.h"
#include "audio/hardware/alsa/Resampler.h"
#include "common/Debug.h"
#include "common/PcmWave.h"
#include "test/RunCancelMark.h"

namespace {

constexpr int silence = eightBitSilence;
constexpr float sixteenBitFullScale = 32768.0f;

// 16-bit samples at the device's rate to 8-bit unsigned samples at 22050 Hz, `frames` frames
// exactly (a converter may give a frame more or less).
std::vector<unsigned char> ToRecording(const std::vector<std::int16_t>& captured, int channels, unsigned int rate,
                                       std::size_t frames) {
    std::vector<float> values(captured.size());
    std::transform(captured.begin(), captured.end(), values.begin(),
                   [](std::int16_t sample) { return sample / sixteenBitFullScale; });
    std::vector<float> converted = Resample(values, channels, static_cast<int>(rate), AlsaRecorder::sampleRate);
    // Prefilled, so a converter that gives too few samples leaves a silent tail; surplus ones are
    // cut by the loop's bound.
    std::vector<unsigned char> bytes(frames * static_cast<std::size_t>(channels), silence);
    // 0.0 lands on silence and -1.0 lies 128 steps below it; the clamp keeps overshoot from
    // wrapping round in the byte.
    for (std::size_t i = 0; i < bytes.size() && i < converted.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::clamp(std::lround(converted[i] * 128.0f) + silence, 0L, 255L));
    return bytes;
}

}  // namespace

AlsaRecorder::AlsaRecorder(const AlsaDevice& device) : device(device) {}

std::vector<unsigned char> AlsaRecorder::Capture(int milliseconds, int channels) const {
    AlsaPcm pcm(device, SND_PCM_STREAM_CAPTURE);
    const unsigned int rate = pcm.Configure(SND_PCM_FORMAT_S16_LE, channels, sampleRate);
    dbgprintf("[alsa] recording %d ms from %s: U8, %d channel(s), %d Hz, card rate %u Hz\n", milliseconds,
              pcm.Name().c_str(), channels, sampleRate, rate);
    std::vector<std::int16_t> captured(FramesFor(milliseconds, rate) * static_cast<std::size_t>(channels));
    // Counted in samples but always whole frames; the minimum of 1 keeps the loop advancing if the
    // period is reported as 0.
    const std::size_t piece = std::max<std::size_t>(pcm.PeriodFrames(), 1) * static_cast<std::size_t>(channels);
    // A read that waits for the device ends as soon as the run is cancelled, and the next turn
    // raises the cancel.
    const AlsaPcm::StopCheck canceled = [] { return RunCancelMark::Raised(); };
    // With a piece of 2048 and 5000 samples the reads take 2048, 2048 and 904; a read returning
    // false leaves `done` unmoved.
    for (std::size_t done = 0; done < captured.size();) {
        StopWhenCanceled();
        std::size_t samples = std::min(piece, captured.size() - done);
        if (pcm.Read(captured.data() + done, samples / static_cast<std::size_t>(channels),
                     channels * static_cast<int>(sizeof(std::int16_t)), canceled))
            done += samples;
    }
    dbgprintf("[alsa] %s: the recording's first frames came %d ms after its start\n", pcm.Name().c_str(),
              pcm.FirstFramesMilliseconds());
    return ToRecording(captured, channels, rate, FramesFor(milliseconds));
}
