#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "audio/hardware/alsa/PcmWave.h"

// Plays WAV files on an ALSA card ("plughw:N,0", "default" when busy) from this process, on
// a thread of its own, one file at a time. A card that lacks the file's rate plays it at its
// own, converted with Resample. As with the external player, a file or card that fails is not
// reported to the caller (the operator's answer tells); the debug output says why.
class AlsaPlayer {
public:
    explicit AlsaPlayer(int cardIndex);
    ~AlsaPlayer();
    AlsaPlayer(const AlsaPlayer&) = delete;
    AlsaPlayer& operator=(const AlsaPlayer&) = delete;

    // Stops what still plays, then plays `file`: with `wait` until it has been played out;
    // without, returns once its first period has been written, leaving it to play on.
    void Play(const std::string& file, bool wait);
    // Stops the playback that still plays, dropping what is queued; nothing when none plays.
    void Stop();

private:
    // Writes the sound out; `started` is set once the first period is written (or it failed).
    void Run(const PcmWave& wave, std::atomic<bool>& started);

    int cardIndex;
    std::mutex mutex;  // tests may come from more than one host thread
    std::thread playing;
    std::atomic<bool> stopping{false};
};
