#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/alsa/AlsaDevice.h"
#include "common/PcmWave.h"

class AlsaPcm;
class PlaybackStart;

// Plays WAV files on an ALSA device from this process, on a thread of its own, one file at a
// time, at the device's own rate (AlsaRateChoice) converted in-process. A file or device that
// fails does not stop the test (the operator's answer, or the measurement, tells), but the
// operator is told why in the event log.
class AlsaPlayer {
public:
    explicit AlsaPlayer(const AlsaDevice& device);
    ~AlsaPlayer();
    AlsaPlayer(const AlsaPlayer&) = delete;
    AlsaPlayer& operator=(const AlsaPlayer&) = delete;

    // Stops what still plays, then plays `file`: with `wait` until it has been played out;
    // without, returns once the tone sounds (the stream runs and its first period has been
    // played), leaving it to play on, so that a recording started next hears it from its first
    // frame.
    void Play(const std::string& file, bool wait);
    // Stops the playback that still plays, dropping what is queued; nothing when none plays.
    void Stop();

private:
    // Writes the sound out and tells `start` when it sounds, or why it failed.
    void Run(const PcmWave& wave, PlaybackStart& start);
    // The device opened and set up for `wave`, and the rate it runs at; raises VokError when
    // it cannot be opened or set up.
    std::unique_ptr<AlsaPcm> Open(const PcmWave& wave, unsigned int& rate) const;
    // The sound as 16-bit samples at `rate`; raises VokError when it cannot be converted.
    static std::vector<std::int16_t> Convert(const PcmWave& wave, unsigned int rate);
    // Writes `frames` a period at a time until all are written or a stop comes, telling
    // `start` once `audible` frames have been played; false when the device fails (`start`
    // told why). `written` counts the frames written.
    bool WriteLoop(AlsaPcm& pcm, const std::vector<std::int16_t>& frames, int channels, std::size_t audible,
                   PlaybackStart& start, std::size_t& written);
    // Waits while the queue plays out, until it is empty, stops shrinking or a stop comes.
    void DrainLoop(AlsaPcm& pcm, std::size_t written, std::size_t audible, PlaybackStart& start);
    void StopLocked();

    AlsaDevice device;
    std::mutex mutex;  // tests may come from more than one host thread
    std::thread playing;
    std::atomic<bool> stopping{false};
};
