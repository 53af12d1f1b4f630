#pragma once
#include <alsa/asoundlib.h>

#include <string>
#include <vector>

// One direction of an ALSA PCM in interleaved 32-bit float, opened with alsa-lib's simple
// parameters (the measurement runs against whatever "default" is: here a sound server).
// Throws std::runtime_error with alsa-lib's message when the device refuses anything.
class LoopPcm {
public:
    LoopPcm(const std::string& device, snd_pcm_stream_t stream, int rate, int channels);
    ~LoopPcm();
    LoopPcm(const LoopPcm&) = delete;
    LoopPcm& operator=(const LoopPcm&) = delete;

    // Blocks until every frame is queued; recovers once from an underrun.
    void Write(const std::vector<float>& samples);
    // Blocks until `frames` frames have been read and appends them to `samples`.
    void Read(std::size_t frames, std::vector<float>& samples);
    // Frames between the device's input and what Read returns next (capture), or queued
    // and not yet heard (playback); 0 when the device cannot say.
    long Delay();
    void Drain();
    int Channels() const { return channels; }

private:
    snd_pcm_t* pcm = nullptr;
    int channels;
};
