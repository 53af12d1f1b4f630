#include "simulator/station/StationPaths.h"

#include <algorithm>
#include <cmath>

namespace {

// A 2 x 2 map from the card's output channels (columns) to the two conductors of a cable
// (rows, 0 left or tip, 1 right).
struct Matrix {
    double m[2][2] = {{0, 0}, {0, 0}};

    static Matrix Identity(double gain) {
        Matrix matrix;
        matrix.m[0][0] = matrix.m[1][1] = gain;
        return matrix;
    }
    // Both conductors carry the mean of the two channels, times `gain`.
    static Matrix Mono(double gain) {
        Matrix matrix;
        for (auto& row : matrix.m) row[0] = row[1] = gain / 2;
        return matrix;
    }
    Matrix Scaled(double gain) const {
        Matrix matrix = *this;
        for (auto& row : matrix.m)
            for (double& value : row) value *= gain;
        return matrix;
    }
    Matrix& operator+=(const Matrix& other) {
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) m[r][c] += other.m[r][c];
        return *this;
    }
    // A straight stereo cable: each side into its own conductor, a little into the other.
    Matrix Straight() const {
        Matrix matrix = *this;
        for (int c = 0; c < 2; ++c) {
            matrix.m[0][c] += StationPaths::channelCrosstalk * m[1][c];
            matrix.m[1][c] += StationPaths::channelCrosstalk * m[0][c];
        }
        return matrix;
    }
    Matrix Bridged() const {
        Matrix matrix;
        for (int c = 0; c < 2; ++c) matrix.m[0][c] = matrix.m[1][c] = (m[0][c] + m[1][c]) / 2;
        return matrix;
    }
    // A mono input takes the tip conductor onto both of its sides.
    Matrix Tip() const {
        Matrix matrix;
        for (int c = 0; c < 2; ++c) matrix.m[0][c] = matrix.m[1][c] = m[0][c];
        return matrix;
    }
};

struct InputWiring {
    StationInput input;
    int channel;
};

const InputWiring inputs[] = {
    {StationInput::Mic, stationchannel::mic},
    {StationInput::Line, stationchannel::line},
    {StationInput::CD, stationchannel::cd},
    {StationInput::Aux, stationchannel::video},
};

// The hiss comes from the microphone, not from its input: a loopback cable in that jack, or
// none, leaves the input's own floor.
double NoiseStepsOf(StationInput input, const StationCabling& cabling) {
    return input == StationInput::Mic && cabling.MicrophonePlugged() ? StationPaths::micNoiseSteps
                                                                     : StationPaths::lineNoiseSteps;
}

// A mixer level as linear amplitude: the percentage of one side (0 left, 1 right) over 100.
double Level(const MixerState& mixer, int channel, int side, bool reversed) {
    int percent = std::min((mixer.Level(channel) >> (8 * side)) & 0xFF, 100);
    return (reversed ? 100 - percent : percent) / 100.0;
}

// What the jacks and relays make of the cabling.
struct Jacks {
    bool returnTakesSpeaker = false;
    bool lineOutTap = false;
    bool headphoneOccupied = false;
    bool lineOutPlugged = false;
    bool lineOutLive = false;
    bool speakerLive = false;
};

Jacks JacksOf(std::uint8_t relayWord, const StationCabling& cabling, const StationFaults& faults) {
    Jacks jacks;
    const bool fixture = cabling.fixture;
    const bool senseOpen = fixture && (relayWord & 0x40);
    jacks.returnTakesSpeaker = fixture && (relayWord & 0x04);
    jacks.lineOutTap = fixture && (relayWord & 0x01);
    jacks.headphoneOccupied = cabling.headphonePlug || (fixture && !senseOpen && !jacks.returnTakesSpeaker);
    jacks.lineOutPlugged = cabling.lineLoopback != StationInput::None || jacks.lineOutTap;
    jacks.lineOutLive = !jacks.headphoneOccupied || faults.count(StationFault::HeadphoneNoMute);
    jacks.speakerLive = !jacks.headphoneOccupied && (!jacks.lineOutPlugged || faults.count(StationFault::LineNoMute));
    return jacks;
}

// What each input's cable carries, and the loopback signal the station sends around.
struct Feeds {
    Matrix feed[5];
    bool looped[5] = {};
    Matrix loopback;
};

Feeds FeedsOf(std::uint8_t relayWord, const StationCabling& cabling, const StationFaults& faults) {
    const Jacks jacks = JacksOf(relayWord, cabling, faults);
    const Matrix lineOut = Matrix::Identity(jacks.lineOutLive ? 1.0 : StationPaths::mutedPathGain);
    const Matrix headphone = Matrix::Identity(1.0);
    const Matrix speaker =
        Matrix::Mono(StationPaths::speakerGain * (jacks.speakerLive ? 1.0 : StationPaths::mutedPathGain));
    Feeds feeds;
    auto loop = [&](StationInput input, Matrix signal) {
        signal = cabling.bridged ? signal.Bridged() : signal.Straight();
        feeds.feed[static_cast<int>(input)] += signal;
        feeds.looped[static_cast<int>(input)] = true;
        feeds.loopback += signal;
    };
    if (cabling.lineLoopback != StationInput::None) loop(cabling.lineLoopback, lineOut);
    if (cabling.fixture && cabling.fixtureReturn != StationInput::None) {
        Matrix signal = jacks.returnTakesSpeaker ? speaker : headphone;
        if (jacks.lineOutTap) signal += lineOut;
        loop(cabling.fixtureReturn, signal);
    }
    if (cabling.speakerPickup != StationInput::None) {
        double gain = cabling.speakerPickup == StationInput::Mic ? StationPaths::speakerToMicGain : 1.0;
        feeds.feed[static_cast<int>(cabling.speakerPickup)] += speaker.Scaled(gain);
    }
    return feeds;
}

// The cable the input hears, with what strays into an input no loopback feeds.
Matrix InputSignal(const Feeds& feeds, StationInput input, const StationFaults& faults) {
    const int slot = static_cast<int>(input);
    Matrix signal = feeds.feed[slot];
    if (!feeds.looped[slot])
        signal += feeds.loopback.Scaled(faults.count(StationFault::Leak) ? StationPaths::leakGain
                                                                         : StationPaths::uncabledCrosstalk);
    return input == StationInput::Mic ? signal.Tip() : signal;
}

// A monitored input a loopback feeds: the card mixes what the input hears into its outputs
// (through its master level, not the wave level), and the loopback brings that back to the
// input once more on top of the played sound.
double MonitorFeedback(const MixerState& mixer, const InputWiring& wiring, bool looped, int side, bool reversed) {
    const double monitor = mixer.InputMonitor(wiring.channel);
    if (!looped || monitor <= 0) return 1.0;
    return 1.0 + monitor * Level(mixer, stationchannel::vol, side, reversed);
}

void AddInput(StationPaths& paths, const MixerState& mixer, const InputWiring& wiring, const Matrix& signal,
              bool looped, double noiseSteps, bool reversed) {
    const double boost = mixer.InputBoost(wiring.channel);
    double noise[2] = {0, 0};
    for (int c = 0; c < paths.channels; ++c) {
        // A mono recording takes the mean of the input's two sides.
        const int firstSide = paths.channels == 1 ? 0 : c;
        const int lastSide = paths.channels == 1 ? 1 : c;
        const double share = paths.channels == 1 ? 0.5 : 1.0;
        for (int side = firstSide; side <= lastSide; ++side) {
            const double level = Level(mixer, wiring.channel, side, reversed) * boost;
            const double feedback = MonitorFeedback(mixer, wiring, looped, side, reversed);
            for (int o = 0; o < 2; ++o) paths.route[c][o] += share * level * feedback * signal.m[side][o];
            noise[c] += share * level * noiseSteps;
        }
        paths.noiseSteps[c] = std::sqrt(paths.noiseSteps[c] * paths.noiseSteps[c] + noise[c] * noise[c]);
    }
}

}  // namespace

double StationPaths::PathGain(int recorded, int output) const {
    if (recorded < 0 || recorded >= channels || output < 0 || output > 1 || silent[recorded]) return 0;
    return route[recorded][output] * outputGain[output];
}

StationPaths ComputeStationPaths(const MixerState& mixer, std::uint8_t relayWord, const StationCabling& cabling,
                                 const StationFaults& faults, int channels) {
    StationPaths paths;
    paths.channels = channels == 1 ? 1 : 2;
    const bool reversed = faults.count(StationFault::VolumeReversed) > 0;
    for (int o = 0; o < 2; ++o)
        paths.outputGain[o] =
            Level(mixer, stationchannel::pcm, o, reversed) * Level(mixer, stationchannel::vol, o, reversed);
    if (faults.count(StationFault::DeadLeft)) paths.outputGain[0] = 0;
    if (faults.count(StationFault::DeadRight)) paths.outputGain[1] = 0;
    paths.distortion = faults.count(StationFault::Distortion) > 0;
    paths.trebleLoss = faults.count(StationFault::TrebleLoss) > 0;

    StationCabling effective = cabling;
    if (faults.count(StationFault::NoLoopback)) effective.lineLoopback = effective.fixtureReturn = StationInput::None;
    const Feeds feeds = FeedsOf(relayWord, effective, faults);
    const unsigned int mask = mixer.RecordingSources();
    bool anyHeard = false;
    for (const InputWiring& wiring : inputs) {
        if (!(mask & (1u << wiring.channel))) continue;
        paths.source += (paths.source.empty() ? "" : "+") + std::string(StationInputName(wiring.input));
        if (wiring.input == StationInput::Mic && faults.count(StationFault::DeadMic)) continue;
        const bool looped = feeds.looped[static_cast<int>(wiring.input)];
        AddInput(paths, mixer, wiring, InputSignal(feeds, wiring.input, faults), looped,
                 NoiseStepsOf(wiring.input, effective), reversed);
        if (looped && mixer.InputMonitor(wiring.channel) > 0) paths.monitorFeedback = true;
        anyHeard = true;
    }
    if (paths.source.empty()) paths.source = "none";
    for (bool& silent : paths.silent) silent = !anyHeard;
    return paths;
}
