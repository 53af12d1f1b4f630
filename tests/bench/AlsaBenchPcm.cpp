/*
 * Plays the part of the sound cards' PCM devices in memory. Playback calls collect samples in
 * playing, and PlaybackEnded turns them into lastPlayed; CaptureStarted claims that sound as its
 * reference and hands it to the factory, whose capture then answers Capture calls until
 * CaptureEnded. One mutex guards this state and is held while the factory and the capture run, so
 * neither may call back into this object.
 */
#include "tests/bench/AlsaBenchPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "common/StringUtils.h"

namespace {

// A recording that starts while its tone is still being written waits this long at most for
// the player to finish handing it over (the bench's playback is not paced, so it is quick).
constexpr std::chrono::seconds playbackHandOver(2);

// 1.0 scales to 32768, one more than 16 bits hold, so it becomes 32767; -1.0 fits as -32768.
std::int16_t ToSample(float value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
}

// Line-out cabled to line-in: the played sound from its first frame, channel for channel.
class CableCapture : public BenchCapture {
public:
    CableCapture(std::shared_ptr<const BenchPlayedSound> played, int channels, bool eightBit)
        : played(std::move(played)), channels(channels), eightBit(eightBit) {}
    // Output depends only on position, so frames asked for again come out the same. In 8 bits the
    // value is centred on 128: 0.5 gives 192, while 1.0 would give 256 and is held at 255.
    void Fill(void* samples, std::size_t frames, std::uint64_t position) override {
        auto* bytes = static_cast<unsigned char*>(samples);
        auto* words = static_cast<std::int16_t*>(samples);
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                const std::size_t at = i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
                const float value = At(position + i, c);
                if (eightBit)
                    bytes[at] = static_cast<unsigned char>(std::clamp(std::lround(value * 128.0f) + 128, 0L, 255L));
                else
                    words[at] = ToSample(value);
            }
    }

private:
    // Silence past the end or without a sound. A channel the sound lacks takes its last one, so a
    // mono sound is heard on both sides of a stereo recording.
    float At(std::uint64_t frame, int channel) const {
        if (!played || frame >= played->Frames()) return 0.0f;
        int from = std::min(channel, played->channels - 1);
        return played->samples[frame * static_cast<std::size_t>(played->channels) + static_cast<std::size_t>(from)];
    }
    std::shared_ptr<const BenchPlayedSound> played;
    int channels;
    bool eightBit;
};

// The rate is ignored: frames are copied one for one, without resampling.
AlsaBenchPcm::CaptureFactory Cable() {
    return [](std::shared_ptr<const BenchPlayedSound> played, int channels, int,
              bool eightBit) -> std::unique_ptr<BenchCapture> {
        return std::make_unique<CableCapture>(std::move(played), channels, eightBit);
    };
}

}  // namespace

// Installed in the body, when the members are already initialized and calls can be served.
AlsaBenchPcm::AlsaBenchPcm() : factory(Cable()) { SetAlsaPcmEndpoint(this); }

AlsaBenchPcm::~AlsaBenchPcm() { SetAlsaPcmEndpoint(nullptr); }

void AlsaBenchPcm::SetRates(const std::vector<unsigned int>& newRates) {
    std::lock_guard<std::mutex> lock(mutex);
    rates = newRates;
}

void AlsaBenchPcm::SetBusy(const std::string& card, bool busy) {
    std::lock_guard<std::mutex> lock(mutex);
    if (busy)
        busyCards.insert(card);
    else
        busyCards.erase(card);
}

void AlsaBenchPcm::SetCaptureFactory(CaptureFactory newFactory) {
    std::lock_guard<std::mutex> lock(mutex);
    factory = newFactory ? std::move(newFactory) : Cable();
}

void AlsaBenchPcm::NewRun() {
    std::lock_guard<std::mutex> lock(mutex);
    // Only marks the sound as taken; LastPlayed still returns it.
    lastPlayedTaken = true;
}

std::vector<std::string> AlsaBenchPcm::Log() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

std::shared_ptr<const BenchPlayedSound> AlsaBenchPcm::LastPlayed() const {
    std::lock_guard<std::mutex> lock(mutex);
    // A copy, since Played goes on appending to the open sound after the lock is released.
    if (playing) return std::make_shared<BenchPlayedSound>(*playing);
    return lastPlayed;
}

std::size_t AlsaBenchPcm::FramesPlayingNow() const {
    std::lock_guard<std::mutex> lock(mutex);
    return playing ? playing->Frames() : 0;
}

int AlsaBenchPcm::Open(const std::string& card, bool isCapture) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string line = "open " + card + (isCapture ? " capture" : " playback");
    if (busyCards.count(card)) {
        log.push_back(line + ": busy");
        return -EBUSY;
    }
    log.push_back(line);
    return 0;
}

std::vector<unsigned int> AlsaBenchPcm::Rates(const std::string&) {
    std::lock_guard<std::mutex> lock(mutex);
    return rates;
}

void AlsaBenchPcm::PlaybackStarted(int channels, int rate) {
    std::lock_guard<std::mutex> lock(mutex);
    playing = std::make_shared<BenchPlayedSound>();
    playing->channels = channels;
    playing->rate = rate;
}

// Samples arriving outside an open playback are dropped. Dividing by 32768 reverses ToSample's
// scaling, so 16384 is kept as 0.5.
void AlsaBenchPcm::Played(const std::int16_t* samples, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing) return;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(playing->channels); ++i)
        playing->samples.push_back(samples[i] / 32768.0f);
}

void AlsaBenchPcm::PlaybackEnded() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing) return;
    log.push_back(strprintf("playback %d ch %d Hz %zu frames", playing->channels, playing->rate, playing->Frames()));
    lastPlayed = std::move(playing);
    // Offers the new sound to one recording, even if the sound before it was never taken.
    lastPlayedTaken = false;
    playing.reset();
    playbackEnded.notify_all();
}

// The wait gives up the caller's lock meanwhile, so the player can still get into Played and
// PlaybackEnded. If the playback is still open after two seconds, the recording gets a copy of
// what has arrived, and the whole sound can still be taken by a later recording once it ends.
std::shared_ptr<const BenchPlayedSound> AlsaBenchPcm::TakeReference(std::unique_lock<std::mutex>& lock) {
    playbackEnded.wait_for(lock, playbackHandOver, [this] { return !playing; });
    if (playing) return std::make_shared<BenchPlayedSound>(*playing);
    if (lastPlayedTaken) return nullptr;
    lastPlayedTaken = true;
    return lastPlayed;
}

void AlsaBenchPcm::CaptureStarted(int channels, int rate, bool eightBit) {
    std::unique_lock<std::mutex> lock(mutex);
    std::shared_ptr<const BenchPlayedSound> reference = TakeReference(lock);
    captureChannels = channels;
    captureRate = rate;
    captureEightBit = eightBit;
    capture = factory(std::move(reference), channels, rate, eightBit);
}

// Without a capture, as when the factory returned null, the reader gets silence: 128 in unsigned
// 8-bit, 0 in signed 16-bit.
void AlsaBenchPcm::Capture(void* samples, std::size_t frames, std::uint64_t position) {
    std::lock_guard<std::mutex> lock(mutex);
    const std::size_t count = frames * static_cast<std::size_t>(captureChannels);
    if (capture)
        capture->Fill(samples, frames, position);
    else if (captureEightBit)
        std::fill_n(static_cast<unsigned char*>(samples), count, 128);
    else
        std::fill_n(static_cast<std::int16_t*>(samples), count, 0);
}

void AlsaBenchPcm::CaptureEnded(std::uint64_t framesTaken) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(strprintf("capture %d ch %d Hz %s %llu frames", captureChannels, captureRate,
                             captureEightBit ? "U8" : "S16", static_cast<unsigned long long>(framesTaken)));
    // The capture hears the final count before it is destroyed; resetting it keeps a second call
    // from reporting to it again.
    if (capture) capture->Ended(framesTaken);
    capture.reset();
}
