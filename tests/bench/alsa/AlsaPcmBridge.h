#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the bench's ALSA PCM plugin sends what is played and gets what is recorded: the
// process's one endpoint, installed by the bench. The plugin (loaded by alsa-lib inside the
// component) and the bench reach the same endpoint through this shared library. Samples are
// interleaved: playback signed 16-bit; capture signed 16-bit or 8-bit unsigned as the reader
// asks (so an 8-bit recording is not truncated from 16 bits on the way); alsa-lib's plug
// layer converts anything else. Without an endpoint every open fails with ENODEV, as a card that is not there.
class AlsaPcmEndpoint {
public:
    virtual ~AlsaPcmEndpoint() = default;
    // A stream of `card` ("0", "default", ...) opens: 0, or a negative errno (-EBUSY).
    virtual int Open(const std::string& card, bool capture) = 0;
    // The rates the card runs at.
    virtual std::vector<unsigned int> Rates(const std::string& card) = 0;
    // Playback: a stream is set up, carries frames, and ends (drained, dropped or closed).
    virtual void PlaybackStarted(int channels, int rate) = 0;
    virtual void Played(const std::int16_t* samples, std::size_t frames) = 0;
    virtual void PlaybackEnded() = 0;
    // Capture: a stream starts, is asked for frames from frame `position` of the stream on (the
    // same frames may be asked for again before the reader takes them), and ends, its reader
    // having taken `framesTaken`.
    virtual void CaptureStarted(int channels, int rate, bool eightBit) = 0;
    virtual void Capture(void* samples, std::size_t frames, std::uint64_t position) = 0;
    virtual void CaptureEnded(std::uint64_t framesTaken) = 0;
};

// Installs the endpoint (not owned); null removes it.
void SetAlsaPcmEndpoint(AlsaPcmEndpoint* endpoint);
AlsaPcmEndpoint* CurrentAlsaPcmEndpoint();
