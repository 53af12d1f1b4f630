#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "simulator/alsa/FakeAlsaControl.h"
#include "simulator/alsa/plugin/AlsaPcmBridge.h"

// A sound as the bench's ALSA PCM received it from a player: interleaved samples in -1 .. 1.
// For a recording on a bench that keeps time it is instead the sound as the recording hears
// it, frame for frame at the recording's rate, `leadFrames` of it before the recording's
// first frame; it grows as the recording goes on.
struct BenchPlayedSound {
    int channels = 1;
    int rate = 22050;
    std::vector<float> samples;
    std::size_t leadFrames = 0;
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
//
// When it keeps time (SetKeepsTime), streams move by the wall clock and a recording hears
// what sounded when it records: its frame at time t is the playback frame that sounded at t,
// silence before a playback started or after it ended (a drop ends it at once, whatever it
// still had queued), so a player that returns before its sound has played, or starts late,
// shows as a gap in the recording.
//
// A busy card refuses a non-blocking open at once with EBUSY; a blocking one waits until the
// card is released, at most the busy wait (5 s), then gets EBUSY. A card given its PCM
// devices (SetDevices) opens only those, each only in the directions it has (else ENOENT).
//
// Every stream is logged: "open 0 capture", "open 0,3 playback" (a device other than 0),
// "open 0 capture: busy" (refused at once), "open 0 playback: waited busy" (refused after the
// wait), "open 0 capture: no such device"; when it ends "playback 2 ch 22050 Hz 11025 frames,
// buffer 4800 period 960", "capture 1 ch 48000 Hz U8 24000 frames, buffer 4800 period 960"
// (the frames taken, of a playback the frames that sounded; U8 or S16; the sizes the reader
// set).
class AlsaBenchPcm : public AlsaPcmEndpoint {
public:
    using CaptureFactory = std::function<std::unique_ptr<BenchCapture>(std::shared_ptr<const BenchPlayedSound> played,
                                                                       int channels, int rate, bool eightBit)>;
    // The time-aligned sound a recording is given starts this long before the recording, as
    // the station's recordings start 20 ms into their reference.
    static constexpr double alignedLeadSeconds = 0.02;
    static constexpr std::chrono::seconds defaultBusyWait{5};

    AlsaBenchPcm();
    ~AlsaBenchPcm() override;
    AlsaBenchPcm(const AlsaBenchPcm&) = delete;
    AlsaBenchPcm& operator=(const AlsaBenchPcm&) = delete;

    // The rates of every card without rates of its own.
    void SetRates(const std::vector<unsigned int>& rates);
    // The rates of one card ("0", "1").
    void SetRates(const std::string& card, const std::vector<unsigned int>& rates);
    // The card's periods are `frames` frames (0: any) of one of its frame sizes, as a JACK
    // server runs at one period (1024 or 2048 frames): its buffer is a whole number of periods,
    // so a buffer time that is not, such as 100 ms, is refused, as such a device refuses it.
    void SetFixedPeriod(const std::string& card, std::size_t frames);
    // The PCM devices of a card; a card never given any opens every device number.
    void SetDevices(const std::string& card, const std::vector<FakeAlsaPcmDevice>& devices);
    // A busy card is held by someone else ("default" stays free); releasing it lets a
    // blocking open that waits go on.
    void SetBusy(const std::string& card, bool busy);
    // How long a blocking open of a busy card waits before it gets EBUSY.
    void SetBusyWait(std::chrono::milliseconds wait);
    // Streams opened from now on keep time by the wall clock (off by default).
    void SetKeepsTime(bool keepsTime);
    // Recordings that keep time give their first frame this long after their start (none by
    // default), as a sound server's monitor may.
    void SetCaptureStartDelay(std::chrono::milliseconds delay);
    // Only this card's streams (and "default"'s) reach the recordings: what other cards play
    // is heard by no recording and what they record is silence. Empty (the default): every card.
    void SetStationCard(const std::string& card);
    // Null puts the cable back.
    void SetCaptureFactory(CaptureFactory factory);
    // A run begins: sounds played before it are no recording's reference.
    void NewRun();

    std::vector<std::string> Log() const;
    // Drops the log so far.
    void ForgetLog();
    // The latest playback, whole or as far as it got; null before any.
    std::shared_ptr<const BenchPlayedSound> LastPlayed() const;
    // Frames the playback now open has taken; 0 when none is open.
    std::size_t FramesPlayingNow() const;
    // When the latest capture or playback stream started: its frame n is recorded or played
    // n / rate after it.
    std::chrono::steady_clock::time_point LatestStart(bool capture) const;

    int Open(const std::string& card, int device, bool capture, bool nonblocking) override;
    std::vector<unsigned int> Rates(const std::string& card) override;
    std::size_t FixedPeriodFrames(const std::string& card) override;
    bool KeepsTime() override;
    std::chrono::milliseconds CaptureStartDelay() override;
    void PlaybackStarted(const AlsaPcmStreamSetup& setup) override;
    void Played(const std::int16_t* samples, std::size_t frames) override;
    void PlaybackEnded(std::uint64_t framesSounded) override;
    void CaptureStarted(const AlsaPcmStreamSetup& setup) override;
    void Capture(void* samples, std::size_t frames, std::uint64_t position) override;
    void CaptureEnded(std::uint64_t framesTaken) override;

private:
    // A playback as it sounded: its frames from `started` on at its rate.
    struct Sounded {
        std::chrono::steady_clock::time_point started;
        std::shared_ptr<BenchPlayedSound> sound;
    };

    std::shared_ptr<const BenchPlayedSound> TakeReference(std::unique_lock<std::mutex>& lock);
    bool ReachesStation(const std::string& card) const;
    int RefuseUnknownDevice(const std::string& card, int device, bool capture, const std::string& line);
    int WaitWhileBusy(const std::string& card, bool nonblocking, const std::string& line,
                      std::unique_lock<std::mutex>& lock);
    // No recording from now on can hear a sound that had ended by then.
    void ForgetSoundsEndedBefore(std::chrono::steady_clock::time_point moment);
    // Extends the time-aligned sound of the open recording to hold `frames` frames.
    // Waits (a while at most) until the sound being played holds what the loop sounds at the
    // recording's frame `frames`, with `lock` on `mutex`.
    void WaitForPlayedUpTo(std::unique_lock<std::mutex>& lock, std::size_t frames);
    void AlignUpTo(std::size_t frames);
    static std::string Sizes(const AlsaPcmStreamSetup& setup);

    mutable std::mutex mutex;
    std::condition_variable playbackEnded;
    std::condition_variable playedMore;
    std::condition_variable released;
    std::vector<unsigned int> rates = {22050, 44100, 48000};
    std::map<std::string, std::vector<unsigned int>> cardRates;
    std::map<std::string, std::size_t> fixedPeriods;
    std::map<std::string, std::vector<FakeAlsaPcmDevice>> cardDevices;
    std::set<std::string> busyCards;
    std::chrono::milliseconds busyWait = defaultBusyWait;
    bool keepsTime = false;
    std::chrono::milliseconds captureStartDelay{0};
    std::string stationCard;
    CaptureFactory factory;
    std::vector<std::string> log;
    std::shared_ptr<BenchPlayedSound> playing;  // the open playback stream's sound
    AlsaPcmStreamSetup playingSetup;
    bool playingHeard = true;  // its card reaches the station
    std::shared_ptr<const BenchPlayedSound> lastPlayed;
    bool lastPlayedTaken = true;
    std::vector<Sounded> sounded;  // this run's playbacks on the station's card, paced
    std::unique_ptr<BenchCapture> capture;
    AlsaPcmStreamSetup captureSetup;
    std::shared_ptr<BenchPlayedSound> aligned;  // the open paced recording's sound
};
