#pragma once
#include <string>

#include "simulator/machine/TempDirectory.h"

class SoundServerStation;

// RMS levels of a stereo recording's channels in dB of full scale; -inf for digital silence.
struct ChannelLevels {
    double left = 0;
    double right = 0;
};

// The station's loop driven by the peer tools a person would use: aplay plays a tone into
// "default" while arecord records "default", both at one rate, and sox measures the recording.
class PeerLoop {
public:
    explicit PeerLoop(const SoundServerStation& station);
    // Records three seconds, stereo, 16-bit, at `rate` while a 4 s tone of `frequency` Hz at half
    // of full scale plays at the same rate (0: nothing plays). Returns the recording's path;
    // fails the current test and returns "" when a tool fails.
    std::string Record(int frequency, int rate);
    // The levels of `wav` from 0.2 s to 0.8 s past the first sound on any channel (the start
    // when there is none), after a sox `effect`
    // ("sinc 1900-2100" keeps one band; empty: the whole recording). The band is filtered before
    // the cut, whose sudden start would otherwise splash the tone into every band.
    ChannelLevels Levels(const std::string& wav, const std::string& effect = "") const;

private:
    const SoundServerStation& station;
    TempDirectory directory;
    int recordings = 0;
};
