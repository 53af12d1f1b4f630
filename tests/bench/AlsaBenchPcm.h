#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/bench/alsa/AlsaPcmBridge.h"

// A sound as the bench's ALSA PCM received it from a player: interleaved samples in -1 .. 1.
struct BenchPlayedSound {
    int channels = 1;
    int rate = 22050;
    std::vector<float> samples;
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// What one recording hears: asked for frames from frame `position` of the recording on; the
// same frames may be asked for more than once, and must come out the same.
class BenchCapture {
public:
    virtual ~BenchCapture() = default;
    // The recording ends, its reader having taken `framesTaken` frames.
    virtual void Ended(std::uint64_t framesTaken) { (void)framesTaken; }
    // `samples` are in the recording's format: signed 16-bit or 8-bit unsigned.
    virtual void Fill(void* samples, std::size_t frames, std::uint64_t position) = 0;
};

// The sound cards' PCM side of the ALSA bench, installed as the process's PCM endpoint while
// it lives: playback is kept as played, and each recording is served by a capture made from
// the sound played for it (the latest playback no earlier recording took; null when none).
// By default the capture is a cable from line-out to line-in: it records the played sound
// from its first frame, silence after. Cards run at 22050, 44100 and 48000 Hz unless told.
// Every stream is logged: "open 0 capture", "open 0 capture: busy",
// "playback 2 ch 22050 Hz 11025 frames", "capture 1 ch 48000 Hz U8 24000 frames" (the frames
// taken; U8 or S16).
class AlsaBenchPcm : public AlsaPcmEndpoint {
public:
    using CaptureFactory =
        std::function<std::unique_ptr<BenchCapture>(std::shared_ptr<const BenchPlayedSound> played, int channels,
                                                    int rate, bool eightBit)>;

    AlsaBenchPcm();
    ~AlsaBenchPcm() override;
    AlsaBenchPcm(const AlsaBenchPcm&) = delete;
    AlsaBenchPcm& operator=(const AlsaBenchPcm&) = delete;

    void SetRates(const std::vector<unsigned int>& rates);
    // A busy card refuses to open with EBUSY ("default" stays free).
    void SetBusy(const std::string& card, bool busy);
    // Null puts the cable back.
    void SetCaptureFactory(CaptureFactory factory);
    // A run begins: sounds played before it are no recording's reference.
    void NewRun();

    std::vector<std::string> Log() const;
    // The latest playback, whole or as far as it got; null before any.
    std::shared_ptr<const BenchPlayedSound> LastPlayed() const;
    // Frames the playback now open has taken; 0 when none is open.
    std::size_t FramesPlayingNow() const;

    int Open(const std::string& card, bool capture) override;
    std::vector<unsigned int> Rates(const std::string& card) override;
    void PlaybackStarted(int channels, int rate) override;
    void Played(const std::int16_t* samples, std::size_t frames) override;
    void PlaybackEnded() override;
    void CaptureStarted(int channels, int rate, bool eightBit) override;
    void Capture(void* samples, std::size_t frames, std::uint64_t position) override;
    void CaptureEnded(std::uint64_t framesTaken) override;

private:
    std::shared_ptr<const BenchPlayedSound> TakeReference(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex;
    std::condition_variable playbackEnded;
    std::vector<unsigned int> rates = {22050, 44100, 48000};
    std::set<std::string> busyCards;
    CaptureFactory factory;
    std::vector<std::string> log;
    std::shared_ptr<BenchPlayedSound> playing;  // the open playback stream's sound
    std::shared_ptr<const BenchPlayedSound> lastPlayed;
    bool lastPlayedTaken = true;
    std::unique_ptr<BenchCapture> capture;
    int captureChannels = 1;
    int captureRate = 22050;
    bool captureEightBit = false;
};
