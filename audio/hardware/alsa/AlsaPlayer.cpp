#include "audio/hardware/alsa/AlsaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/hardware/alsa/AlsaPcm.h"
#include "audio/hardware/alsa/Resampler.h"
#include "common/Debug.h"
#include "common/VokError.h"

namespace {

std::vector<std::int16_t> ToSixteenBit(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(), [](float value) {
        return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    });
    return out;
}

}  // namespace

AlsaPlayer::AlsaPlayer(int cardIndex) : cardIndex(cardIndex) {}

AlsaPlayer::~AlsaPlayer() { Stop(); }

void AlsaPlayer::Play(const std::string& file, bool wait) {
    std::lock_guard<std::mutex> lock(mutex);
    if (playing.joinable()) {
        stopping = true;
        playing.join();
    }
    stopping = false;
    std::optional<PcmWave> wave = PcmWave::Read(file);
    if (!wave) {
        dbgprintf("[alsa] cannot play %s: not a readable 8- or 16-bit PCM WAV file\n", file.c_str());
        return;
    }
    std::atomic<bool> started{false};
    if (wait) return Run(*wave, started);
    playing = std::thread([this, sound = std::move(*wave), &started] { Run(sound, started); });
    // The thread sets `started` before it can outlive this frame's flag.
    while (!started) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AlsaPlayer::Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing.joinable()) return;
    stopping = true;
    playing.join();
}

void AlsaPlayer::Run(const PcmWave& wave, std::atomic<bool>& started) {
    std::atomic<bool>* signal = &started;
    auto release = [&signal] {
        if (signal) signal->store(true);
        signal = nullptr;
    };
    try {
        AlsaPcm pcm(cardIndex, SND_PCM_STREAM_PLAYBACK);
        const unsigned int rate = pcm.Configure(SND_PCM_FORMAT_S16_LE, wave.channels, static_cast<unsigned int>(wave.rate));
        dbgprintf("[alsa] playing on %s: %d channel(s), %d Hz, card rate %u Hz\n", pcm.Name().c_str(), wave.channels,
                  wave.rate, rate);
        std::vector<std::int16_t> frames =
            ToSixteenBit(Resample(wave.samples, wave.channels, wave.rate, static_cast<int>(rate)));
        const std::size_t period = std::max<snd_pcm_uframes_t>(pcm.PeriodFrames(), 1);
        const std::size_t total = frames.size() / static_cast<std::size_t>(wave.channels);
        for (std::size_t at = 0; at < total && !stopping; at += period) {
            std::size_t count = std::min(period, total - at);
            if (!pcm.Write(frames.data() + at * wave.channels, count, wave.channels * 2)) break;
            release();
        }
        release();
        if (stopping)
            snd_pcm_drop(pcm.Get());
        else
            snd_pcm_drain(pcm.Get());
    } catch (const VokError& error) {
        dbgprintf("[alsa] playback failed: %s %s %s\n", error.what(), error.GetText2().c_str(),
                  error.GetText3().c_str());
        release();
    }
}
