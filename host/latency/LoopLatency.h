#pragma once
#include <string>
#include <vector>

#include "host/latency/LoopDelay.h"

// The round-trip latency of a sound loop (the device's output cabled, or routed, back to its
// input), measured through ALSA by the phase of the thirteen sines of a MultiSine: the probe is
// played and recorded at once, and each reading is one period of what came back, set against
// the frame that was leaving the output as its first frame reached the input (from the two
// streams' positions and the delays each reports). So the latency is the loop's own, from the
// output's end to the input's, not the program's buffering; a reading carries fractions of a
// frame.
class LoopLatency {
public:
    // As many readings as a person can tell the spread of at a glance.
    static constexpr int readings = 5;

    struct Channel {
        std::vector<loopdelay::Reading> readings;
        // Over the readings' frames.
        loopdelay::Spread spread;
        // Every reading heard the probe: only then is the latency a figure.
        bool heard = false;
        // Most readings came back upside down.
        bool inverted = false;
    };

    // Plays and records `device` (an ALSA PCM name) at its rate nearest 48000 Hz; throws
    // std::runtime_error when alsa-lib is missing or the device refuses or stalls.
    static LoopLatency Measure(const std::string& device);
    // The figures of `perChannel` readings, as Measure makes them (for a loop measured elsewhere).
    static LoopLatency FromReadings(const std::string& device, unsigned int rate, int period,
                                    const std::vector<std::vector<loopdelay::Reading>>& perChannel);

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
