#pragma once
#include <optional>
#include <string>
#include <vector>

// A fault in a recorded tone that its level alone does not show, found from the tone's envelope
// and the residual a notch at the tone leaves, both in blocks of 1.5 ms.
struct Glitch {
    enum class Kind { Dropout, Click, Burst, Discontinuity };
    Kind kind = Kind::Click;
    double seconds = 0;   // where it starts, from the recording's start
    double duration = 0;  // seconds
};

// "dropout", "click", "burst", "discontinuity".
const char* GlitchKindName(Glitch::Kind kind);

// What one channel of a recorded test tone measures. Levels in dBFS by AES17's convention: a
// full-scale sine is 0 dBFS (its RMS is 3 dB below the square wave's). Figures that cannot be
// had (no tone in the channel) are absent.
struct ChannelAnalysis {
    bool toneFound = false;
    double frequency = 0;  // Hz: the strongest tone's, or the one asked for
    double levelDbfs = -200;
    // The notch residual over the total, both within 20 Hz to 20 kHz (or the Nyquist frequency),
    // in dB and in percent.
    std::optional<double> thdnDb;
    std::optional<double> thdnPercent;
    // The tone over what is neither the tone nor its harmonics (2nd to 10th), in dB; that noise
    // in dBFS (AES17) as the noise floor.
    std::optional<double> snrDb;
    double noiseFloorDbfs = -200;
    std::vector<Glitch> glitches;
};

// Analyses one channel's samples (full scale -1 .. 1) recorded at `rate` Hz; `frequency` names
// the tone when given, else the strongest component above 20 Hz is taken. Empty or silent
// samples give toneFound false and no figures. Never throws for any samples.
ChannelAnalysis AnalyseTone(const std::vector<double>& samples, int rate, std::optional<double> frequency);
