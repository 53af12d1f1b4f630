#pragma once
#include <alsa/asoundlib.h>

#include <string>
#include <vector>

#include "host/latency/AlsaCalls.h"

// One direction of an ALSA PCM for the latency measurement: interleaved 32-bit float where the
// device takes it, else 16-bit, always handed over as float. Reads and writes never wait: the
// caller moves only what the device has room or frames for. Every refusal throws
// std::runtime_error naming the device, the step and alsa-lib's reason.
class LatencyPcm {
public:
    // Opens `device`; `rate` is the rate nearest it that the device takes (0 for its first),
    // and with `exactRate` that rate or none (the other direction's, which the two must share).
    LatencyPcm(const std::string& device, snd_pcm_stream_t stream, unsigned int rate, bool exactRate,
               unsigned int channels);
    ~LatencyPcm();
    LatencyPcm(const LatencyPcm&) = delete;
    LatencyPcm& operator=(const LatencyPcm&) = delete;

    unsigned int Rate() const { return rate; }
    unsigned int Channels() const { return channels; }
    snd_pcm_uframes_t BufferFrames() const { return bufferFrames; }

    void Start();
    // Blocks until frames can be moved or `milliseconds` pass; false when they passed.
    bool Wait(int milliseconds);
    // Frames that can be moved now; an overrun or underrun is recovered from (the stream starts
    // again and `Recoveries()` counts it) and then 0.
    snd_pcm_uframes_t Available();
    // Appends what the capture holds, at most `frames`; the frames read.
    std::size_t Read(std::size_t frames, std::vector<float>& samples);
    // Queues `frames` frames of `samples` (interleaved); the frames written.
    std::size_t Write(const float* samples, std::size_t frames);
    // Frames between the device's end of the stream and the application's: queued and not yet
    // heard (playback), or heard and not yet read (capture); false when the device cannot say.
    bool Delay(long& frames);
    int Recoveries() const { return recoveries; }

private:
    void Configure(unsigned int wantedRate, bool exactRate, unsigned int wantedChannels);
    void Check(int result, const std::string& step) const;
    void Recover(long result);

    const AlsaCalls& alsa;
    std::string device;
    bool capture;
    snd_pcm_t* pcm = nullptr;
    bool floats = true;
    unsigned int rate = 0;
    unsigned int channels = 0;
    snd_pcm_uframes_t bufferFrames = 0;
    int recoveries = 0;
    std::vector<short> shorts;
};
