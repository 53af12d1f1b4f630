#pragma once
#include <string>
#include <vector>

#include "host/latency/LoopDelay.h"

// The round-trip latency of a sound loop (the device's output cabled, or routed, back to its
// input), measured through ALSA by the phase of the thirteen sines of a MultiSine: the probe is
// played and recorded at once, and each reading is one period of what came back, set against
// the frame that was leaving the output as its first frame reached the input (from the two
// streams' positions and the delays each reports): that is the loop's own latency, from the
// output's end to the input's, with fractions of a frame. The round trip adds what the two
// streams hold (queued to be played, heard and not yet read), as they report it: the time from
// a program's writing a frame to its reading it back, which is what a delay line, a cable or a
// sound server's own buffering each raise.
class LoopLatency {
public:
    // As many readings as a person can tell the spread of at a glance.
    static constexpr int readings = 5;

    struct Channel {
        std::vector<loopdelay::Reading> readings;
        // Each reading's round trip: its loop latency plus the frames the streams held.
        std::vector<double> roundTrips;
        // Over the round trips, and over the loop's own latencies.
        loopdelay::Spread spread;
        loopdelay::Spread loopSpread;
        // Every reading heard the probe: only then is the latency a figure.
        bool heard = false;
        // Most readings came back upside down.
        bool inverted = false;
    };

    // Plays and records `device` (an ALSA PCM name) at its rate nearest 48000 Hz; throws
    // std::runtime_error when alsa-lib is missing or the device refuses or stalls.
    static LoopLatency Measure(const std::string& device);
    // The figures of `perChannel` readings, as Measure makes them (for a loop measured elsewhere);
    // `buffered`: for each reading, the frames the two streams held together.
    static LoopLatency FromReadings(const std::string& device, unsigned int rate, int period,
                                    const std::vector<std::vector<loopdelay::Reading>>& perChannel,
                                    const std::vector<double>& buffered);

    // Every channel heard the probe in every reading.
    bool Heard() const;
    const std::vector<Channel>& Channels() const { return channels; }
    unsigned int Rate() const { return rate; }
    // For a person: each channel's latency in frames and milliseconds, its readings and their
    // spread, "no signal" for a channel that did not hear the probe, and an inverted loop said so.
    std::string Text() const;
    // The same for a program, one JSON object and a newline.
    std::string Json() const;

private:
    std::string device;
    unsigned int rate = 0;
    int period = 0;
    int recoveries = 0;
    std::vector<Channel> channels;
};
