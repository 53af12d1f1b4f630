/*
 * Wraps one alsa-lib handle from opening to closing, with Write and Read looping until the full
 * count has been transferred. alsa-lib counts in frames and the vectors in samples, hence the
 * factor channels wherever a position in a vector is computed.
 */
#include "tools/measure-loop/LoopPcm.h"

#include <stdexcept>

namespace {

// Small enough that a capture follows the signal within a few periods of the server.
constexpr unsigned int latencyMicroseconds = 40000;

void Check(int result, const std::string& what) {
    if (result < 0) throw std::runtime_error(what + ": " + snd_strerror(result));
}

}  // namespace

LoopPcm::LoopPcm(const std::string& device, snd_pcm_stream_t stream, int rate, int channels) : channels(channels) {
    Check(snd_pcm_open(&pcm, device.c_str(), stream, 0), "open " + device);
    int result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                    static_cast<unsigned int>(channels), static_cast<unsigned int>(rate), 0,
                                    latencyMicroseconds);
    // The destructor does not run when a constructor throws, so the handle must be closed here
    // before Check raises the error.
    if (result < 0) snd_pcm_close(pcm);
    Check(result, "set up " + device);
}

LoopPcm::~LoopPcm() { snd_pcm_close(pcm); }

void LoopPcm::Write(const std::vector<float>& samples) {
    // Integer division drops samples at the end that do not fill a whole frame.
    const snd_pcm_uframes_t frames = samples.size() / static_cast<std::size_t>(channels);
    snd_pcm_uframes_t done = 0;
    while (done < frames) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples.data() + done * channels, frames - done);
        // A successful recovery returns 0, so done stays put and the loop offers the same frames
        // again; an error it cannot recover from stays negative and is thrown by Check.
        if (written < 0) written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
        Check(static_cast<int>(written < 0 ? written : 0), "write");
        done += static_cast<snd_pcm_uframes_t>(written);
    }
}

void LoopPcm::Read(std::size_t frames, std::vector<float>& samples) {
    // Marks where the new samples begin, so earlier content is kept. If a read throws, the vector
    // keeps its enlarged size, with zeros where nothing arrived.
    const std::size_t start = samples.size();
    samples.resize(start + frames * static_cast<std::size_t>(channels));
    std::size_t done = 0;
    while (done < frames) {
        snd_pcm_sframes_t read = snd_pcm_readi(pcm, samples.data() + start + done * channels, frames - done);
        if (read < 0) read = snd_pcm_recover(pcm, static_cast<int>(read), 1);
        Check(static_cast<int>(read < 0 ? read : 0), "read");
        done += static_cast<std::size_t>(read);
    }
}

long LoopPcm::Delay() {
    snd_pcm_sframes_t delay = 0;
    return snd_pcm_delay(pcm, &delay) < 0 ? 0 : static_cast<long>(delay);
}

// The PCM is opened in blocking mode, so for playback this returns once the queued frames have
// been played, and the stream is then stopped.
void LoopPcm::Drain() { snd_pcm_drain(pcm); }
