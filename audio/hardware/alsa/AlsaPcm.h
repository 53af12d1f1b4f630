#pragma once
#include <alsa/asoundlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "audio/hardware/alsa/AlsaDevice.h"

// One PCM stream of an ALSA device, closed when the object goes. It is opened without
// waiting: a kernel device another program holds would otherwise put the opener to sleep
// until it is let go. A card found by discovery that is busy is tried again through its shared
// device ("default", which a sound server mixes), with a debug line. Every transfer waits a
// bounded time, so a device or server that stops answering is an error, not a hang: 2 s and
// four of the buffers the device granted since the last frames moved (2.4 s for the buffer of
// about 100 ms it asks for), and 2 s more, a sound server's own latency, until the device first
// gave frames (a recording) or took them beyond the buffer's first fill (a playback). Its open
// and its close wait for a server a bounded time too (AlsaWatchdog).
class AlsaPcm {
public:
    // Raises VokError naming the device and the reason (for a busy card, the programs that
    // hold it) when it cannot be opened.
    AlsaPcm(const AlsaDevice& device, snd_pcm_stream_t stream);
    ~AlsaPcm();
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    // Sets interleaved `format` with `channels` at the device's own rate (AlsaRateChoice, for a
    // sound of `soundRate`), a buffer of about 100 ms in periods of about 20 ms, and returns the
    // rate; raises VokError when the device refuses, or offers only rates that need a
    // converter and libsoxr cannot be opened (the error names it).
    unsigned int Configure(snd_pcm_format_t format, int channels, unsigned int soundRate);
    snd_pcm_t* Get() const { return pcm; }
    const std::string& Name() const { return name; }
    snd_pcm_uframes_t PeriodFrames() const { return periodFrames; }
    snd_pcm_uframes_t BufferFrames() const { return bufferFrames; }
    // How long a transfer waits for frames to move before it fails (`beforeFirstFrames`: the
    // stream's first, see the class); valid after Configure.
    int StallMilliseconds(bool beforeFirstFrames = false) const;
    // How long the recording waited from its start for its first frames; -1 before they came.
    int FirstFramesMilliseconds() const { return firstFramesMilliseconds; }

    // Says when a transfer is to end early (a stop, a cancel); it is asked before every try and
    // between the slices of every wait, so a transfer never outlasts it by more than a slice.
    using StopCheck = std::function<bool()>;

    // Writes all `frames`, recovering from an underrun, unless `stop` says to end first; false
    // when the stream fails or takes nothing for the wait's bound, with the reason in `failure`.
    bool Write(const void* data, snd_pcm_uframes_t frames, int bytesPerFrame, std::string& failure,
               const StopCheck& stop);
    // Reads exactly `frames`, recovering from an overrun; false when `stop` said to end first.
    // Raises VokError naming the device when it fails or delivers nothing for the wait's bound.
    bool Read(void* data, snd_pcm_uframes_t frames, int bytesPerFrame, const StopCheck& stop);
    // Frames written and not yet played; 0 when the stream cannot tell.
    snd_pcm_uframes_t Queued() const;
    // Drops what is queued.
    void Drop();

private:
    // Not alsa-lib errors: what TransferAll returns when the stream stopped moving, and when it
    // was told to stop.
    static constexpr int timedOut = 1;
    static constexpr int stopped = 2;

    void Open(const std::string& pcmName, snd_pcm_stream_t stream, int& error);
    template <class Byte, class Transfer>
    int TransferAll(Byte* at, snd_pcm_uframes_t& frames, int bytesPerFrame, const Transfer& transfer,
                    const StopCheck& stop);
    unsigned int ChooseRate(snd_pcm_hw_params_t* params, unsigned int soundRate);
    // A buffer of about 100 ms in periods of about 20 ms, or the nearest the device takes; each
    // size it refuses leaves `params` as they were.
    void ChooseSizes(snd_pcm_hw_params_t* params);
    // Whether the device has yet to move the stream's first frames (see the class).
    bool AwaitingFirstFrames() const;

    snd_pcm_t* pcm = nullptr;
    std::string name;
    snd_pcm_stream_t stream;
    snd_pcm_uframes_t periodFrames = 0;
    snd_pcm_uframes_t bufferFrames = 0;
    // No device gets more than a minute, whatever buffer it granted.
    static constexpr long long maximumStallMilliseconds = 60000;
    int stallMilliseconds = 2000;
    snd_pcm_uframes_t movedFrames = 0;  // since the open
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    int firstFramesMilliseconds = -1;
};
