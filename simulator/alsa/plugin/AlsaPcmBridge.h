#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One stream as the bench's plugin set it up for its reader or writer.
struct AlsaPcmStreamSetup {
    std::string card;  // "0", "default", ...
    int device = 0;
    int channels = 1;
    int rate = 0;
    bool eightBit = false;  // capture in 8-bit unsigned, else signed 16-bit
    std::size_t bufferFrames = 0;
    std::size_t periodFrames = 0;
    // When the stream's clock started (its trigger); frame n of a stream that keeps time is
    // played or recorded at started + n / rate.
    std::chrono::steady_clock::time_point started;
};

// Where the bench's ALSA PCM plugin sends what is played and gets what is recorded: the
// process's one endpoint, installed by the bench. The plugin (loaded by alsa-lib inside the
// component) and the bench reach the same endpoint through this shared library. Samples are
// interleaved: playback signed 16-bit; capture signed 16-bit or 8-bit unsigned as the reader
// asks (so an 8-bit recording is not truncated from 16 bits on the way); alsa-lib's plug
// layer converts anything else. Without an endpoint every open fails with ENODEV, as a card that is not there.
class AlsaPcmEndpoint {
public:
    virtual ~AlsaPcmEndpoint() = default;
    // A stream of `card` device `device` opens, `nonblocking` when the opener gave
    // SND_PCM_NONBLOCK: 0, or a negative errno (-EBUSY, -ENOENT for a device the card lacks).
    // A blocking open of a busy card may wait here.
    virtual int Open(const std::string& card, int device, bool capture, bool nonblocking) = 0;
    // The rates the card runs at.
    virtual std::vector<unsigned int> Rates(const std::string& card) = 0;
    // The period, in frames of one of its frame sizes, the card runs at, as a JACK server
    // runs at one; 0: any the plugin takes.
    virtual std::size_t FixedPeriodFrames(const std::string& card) = 0;
    // Whether streams opened now keep time by the wall clock (else they take and give frames
    // as fast as they are asked).
    virtual bool KeepsTime() = 0;
    // How long after its start a recording that keeps time gives its first frame, as a sound
    // server's monitor gives a new stream's when its sink next renders; its clock runs from
    // then on. None by default.
    virtual std::chrono::milliseconds CaptureStartDelay() { return std::chrono::milliseconds(0); }
    // Playback: a stream is set up, carries frames, and ends (drained, dropped or closed)
    // having sounded its first `framesSounded` frames: a drop silences what was still queued.
    virtual void PlaybackStarted(const AlsaPcmStreamSetup& setup) = 0;
    virtual void Played(const std::int16_t* samples, std::size_t frames) = 0;
    virtual void PlaybackEnded(std::uint64_t framesSounded) = 0;
    // Capture: a stream starts, is asked for frames from frame `position` of the stream on (the
    // same frames may be asked for again before the reader takes them), and ends, its reader
    // having taken `framesTaken`.
    virtual void CaptureStarted(const AlsaPcmStreamSetup& setup) = 0;
    virtual void Capture(void* samples, std::size_t frames, std::uint64_t position) = 0;
    virtual void CaptureEnded(std::uint64_t framesTaken) = 0;
};

// Installs the endpoint (not owned); null removes it.
void SetAlsaPcmEndpoint(AlsaPcmEndpoint* endpoint);
AlsaPcmEndpoint* CurrentAlsaPcmEndpoint();
