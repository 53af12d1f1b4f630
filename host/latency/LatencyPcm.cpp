/*
 * Opens one direction of an ALSA PCM, settles its format, rate and buffer, and moves interleaved
 * float frames through it, by way of 16-bit samples where the device refuses float. The format and
 * channel count settled during configuration size the later transfers. A failed set-up step
 * throws, while a negative result from a wait or a transfer goes to Recover, which either gets the
 * stream going again or throws.
 */
#include "host/latency/LatencyPcm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// Periods of about 20 ms in a buffer of about 80 ms: room for a busy machine to be late, and
// the loop's own latency, not the program's buffering, is what is measured.
constexpr double periodSeconds = 0.02;
constexpr int periodsPerBuffer = 4;

}  // namespace

LatencyPcm::LatencyPcm(const std::string& device, snd_pcm_stream_t stream, unsigned int rate, bool exactRate,
                       unsigned int channels)
    : alsa(AlsaCalls::Get()), device(device), capture(stream == SND_PCM_STREAM_CAPTURE) {
    const char* direction = stream == SND_PCM_STREAM_PLAYBACK ? "for playing" : "for recording";
    Check(alsa.open(&pcm, device.c_str(), stream, 0), std::string("open ") + direction);
    try {
        Configure(rate, exactRate, channels);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so a refused
        // configuration has to close the handle here.
        alsa.close(pcm);
        throw;
    }
}

LatencyPcm::~LatencyPcm() {
    // Drop stops the stream at once and discards what is queued, so destruction does not wait for
    // a buffer to play out.
    alsa.drop(pcm);
    alsa.close(pcm);
}

void LatencyPcm::Configure(unsigned int wantedRate, bool exactRate, unsigned int wantedChannels) {
    snd_pcm_hw_params_t* raw = nullptr;
    Check(alsa.hwParamsMalloc(&raw), "set up");
    // Frees the parameters on every way out, including a Check that throws.
    std::unique_ptr<snd_pcm_hw_params_t, decltype(alsa.hwParamsFree)> params(raw, alsa.hwParamsFree);
    Check(alsa.hwParamsAny(pcm, raw), "set up");
    Check(alsa.setAccess(pcm, raw, SND_PCM_ACCESS_RW_INTERLEAVED), "set up interleaved access");
    // The device's own rate: alsa-lib must not resample, or its converter's delay is measured.
    alsa.setRateResample(pcm, raw, 0);
    floats = alsa.setFormat(pcm, raw, SND_PCM_FORMAT_FLOAT) >= 0;
    if (!floats) Check(alsa.setFormat(pcm, raw, SND_PCM_FORMAT_S16), "set up 16-bit samples");
    // Goes in as the wish and comes back as the count the device takes, so later sizes use the
    // member.
    channels = wantedChannels;
    Check(alsa.setChannelsNear(pcm, raw, &channels), "set up the channels");
    rate = wantedRate;
    int direction = 0;
    if (exactRate)
        Check(alsa.setRate(pcm, raw, rate, 0), "set up " + std::to_string(rate) + " Hz, as it plays");
    else
        Check(alsa.setRateNear(pcm, raw, &rate, &direction), "set up the rate");
    // Taken from the granted rate: 48000 Hz gives 960 frames, and four such periods ask for a
    // buffer of 3840. The device may move both, so the final size is read back after hwParams.
    snd_pcm_uframes_t period = static_cast<snd_pcm_uframes_t>(std::lround(rate * periodSeconds));
    Check(alsa.setPeriodSizeNear(pcm, raw, &period, &direction), "set up the period");
    bufferFrames = period * periodsPerBuffer;
    Check(alsa.setBufferSizeNear(pcm, raw, &bufferFrames), "set up the buffer");
    Check(alsa.hwParams(pcm, raw), "set up");
    Check(alsa.getBufferSize(raw, &bufferFrames), "set up the buffer");
}

void LatencyPcm::Check(int result, const std::string& step) const {
    if (result < 0) throw std::runtime_error("ALSA device " + device + ": cannot " + step + ": " + alsa.Error(result));
}

void LatencyPcm::Recover(long result) {
    // An error alsa-lib cannot recover from comes back negative and throws here, before it is
    // counted; the 1 keeps alsa-lib from printing.
    Check(alsa.recover(pcm, static_cast<int>(result), 1), "recover from an overrun or underrun");
    ++recoveries;
    // A playback starts again with its next write; a capture, only when asked to, and the
    // measurement asks for frames only once the device has some.
    if (capture) Start();
}

void LatencyPcm::Start() { Check(alsa.start(pcm), "start"); }

bool LatencyPcm::Wait(int milliseconds) {
    int result = alsa.wait(pcm, milliseconds);
    if (result < 0) Recover(result);
    // An error that was recovered from also gives true; only a timeout, result 0, gives false.
    return result != 0;
}

snd_pcm_uframes_t LatencyPcm::Available() {
    snd_pcm_sframes_t available = alsa.availUpdate(pcm);
    if (available >= 0) return static_cast<snd_pcm_uframes_t>(available);
    Recover(available);
    return 0;
}

std::size_t LatencyPcm::Read(std::size_t frames, std::vector<float>& samples) {
    // The PCM is opened in blocking mode, so asking for more than is available would make readi
    // wait.
    frames = std::min<std::size_t>(frames, Available());
    if (frames == 0) return 0;
    const std::size_t start = samples.size();
    samples.resize(start + frames * channels);
    snd_pcm_sframes_t read = 0;
    if (floats) {
        read = alsa.readi(pcm, samples.data() + start, frames);
    } else {
        shorts.resize(frames * channels);
        read = alsa.readi(pcm, shorts.data(), frames);
        for (snd_pcm_sframes_t i = 0; i < read * static_cast<snd_pcm_sframes_t>(channels); ++i)
            samples[start + static_cast<std::size_t>(i)] = shorts[static_cast<std::size_t>(i)] / 32768.0f;
    }
    if (read < 0) Recover(read);
    const std::size_t got = read < 0 ? 0 : static_cast<std::size_t>(read);
    // Cuts off the room that was not filled; after an error the caller's vector is back at its old
    // length.
    samples.resize(start + got * channels);
    return got;
}

std::size_t LatencyPcm::Write(const float* samples, std::size_t frames) {
    snd_pcm_sframes_t written = 0;
    if (floats) {
        written = alsa.writei(pcm, samples, frames);
    } else {
        shorts.resize(frames * channels);
        // The upper clamp keeps full scale within a short: 1.0 becomes 32767 and -1.0 becomes
        // -32768.
        for (std::size_t i = 0; i < frames * channels; ++i)
            shorts[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 32767 / 32768.0f) * 32768));
        written = alsa.writei(pcm, shorts.data(), frames);
    }
    if (written >= 0) return static_cast<std::size_t>(written);
    // None of these frames were queued, so the caller has to offer them again.
    Recover(written);
    return 0;
}

bool LatencyPcm::Delay(long& frames) {
    snd_pcm_sframes_t delay = 0;
    if (alsa.delay(pcm, &delay) < 0) return false;
    frames = static_cast<long>(delay);
    return true;
}
