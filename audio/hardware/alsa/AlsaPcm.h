#pragma once
#include <alsa/asoundlib.h>
#include <string>

// One PCM stream of an ALSA card, opened as "plughw:N,0" (format and channel conversion by
// alsa-lib, never its rate conversion, which loses treble) and closed when the object goes.
// A card that is busy (another program holds it) is tried again as "default", which a sound
// server may share, with a debug line.
class AlsaPcm {
public:
    // Raises VokError naming the device and the reason when neither opens.
    AlsaPcm(int cardIndex, snd_pcm_stream_t stream);
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // Sets interleaved `format` with `channels` at the rate nearest `rate`, and returns the rate
    // the card runs at (its own when it lacks `rate`); raises VokError when the card refuses.
    unsigned int Configure(snd_pcm_format_t format, int channels, unsigned int rate);
    snd_pcm_t* Get() const { return pcm; }
    const std::string& Name() const { return name; }
    snd_pcm_uframes_t PeriodFrames() const { return periodFrames; }

    // Writes all `frames`, recovering from an underrun; false when the stream fails.
    bool Write(const void* data, snd_pcm_uframes_t frames, int bytesPerFrame);
    // Reads exactly `frames`, recovering from an overrun; raises VokError when it fails.
    void Read(void* data, snd_pcm_uframes_t frames, int bytesPerFrame);

private:
    snd_pcm_t* pcm = nullptr;
    std::string name;
    snd_pcm_uframes_t periodFrames = 0;
};
