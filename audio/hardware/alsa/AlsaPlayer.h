#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/alsa/AlsaDevice.h"
#include "audio/hardware/alsa/WaveStream.h"

class AlsaPcm;
class PlaybackStart;
class StreamResampler;

// Plays WAV files on an ALSA device from this process, on a thread of its own, one file at a
// time, at the device's own rate (AlsaRateChoice) converted in-process, streamed from the file
// a piece at a time whatever its length. A file or device that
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
    // frame. A cancel of the calling thread's run ends either wait soon, the playback stopped.
    void Play(const std::string& file, bool wait);
    // Stops the playback that still plays, dropping what is queued; nothing when none plays.
    void Stop();

private:
    // Writes the sound out and tells `start` when it sounds, or why it failed.
    void Run(WaveStream& sound, PlaybackStart& start);
    // The device opened and set up for `sound`, and the rate it runs at; raises VokError when
    // it cannot be opened or set up.
    std::unique_ptr<AlsaPcm> Open(const WaveStream& sound, unsigned int& rate) const;
    // The next piece of the sound as 16-bit samples at the device's rate (`last`: with what the
    // converter still holds); raises VokError when it cannot be converted.
    static std::vector<std::int16_t> Convert(StreamResampler& converter, const std::vector<float>& piece, bool last);
    // Reads, converts and writes the sound a period at a time until its end or a stop, telling
    // `start` once a period has been played; false when the device fails (`start` told why).
    // `written` counts the frames written.
    bool WriteLoop(AlsaPcm& pcm, WaveStream& sound, StreamResampler& converter, PlaybackStart& start,
                   std::size_t& written);
    // Waits while the queue plays out, until it is empty, stops shrinking or a stop comes.
    void DrainLoop(AlsaPcm& pcm, std::size_t written, std::size_t audible, PlaybackStart& start);
    void StopLocked();
    // A stop, or the cancel of the run on the calling thread (a playback waited for plays on
    // the run's own thread): either ends the playback, what is queued dropped.
    bool Stopped() const;

    AlsaDevice device;
    std::mutex mutex;  // tests may come from more than one host thread
    std::thread playing;
    std::atomic<bool> stopping{false};
};
