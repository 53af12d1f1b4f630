#include "simulator/alsa/AlsaBenchPcm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "common/StringUtils.h"

namespace {

// A recording that starts while its tone is still being written waits this long at most for
// the player to finish handing it over (the bench's playback is not paced, so it is quick).
constexpr std::chrono::seconds playbackHandOver(2);

std::int16_t ToSample(float value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
}

// Line-out cabled to line-in: the played sound from its first frame, channel for channel.
class CableCapture : public BenchCapture {
public:
    CableCapture(std::shared_ptr<const BenchPlayedSound> played, int channels, bool eightBit)
        : played(std::move(played)), channels(channels), eightBit(eightBit) {}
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
    float At(std::uint64_t frame, int channel) const {
        if (!played) return 0.0f;
        frame += played->leadFrames;
        if (frame >= played->Frames()) return 0.0f;
        int from = std::min(channel, played->channels - 1);
        return played->samples[frame * static_cast<std::size_t>(played->channels) + static_cast<std::size_t>(from)];
    }
    std::shared_ptr<const BenchPlayedSound> played;
    int channels;
    bool eightBit;
};

AlsaBenchPcm::CaptureFactory Cable() {
    return [](std::shared_ptr<const BenchPlayedSound> played, int channels, int,
              bool eightBit) -> std::unique_ptr<BenchCapture> {
        return std::make_unique<CableCapture>(std::move(played), channels, eightBit);
    };
}

}  // namespace

AlsaBenchPcm::AlsaBenchPcm() : factory(Cable()) { SetAlsaPcmEndpoint(this); }

AlsaBenchPcm::~AlsaBenchPcm() { SetAlsaPcmEndpoint(nullptr); }

void AlsaBenchPcm::SetRates(const std::vector<unsigned int>& newRates) {
    std::lock_guard<std::mutex> lock(mutex);
    rates = newRates;
}

void AlsaBenchPcm::SetRates(const std::string& card, const std::vector<unsigned int>& newRates) {
    std::lock_guard<std::mutex> lock(mutex);
    cardRates[card] = newRates;
}

void AlsaBenchPcm::SetFixedPeriod(const std::string& card, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    fixedPeriods[card] = frames;
}

void AlsaBenchPcm::SetDevices(const std::string& card, const std::vector<FakeAlsaPcmDevice>& devices) {
    std::lock_guard<std::mutex> lock(mutex);
    cardDevices[card] = devices;
}

void AlsaBenchPcm::SetBusy(const std::string& card, bool busy) {
    std::lock_guard<std::mutex> lock(mutex);
    if (busy)
        busyCards.insert(card);
    else
        busyCards.erase(card);
    released.notify_all();
}

void AlsaBenchPcm::SetBusyWait(std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> lock(mutex);
    busyWait = wait;
}

void AlsaBenchPcm::SetKeepsTime(bool newKeepsTime) {
    std::lock_guard<std::mutex> lock(mutex);
    keepsTime = newKeepsTime;
}

void AlsaBenchPcm::SetStationCard(const std::string& card) {
    std::lock_guard<std::mutex> lock(mutex);
    stationCard = card;
}

void AlsaBenchPcm::SetCaptureFactory(CaptureFactory newFactory) {
    std::lock_guard<std::mutex> lock(mutex);
    factory = newFactory ? std::move(newFactory) : Cable();
}

void AlsaBenchPcm::NewRun() {
    std::lock_guard<std::mutex> lock(mutex);
    lastPlayedTaken = true;
    sounded.erase(
        std::remove_if(sounded.begin(), sounded.end(), [this](const Sounded& entry) { return entry.sound != playing; }),
        sounded.end());
}

std::vector<std::string> AlsaBenchPcm::Log() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

void AlsaBenchPcm::ForgetLog() {
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

std::shared_ptr<const BenchPlayedSound> AlsaBenchPcm::LastPlayed() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (playing) return std::make_shared<BenchPlayedSound>(*playing);
    return lastPlayed;
}

std::size_t AlsaBenchPcm::FramesPlayingNow() const {
    std::lock_guard<std::mutex> lock(mutex);
    return playing ? playing->Frames() : 0;
}

std::chrono::steady_clock::time_point AlsaBenchPcm::LatestStart(bool capture) const {
    std::lock_guard<std::mutex> lock(mutex);
    return capture ? captureSetup.started : playingSetup.started;
}

bool AlsaBenchPcm::ReachesStation(const std::string& card) const {
    return stationCard.empty() || card == stationCard || card == "default";
}

int AlsaBenchPcm::RefuseUnknownDevice(const std::string& card, int device, bool isCapture, const std::string& line) {
    auto devices = cardDevices.find(card);
    if (devices == cardDevices.end()) return 0;
    for (const FakeAlsaPcmDevice& known : devices->second)
        if (known.device == device && (isCapture ? known.capture : known.playback)) return 0;
    // The kernel has no node pcmC<card>D<device><p|c> for it.
    log.push_back(line + ": no such device");
    return -ENOENT;
}

int AlsaBenchPcm::WaitWhileBusy(const std::string& card, bool nonblocking, const std::string& line,
                                std::unique_lock<std::mutex>& lock) {
    if (!busyCards.count(card)) return 0;
    if (nonblocking) {
        log.push_back(line + ": busy");
        return -EBUSY;
    }
    if (released.wait_for(lock, busyWait, [&] { return busyCards.count(card) == 0; })) return 0;
    log.push_back(line + ": waited busy");
    return -EBUSY;
}

int AlsaBenchPcm::Open(const std::string& card, int device, bool isCapture, bool nonblocking) {
    std::unique_lock<std::mutex> lock(mutex);
    const std::string line =
        "open " + card + (device != 0 ? "," + std::to_string(device) : "") + (isCapture ? " capture" : " playback");
    if (int error = RefuseUnknownDevice(card, device, isCapture, line)) return error;
    if (int error = WaitWhileBusy(card, nonblocking, line, lock)) return error;
    log.push_back(line);
    return 0;
}

std::vector<unsigned int> AlsaBenchPcm::Rates(const std::string& card) {
    std::lock_guard<std::mutex> lock(mutex);
    auto own = cardRates.find(card);
    return own != cardRates.end() ? own->second : rates;
}

std::size_t AlsaBenchPcm::FixedPeriodFrames(const std::string& card) {
    std::lock_guard<std::mutex> lock(mutex);
    auto fixed = fixedPeriods.find(card);
    return fixed != fixedPeriods.end() ? fixed->second : 0;
}

bool AlsaBenchPcm::KeepsTime() {
    std::lock_guard<std::mutex> lock(mutex);
    return keepsTime;
}

void AlsaBenchPcm::SetCaptureStartDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> lock(mutex);
    captureStartDelay = delay;
}

std::chrono::milliseconds AlsaBenchPcm::CaptureStartDelay() {
    std::lock_guard<std::mutex> lock(mutex);
    return captureStartDelay;
}

std::string AlsaBenchPcm::Sizes(const AlsaPcmStreamSetup& setup) {
    return strprintf(", buffer %zu period %zu", setup.bufferFrames, setup.periodFrames);
}

void AlsaBenchPcm::PlaybackStarted(const AlsaPcmStreamSetup& setup) {
    std::lock_guard<std::mutex> lock(mutex);
    playing = std::make_shared<BenchPlayedSound>();
    playing->channels = setup.channels;
    playing->rate = setup.rate;
    playingSetup = setup;
    playingHeard = ReachesStation(setup.card);
    if (keepsTime && playingHeard) sounded.push_back({setup.started, playing});
}

void AlsaBenchPcm::Played(const std::int16_t* samples, std::size_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing) return;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(playing->channels); ++i)
        playing->samples.push_back(samples[i] / 32768.0f);
    playedMore.notify_all();
}

void AlsaBenchPcm::PlaybackEnded(std::uint64_t framesSounded) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing) return;
    // What a drop left queued never sounds: a recording that follows hears the next playback
    // alone, not that one's tail summed with it.
    if (framesSounded < playing->Frames())
        playing->samples.resize(static_cast<std::size_t>(framesSounded) * static_cast<std::size_t>(playing->channels));
    log.push_back(strprintf("playback %d ch %d Hz %zu frames", playing->channels, playing->rate, playing->Frames()) +
                  Sizes(playingSetup));
    lastPlayed = std::move(playing);
    lastPlayedTaken = !playingHeard;
    playing.reset();
    playbackEnded.notify_all();
    playedMore.notify_all();
}

std::shared_ptr<const BenchPlayedSound> AlsaBenchPcm::TakeReference(std::unique_lock<std::mutex>& lock) {
    playbackEnded.wait_for(lock, playbackHandOver, [this] { return !playing || !playingHeard; });
    if (playing && playingHeard) return std::make_shared<BenchPlayedSound>(*playing);
    if (lastPlayedTaken) return nullptr;
    lastPlayedTaken = true;
    return lastPlayed;
}

// A device that keeps time plays what was written before its moment comes, and a player a loaded
// machine ran late has not written it yet: the loop then hears it as written, not the silence an
// underrun of the bench's own making would give.
void AlsaBenchPcm::WaitForPlayedUpTo(std::unique_lock<std::mutex>& lock, std::size_t frames) {
    const double rate = captureSetup.rate > 0 ? captureSetup.rate : 1;
    const auto at = captureSetup.started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>((frames - aligned->leadFrames) / rate));
    const std::shared_ptr<BenchPlayedSound> awaited = playing;
    if (!awaited || !playingHeard) return;
    const auto started = playingSetup.started;
    playedMore.wait_for(lock, playbackHandOver, [&] {
        if (playing != awaited) return true;
        const double offset = std::chrono::duration<double>(at - started).count() * awaited->rate;
        return offset < 0 || static_cast<double>(awaited->Frames()) > offset;
    });
}

void AlsaBenchPcm::AlignUpTo(std::size_t frames) {
    const double rate = captureSetup.rate > 0 ? captureSetup.rate : 1;
    const double lead = static_cast<double>(aligned->leadFrames);
    for (std::size_t frame = aligned->Frames(); frame < frames; ++frame) {
        const auto at = captureSetup.started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>((frame - lead) / rate));
        float heard[2] = {0, 0};
        for (const Sounded& entry : sounded) {
            const BenchPlayedSound& sound = *entry.sound;
            const double offset = std::chrono::duration<double>(at - entry.started).count() * sound.rate;
            if (offset < 0 || static_cast<std::size_t>(offset) >= sound.Frames()) continue;
            const std::size_t first = static_cast<std::size_t>(offset) * static_cast<std::size_t>(sound.channels);
            for (int c = 0; c < 2; ++c)
                heard[c] += sound.samples[first + static_cast<std::size_t>(std::min(c, sound.channels - 1))];
        }
        aligned->samples.insert(aligned->samples.end(), heard, heard + 2);
    }
}

void AlsaBenchPcm::ForgetSoundsEndedBefore(std::chrono::steady_clock::time_point moment) {
    auto ended = [&](const Sounded& entry) {
        if (entry.sound == playing || entry.sound->rate <= 0) return false;
        const std::chrono::duration<double> length(static_cast<double>(entry.sound->Frames()) / entry.sound->rate);
        return entry.started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(length) < moment;
    };
    sounded.erase(std::remove_if(sounded.begin(), sounded.end(), ended), sounded.end());
}

void AlsaBenchPcm::CaptureStarted(const AlsaPcmStreamSetup& setup) {
    std::unique_lock<std::mutex> lock(mutex);
    captureSetup = setup;
    aligned.reset();
    capture.reset();
    if (!ReachesStation(setup.card)) return;
    std::shared_ptr<const BenchPlayedSound> reference;
    if (keepsTime) {
        ForgetSoundsEndedBefore(setup.started - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(alignedLeadSeconds)));
        aligned = std::make_shared<BenchPlayedSound>();
        aligned->channels = 2;
        aligned->rate = setup.rate;
        aligned->leadFrames = static_cast<std::size_t>(std::lround(alignedLeadSeconds * setup.rate));
        WaitForPlayedUpTo(lock, aligned->leadFrames);
        AlignUpTo(aligned->leadFrames);
        reference = aligned;
    } else {
        reference = TakeReference(lock);
    }
    capture = factory(std::move(reference), setup.channels, setup.rate, setup.eightBit);
}

void AlsaBenchPcm::Capture(void* samples, std::size_t frames, std::uint64_t position) {
    std::unique_lock<std::mutex> lock(mutex);
    const std::size_t count = frames * static_cast<std::size_t>(captureSetup.channels);
    // One frame beyond, for a reader that interpolates between frames.
    if (aligned) {
        const std::size_t needed = aligned->leadFrames + static_cast<std::size_t>(position) + frames + 1;
        WaitForPlayedUpTo(lock, needed);
        if (aligned) AlignUpTo(needed);
    }
    if (capture)
        capture->Fill(samples, frames, position);
    else if (captureSetup.eightBit)
        std::fill_n(static_cast<unsigned char*>(samples), count, 128);
    else
        std::fill_n(static_cast<std::int16_t*>(samples), count, 0);
}

void AlsaBenchPcm::CaptureEnded(std::uint64_t framesTaken) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(strprintf("capture %d ch %d Hz %s %llu frames", captureSetup.channels, captureSetup.rate,
                            captureSetup.eightBit ? "U8" : "S16", static_cast<unsigned long long>(framesTaken)) +
                  Sizes(captureSetup));
    if (capture) capture->Ended(framesTaken);
    capture.reset();
    aligned.reset();
}
