#pragma once
#include <cstdint>
#include <string>

#include "simulator/station/StationCabling.h"
#include "simulator/station/StationFaults.h"
#include "simulator/station/StationInputs.h"

// The analog paths of one recording, fixed when it starts: a linear map from the card's two
// output channels to the recorded channels, the noise on each, and the faults that bend the
// card's output. The numbers and the routing are the table in README.md beside this file.
struct StationPaths {
    // Line level of a muted output, relative to the live one (-80 dB).
    static constexpr double mutedPathGain = 1e-4;
    // How much of the loopback reaches a selected input no loopback feeds (-100 dB).
    static constexpr double uncabledCrosstalk = 1e-5;
    // The same with the `leak` fault (-20 dB).
    static constexpr double leakGain = 0.1;
    // How much of one channel a stereo loopback carries into the other (-60 dB).
    static constexpr double channelCrosstalk = 1e-3;
    // The speaker amplifier's gain over line level; the microphone hears all of it.
    static constexpr double speakerGain = 2.0;
    static constexpr double speakerToMicGain = 1.0;
    // Noise at an input, RMS in 8-bit steps at 100 percent input level (it scales with the
    // level): a microphone in its jack hisses with the room it hears; every other input (line,
    // CD, aux, and the microphone input with a cable or nothing in its jack) stays below one
    // step.
    static constexpr double micNoiseSteps = 4.0;
    static constexpr double lineNoiseSteps = 0.1;
    // `distortion`: the card's output y = x + k x^2 (x in full scale), a strong 2nd harmonic.
    static constexpr double distortionFactor = 4.0;
    // `treble-loss`: the output passes two 2nd-order low-pass sections at this frequency.
    static constexpr double trebleCornerHz = 2000.0;

    // Per output channel (0 left, 1 right): wave level x master level, as linear amplitude in
    // percent; 0 for a dead channel.
    double outputGain[2] = {0, 0};
    // route[c][o]: how much of output channel o reaches recorded channel c (input level
    // included), full scale to full scale.
    double route[2][2] = {{0, 0}, {0, 0}};
    // RMS noise of recorded channel c, in 8-bit steps.
    double noiseSteps[2] = {0, 0};
    // The recorded channel is pure silence (a dead microphone).
    bool silent[2] = {false, false};
    bool distortion = false;
    bool trebleLoss = false;
    int channels = 1;
    // The selected inputs, for logs: "mic", "line+cd", "none".
    std::string source;
    // A selected input the card monitors hears a loopback of its own output: the played
    // sound comes round once more (one pass of the feedback; the station does not howl).
    bool monitorFeedback = false;

    // The prediction, noise and rounding aside: the gain from output channel `output` of the
    // reference to recorded channel `recorded`; 0 outside 0..1 or the recorded channels.
    double PathGain(int recorded, int output) const;
};

// The mixer levels, relays, cabling and faults as the paths of a recording in `channels`
// channels (1 or 2; anything else counts as 2).
StationPaths ComputeStationPaths(const MixerState& mixer, std::uint8_t relayWord, const StationCabling& cabling,
                                 const StationFaults& faults, int channels);
