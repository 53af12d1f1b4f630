/*
 * Checks a simulated sound card station from its settings to its recorded bytes. A Card holds
 * mixer levels and a relay word, a LoopbackStation is built on both, and SetCabling and SetFaults
 * say what is plugged in and what is broken. Paths then gives the gain from an output channel to a
 * recorded one, while Record and StartRecording give samples that ToneLevel and NoiseLevel turn
 * into dB. The station follows later changes to the mixer, so the Card has to outlive it. Tables
 * of rows drive the level, fault and hiss suites; single tests cover seeds, piecewise reading,
 * formats, timing and the summary.
 */
#include "simulator/station/LoopbackStation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/simulator/station/StationDoubles.h"

namespace {

// Frames, at the 22050 Hz the recordings here run at. A 1000 Hz tone makes 500 whole periods in
// that time.
constexpr std::size_t halfSecond = 11025;

// For amplitude ratios, hence the 20: a half is -6.02 dB. A ratio of zero gives minus infinity,
// which no tolerance accepts.
double Decibels(double ratio) { return 20 * std::log10(ratio); }

// The table is exact up to the 8-bit rounding of the recording, which bends the level of a
// tone below about six steps of amplitude by up to a few tenths of a dB
// (simulator/station/README.md).
double RoundingTolerance(double amplitude, double gain) { return 128 * amplitude * gain >= 6 ? 0.1 : 0.3; }

// A cable from line-out into input. With bridged set, left and right are joined on the way, as the
// last row of levelCases works out.
StationCabling LineLoopback(StationInput input, bool bridged = false) {
    StationCabling cabling;
    cabling.lineLoopback = input;
    cabling.bridged = bridged;
    return cabling;
}

// The relay word decides what this return carries, headphone or speaker, so a row that uses it has
// to set relayWord too.
StationCabling FixtureReturn(StationInput input) {
    StationCabling cabling;
    cabling.fixture = true;
    cabling.fixtureReturn = input;
    return cabling;
}

StationCabling SpeakerPickup(StationInput input) {
    StationCabling cabling;
    cabling.speakerPickup = input;
    return cabling;
}

// The card as the loopback tests leave it between steps: every level at 50 percent.
struct Card {
    // Handed to the station, which sees later changes: tests below call Set and Select after
    // construction and expect new gains. Declare the Card before the station, so that it is
    // destroyed after it.
    MixerValues mixer;
    RelayValue relay;

    Card() {
        for (int channel : {stationchannel::vol, stationchannel::pcm, stationchannel::line, stationchannel::mic,
                            stationchannel::cd, stationchannel::video})
            mixer.Set(channel, 50);
        // Rows and tests that record the microphone rely on this default; the others select their
        // input themselves.
        mixer.Select(stationchannel::mic);
    }
};

// One row of the level table: the station as set, the gain the routing table in
// simulator/station/README.md gives for a tone on both output channels into each recorded
// channel.
struct LevelCase {
    const char* label;
    StationCabling cabling;
    // Written to the relay as one byte, so it has to lie within 0x00 to 0xFF.
    int relayWord;
    int source;
    int channels;
    // Runs on the mixer after the 50 percent defaults, so a row sets just the levels that differ.
    // It must hold a function, as calling an empty std::function throws; rows without changes pass
    // Unchanged.
    std::function<void(MixerValues&)> levels;
    // Just the first `channels` entries are read, and mono rows put 0 in the second. An entry that
    // is read must not be 0, because the test divides by it.
    double expectedGain[2];
};

void PrintTo(const LevelCase& row, std::ostream* out) { *out << row.label; }

void Unchanged(MixerValues&) {}

// 0.125, or about -18.1 dB. It serves for microphone, CD and aux rows as well, since Card puts
// those inputs at 50 percent too.
const double line50 = 0.5 * 0.5 * 0.5;  // pcm x vol x input level, linear amplitude in percent

// Expected gains are the sum over both output channels, worked out by hand. With vol and pcm at 50
// the output stands at 0.25, so input levels 60 and 30 give 0.15 and 0.075. In mono, input levels
// 100 and 0 average to 0.5 and give 0.125, the same as 50 on both sides. The bridged row joins a
// left master of 47 with a right one of 0: 0.5 x 0.47 x 0.5 = 0.1175, halved to 0.05875, and both
// recorded channels get it.
const LevelCase levelCases[] = {
    {"line-out loopback into line",
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     Unchanged,
     {line50, 0}},
    {"line-out loopback into the microphone",
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     Unchanged,
     {line50, 0}},
    {"stereo line loopback, input levels 60 and 30",
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     2,
     [](MixerValues& m) { m.Set(stationchannel::line, 60, 30); },
     {0.25 * 0.6, 0.25 * 0.3}},
    {"mono recording takes the mean of the input's sides",
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     [](MixerValues& m) { m.Set(stationchannel::line, 100, 0); },
     {0.25 * 0.5, 0}},
    {"stereo recording of the microphone repeats its tip",
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     2,
     Unchanged,
     {line50, line50}},
    {"internal loopback levels 75, 75, 75 into the microphone",
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     [](MixerValues& m) {
         // Three stages at 0.75 multiply to about 0.422, or -7.5 dB.
         m.Set(stationchannel::vol, 75);
         m.Set(stationchannel::pcm, 75);
         m.Set(stationchannel::mic, 75);
     },
     {0.75 * 0.75 * 0.75, 0}},
    {"fixture 0x00: the return takes the headphone",
     FixtureReturn(StationInput::Mic),
     0x00,
     stationchannel::mic,
     1,
     Unchanged,
     {line50, 0}},
    {"fixture 0x04: the return takes the speaker",
     FixtureReturn(StationInput::Line),
     0x04,
     stationchannel::line,
     1,
     Unchanged,
     {StationPaths::speakerGain * line50, 0}},
    {"fixture 0x05: line-out joins the muted speaker",
     FixtureReturn(StationInput::Line),
     0x05,
     stationchannel::line,
     1,
     Unchanged,
     {line50, 0}},
    {"fixture 0x40: jack free, the return takes the headphone",
     FixtureReturn(StationInput::Mic),
     0x40,
     stationchannel::mic,
     1,
     Unchanged,
     {line50, 0}},
    {"fixture 0x44: the return takes the speaker",
     FixtureReturn(StationInput::CD),
     0x44,
     stationchannel::cd,
     2,
     Unchanged,
     {StationPaths::speakerGain * line50, StationPaths::speakerGain* line50}},
    {"speaker cable into aux",
     SpeakerPickup(StationInput::Aux),
     0,
     stationchannel::video,
     1,
     Unchanged,
     {StationPaths::speakerGain * line50, 0}},
    {"the microphone hears the speaker",
     SpeakerPickup(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     Unchanged,
     {StationPaths::speakerToMicGain * StationPaths::speakerGain * line50, 0}},
    {"bridged loopback, master left 47 right 0",
     LineLoopback(StationInput::Line, true),
     0,
     stationchannel::line,
     2,
     [](MixerValues& m) { m.Set(stationchannel::vol, 47, 0); },
     {0.5 * 0.47 * 0.5 / 2, 0.5 * 0.47 * 0.5 / 2}},
};

class StationLevels : public ::testing::TestWithParam<LevelCase> {};

// Compares in two stages. The gain Paths reports is held against the table, then the recorded tone
// against the level that same gain predicts. A wrong routing fails the first check; a recording
// that does not follow its own paths fails the second.
TEST_P(StationLevels, PathGainIsTheTablesAndTheToneMeasuresIt) {
    const LevelCase& row = GetParam();
    Card card;
    card.mixer.Select(row.source);
    // After Select and after the Card defaults, so that the row has the last word on the levels.
    row.levels(card.mixer);
    card.relay.word = static_cast<std::uint8_t>(row.relayWord);
    LoopbackStation station(card.mixer, card.relay, 7);
    station.SetCabling(row.cabling);
    StationPaths paths = station.Paths(row.channels);
    std::vector<unsigned char> bytes =
        station.Record(Tone(1000), RecordingFormat{RecordingFormat::Encoding::U8, row.channels, 22050}, halfSecond);
    // One byte per sample in U8. A wrong size stops the test here, before ToneLevel takes the
    // bytes apart by channel.
    ASSERT_EQ(bytes.size(), halfSecond * static_cast<std::size_t>(row.channels));
    for (int c = 0; c < row.channels; ++c) {
        // The tone sounds on both outputs in phase, so the two contributions add as plain
        // amplitudes.
        const double gain = paths.PathGain(c, 0) + paths.PathGain(c, 1);
        // Dividing first makes 0 dB mean "equal"; 0.1 dB is a difference of about 1.2 percent.
        EXPECT_NEAR(Decibels(gain / row.expectedGain[c]), 0.0, 0.1) << "channel " << c;
        // Uses the gain from Paths and not the table's, so a deviation the first check lets
        // through does not count again here. Quieter rows get the wider tolerance: line50 is 128 x
        // 0.5 x 0.125 = 8 steps and gets 0.1 dB, while the 0.075 of the stereo row is 4.8 steps
        // and gets 0.3 dB.
        EXPECT_NEAR(ToneLevel(bytes, row.channels, c, 1000), PredictedLevel(0.5, gain, halfSecond),
                    RoundingTolerance(0.5, gain))
            << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(RoutingTable, StationLevels, ::testing::ValuesIn(levelCases));

// Pins ToneLevel to a fixed number, where the rows above compare it with PredictedLevel and would
// miss an error the two share. By hand: 0.5 x 0.125 x 128 = 8 steps, times 11025 / 2 is 44100, or
// 92.89 dB, which agrees within the tolerance.
TEST(LoopbackStation, HalfASecondAtHalfLevelsMeasuresTheDocumentedLevel) {
    Card card;
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 1);
    station.SetCabling(LineLoopback(StationInput::Line));
    std::vector<unsigned char> bytes = station.Record(Tone(1000), RecordingFormat{}, halfSecond);
    EXPECT_NEAR(ToneLevel(bytes, 1, 0, 1000), 92.86, 0.1);
}

// One row per fault: the station as a test cables it, what is analysed, and how far the
// level may move from the healthy station's (per recorded channel, in dB).
struct FaultCase {
    const char* label;
    StationFault fault;
    StationCabling cabling;
    int relayWord;
    int source;
    int channels;
    double toneHz;
    // Differs from toneHz when the row looks for something the fault adds, such as the harmonic at
    // 2000 Hz of a 1000 Hz tone.
    double analysedHz;
    // Bounds on faulty minus healthy. Both arrays are indexed by recorded channel, and mono rows
    // leave the second entry at 0 unread.
    double lowest[2];
    double highest[2];
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.label; }

// Stands for an open end of a range. It is far beyond any difference between two measured levels,
// so that side of the check cannot fail.
constexpr double any = 1e9;

// Read the last two braces by column: {-any, -0.1} and {-60, 0.1} mean that the left channel falls
// by at least 60 dB while the right stays within 0.1 dB. The -150 of the dead-mic row demands full
// silence: ToneLevel gives -99 for a silent recording, so a healthy level near 93 dB drops by
// about 192, while a merely faint tone would not get below the limit. Rows that name an untouched
// input or frequency keep a fault from spreading further than it should.
const FaultCase faultCases[] = {
    {"no-loopback silences the microphone loopback",
     StationFault::NoLoopback,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     1000,
     {-any, 0},
     {-40, 0}},
    {"no-loopback silences the fixture's return",
     StationFault::NoLoopback,
     FixtureReturn(StationInput::Line),
     0x05,
     stationchannel::line,
     1,
     1000,
     1000,
     {-any, 0},
     {-60, 0}},
    {"dead-left silences the left channel only",
     StationFault::DeadLeft,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     2,
     1000,
     1000,
     {-any, -0.1},
     {-60, 0.1}},
    {"dead-right silences the right channel only",
     StationFault::DeadRight,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     2,
     1000,
     1000,
     {-0.1, -any},
     {0.1, -60}},
    {"dead-left reaches the microphone's tip",
     StationFault::DeadLeft,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     1000,
     {-any, 0},
     {-40, 0}},
    {"dead-mic records pure silence",
     StationFault::DeadMic,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     1000,
     {-any, 0},
     {-150, 0}},
    {"dead-mic leaves line-in alone",
     StationFault::DeadMic,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     1000,
     1000,
     {-0.1, 0},
     {0.1, 0}},
    {"distortion raises the second harmonic",
     StationFault::Distortion,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     2000,
     {30, 0},
     {any, 0}},
    {"distortion keeps the fundamental",
     StationFault::Distortion,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     1000,
     {-0.1, 0},
     {0.1, 0}},
    {"treble-loss keeps 500 Hz",
     StationFault::TrebleLoss,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     500,
     500,
     {-0.5, 0},
     {0.1, 0}},
    {"treble-loss keeps 1 kHz within a dB",
     StationFault::TrebleLoss,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     1000,
     1000,
     {-1, 0},
     {0.1, 0}},
    {"treble-loss already takes 2.5 kHz down",
     StationFault::TrebleLoss,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     2500,
     2500,
     {-14, 0},
     {-6, 0}},
    {"treble-loss takes 5 kHz away",
     StationFault::TrebleLoss,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     5000,
     5000,
     {-any, 0},
     {-25, 0}},
    {"treble-loss takes 10 kHz further away",
     StationFault::TrebleLoss,
     LineLoopback(StationInput::Line),
     0,
     stationchannel::line,
     1,
     10000,
     10000,
     {-any, 0},
     {-45, 0}},
    {"headphone-no-mute: line-out live with the jack occupied",
     StationFault::HeadphoneNoMute,
     [] {
         // With the fixture on and relay word 0x00 the headphone jack is occupied, so the healthy
         // station mutes line-out and the line input hears next to nothing. The fault lifts that
         // mute, hence a rise of at least 60 dB.
         StationCabling cabling = LineLoopback(StationInput::Line);
         cabling.fixture = true;
         return cabling;
     }(),
     0x00,
     stationchannel::line,
     1,
     1000,
     1000,
     {60, 0},
     {any, 0}},
    {"line-no-mute: the speaker live with line-out plugged",
     StationFault::LineNoMute,
     [] {
         // The loopback cable is there to occupy line-out, which mutes the speaker in the healthy
         // station. The speaker is picked up on CD, a different input from the cable's, so the
         // tone recorded there can come from the speaker alone.
         StationCabling cabling = LineLoopback(StationInput::Line);
         cabling.speakerPickup = StationInput::CD;
         return cabling;
     }(),
     0,
     stationchannel::cd,
     1,
     1000,
     1000,
     {60, 0},
     {any, 0}},
    {"leak: the tone reaches the input not looped back",
     StationFault::Leak,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::line,
     1,
     1000,
     1000,
     {60, 0},
     {any, 0}},
    {"leak leaves the looped-back input as it was",
     StationFault::Leak,
     LineLoopback(StationInput::Mic),
     0,
     stationchannel::mic,
     1,
     1000,
     1000,
     {-0.1, 0},
     {0.1, 0}},
};

class StationFaultEffects : public ::testing::TestWithParam<FaultCase> {};

// Records the same tone twice, on a healthy and on a faulty station, and judges the difference and
// not the absolute level.
TEST_P(StationFaultEffects, MoveTheLevelAsTheFaultSays) {
    const FaultCase& row = GetParam();
    Card card;
    card.mixer.Select(row.source);
    card.relay.word = static_cast<std::uint8_t>(row.relayWord);
    RecordingFormat format{RecordingFormat::Encoding::U8, row.channels, 22050};
    LoopbackStation healthy(card.mixer, card.relay, 3);
    // Same card, same seed and, below, the same cabling as the healthy station, so that the fault
    // is the one thing that differs. A different seed would add its own changes to the bytes.
    LoopbackStation faulty(card.mixer, card.relay, 3);
    healthy.SetCabling(row.cabling);
    faulty.SetCabling(row.cabling);
    faulty.SetFaults({row.fault});
    std::vector<unsigned char> before = healthy.Record(Tone(row.toneHz), format, halfSecond);
    std::vector<unsigned char> after = faulty.Record(Tone(row.toneHz), format, halfSecond);
    for (int c = 0; c < row.channels; ++c) {
        // Positive when the fault makes the analysed frequency louder.
        const double change =
            ToneLevel(after, row.channels, c, row.analysedHz) - ToneLevel(before, row.channels, c, row.analysedHz);
        EXPECT_GE(change, row.lowest[c]) << "channel " << c;
        EXPECT_LE(change, row.highest[c]) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, StationFaultEffects, ::testing::ValuesIn(faultCases));

// The fault table bounds how far the harmonic rises; here its distance from the fundamental
// counts. That distance has to be over 40 dB on the healthy station and under 15 dB once the fault
// is set on the same one.
TEST(LoopbackStation, DistortionBringsTheHarmonicWithinTwentyDecibels) {
    Card card;
    LoopbackStation station(card.mixer, card.relay, 5);
    station.SetCabling(LineLoopback(StationInput::Mic));
    std::vector<unsigned char> clean = station.Record(Tone(1000), RecordingFormat{}, halfSecond);
    EXPECT_GT(ToneLevel(clean, 1, 0, 1000) - ToneLevel(clean, 1, 0, 2000), 40);
    station.SetFaults({StationFault::Distortion});
    std::vector<unsigned char> bent = station.Record(Tone(1000), RecordingFormat{}, halfSecond);
    EXPECT_LT(ToneLevel(bent, 1, 0, 1000) - ToneLevel(bent, 1, 0, 2000), 15);
}

// Under this fault a level p acts as 100 - p. At 25 the gain becomes that of 75, three times as
// much or +9.54 dB; at 75 it becomes that of 25, which is the healthy gain taken first.
TEST(LoopbackStation, VolumeReversedTurnsAQuarterIntoThreeQuarters) {
    Card card;
    card.mixer.Set(stationchannel::mic, 25);
    LoopbackStation station(card.mixer, card.relay, 5);
    station.SetCabling(LineLoopback(StationInput::Mic));
    // The reference for both checks, so it has to be taken before the fault is set. Left output
    // alone is enough, as the microphone input takes the cable's tip.
    const double quarter = station.Paths(1).PathGain(0, 0);
    station.SetFaults({StationFault::VolumeReversed});
    EXPECT_NEAR(Decibels(station.Paths(1).PathGain(0, 0) / quarter), Decibels(75.0 / 25.0), 0.01);
    card.mixer.Set(stationchannel::mic, 75);
    EXPECT_NEAR(Decibels(station.Paths(1).PathGain(0, 0) / quarter), 0.0, 0.01);
}

// A muted path is very quiet but not zero, so its level in dB stays finite.
TEST(LoopbackStation, MutedPathsKeepAFiniteFloor) {
    Card card;
    card.mixer.Select(stationchannel::line);
    StationCabling cabling = LineLoopback(StationInput::Line);
    // An occupied headphone jack mutes line-out, the one source cabled to the line input here.
    cabling.headphonePlug = true;
    LoopbackStation station(card.mixer, card.relay, 5);
    station.SetCabling(cabling);
    // Asks for the paths anew on each call, so the second check sees the input selected in
    // between.
    auto gain = [&station] { return station.Paths(1).PathGain(0, 0) + station.Paths(1).PathGain(0, 1); };
    EXPECT_NEAR(gain() / (StationPaths::mutedPathGain * line50), 1.0, 0.01);
    // No cable leads to the CD input, so the crosstalk factor comes on top of the muted gain.
    card.mixer.Select(stationchannel::cd);
    EXPECT_NEAR(gain() / (StationPaths::uncabledCrosstalk * StationPaths::mutedPathGain * line50), 1.0, 0.01);
}

// Four seconds at the microphone noise test's full input level, nothing playing: what the
// microphone input hears depends on what sits in its jack.
struct HissCase {
    const char* label;
    StationCabling cabling;
    // True if noise of the microphone should be in the recording, false if the recording should be
    // completely silent.
    bool hisses;
};

void PrintTo(const HissCase& row, std::ostream* out) { *out << row.label; }

// A microphone in the room, with no cable from any output to an input.
StationCabling Microphone() {
    StationCabling cabling;
    cabling.microphone = true;
    return cabling;
}

// What counts is what ends up in the microphone jack. Picking up the speaker on the microphone
// input implies a microphone there, even though the microphone flag stays off; a cable or the
// fixture's return keeps the noise out.
const HissCase hissCases[] = {
    {"a microphone in the room hisses", Microphone(), true},
    {"the microphone that hears the speaker hisses", SpeakerPickup(StationInput::Mic), true},
    {"a loopback cable in the jack records the floor only", LineLoopback(StationInput::Mic), false},
    {"the fixture's return in the jack records the floor only", FixtureReturn(StationInput::Mic), false},
    {"a loopback cable takes the microphone's place",
     [] {
         // Both are asked for at once, and the cable wins: the row expects silence.
         StationCabling cabling = LineLoopback(StationInput::Mic);
         cabling.microphone = true;
         return cabling;
     }(),
     false},
    {"an empty jack records the floor only", StationCabling(), false},
};

class MicrophoneHiss : public ::testing::TestWithParam<HissCase> {};

TEST_P(MicrophoneHiss, ComesFromAMicrophoneInTheJack) {
    const HissCase& row = GetParam();
    Card card;
    // Noise passes through the input level, so the 50 percent default would record less of it than
    // the formula below expects.
    card.mixer.Set(stationchannel::mic, 100);
    LoopbackStation station(card.mixer, card.relay, 11);
    station.SetCabling(row.cabling);
    const std::size_t frames = 4 * 22050;
    // A null reference means that nothing is played; what is recorded comes from the input itself.
    std::vector<unsigned char> bytes = station.Record(nullptr, RecordingFormat{}, frames);
    if (row.hisses) {
        // Total energy, frames times the mean square in steps, so the figure grows with the
        // length: twice the frames add 3 dB. With 88200 frames a noise of one step would give 49.5
        // dB, and the 60 dB asked for below takes about 3.4 steps.
        const double expected = 10 * std::log10(frames * StationPaths::micNoiseSteps * StationPaths::micNoiseSteps);
        EXPECT_NEAR(NoiseLevel(bytes), expected, 0.2);
        // Above the microphone noise test's minimum (55 dB), and far above the internal loopback
        // test's noise limit at 940 Hz (2 dB).
        EXPECT_GT(NoiseLevel(bytes), 55 + 5);
        EXPECT_GT(ToneLevel(bytes, 1, 0, 940), 20);
    } else {
        // Exact on purpose of the two values the helpers give for a recording with nothing in it;
        // even faint noise would give another number and fail.
        EXPECT_EQ(NoiseLevel(bytes), -9999.0);
        EXPECT_EQ(ToneLevel(bytes, 1, 0, 940), -99.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cabling, MicrophoneHiss, ::testing::ValuesIn(hissCases));

// The microphone hisses on its own input and must not be heard on line-in, even with that input at
// 100 percent.
TEST(LoopbackStation, AnIdleLineInputIsSilentBesideAMicrophone) {
    Card card;
    card.mixer.Set(stationchannel::line, 100);
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 11);
    station.SetCabling(Microphone());
    std::vector<unsigned char> line = station.Record(nullptr, RecordingFormat{}, 4 * 22050);
    EXPECT_EQ(ToneLevel(line, 1, 0, 940), -99.0);
}

TEST(LoopbackStation, NothingSelectedRecordsSilence) {
    Card card;
    // A source mask with one bit set that selects none of the station's inputs, so Paths calls the
    // source "none".
    card.mixer.sources = 1u << 11;
    LoopbackStation station(card.mixer, card.relay, 11);
    station.SetCabling(LineLoopback(StationInput::Mic));
    std::vector<unsigned char> bytes = station.Record(Tone(1000), RecordingFormat{}, 1000);
    // 128 is the zero line of unsigned 8-bit samples. Comparing whole vectors checks the length
    // too, and shows that the looped-back tone does not leak in.
    EXPECT_EQ(bytes, std::vector<unsigned char>(1000, 128));
    EXPECT_EQ(station.Paths(1).source, "none");
}

TEST(LoopbackStation, TheSameSeedRecordsTheSameBytesAndAnotherSeedOthers) {
    Card card;
    std::vector<std::vector<unsigned char>> recordings;
    // A new station for each seed, so that the recordings start from the same state and differ by
    // the seed alone.
    for (unsigned int seed : {42u, 42u, 43u}) {
        LoopbackStation station(card.mixer, card.relay, seed);
        station.SetCabling(LineLoopback(StationInput::Mic));
        recordings.push_back(station.Record(Tone(1000), RecordingFormat{}, 4000));
    }
    EXPECT_EQ(recordings[0], recordings[1]);
    EXPECT_NE(recordings[0], recordings[2]);
}

// Two stations with the same seed have to yield the same bytes, whether one reads in a single go
// or in uneven pieces. Read must therefore carry its position and noise on from call to call.
TEST(LoopbackStation, ReadingInPiecesGivesTheWholeRecording) {
    Card card;
    LoopbackStation whole(card.mixer, card.relay, 9);
    LoopbackStation pieces(card.mixer, card.relay, 9);
    const RecordingFormat stereo{RecordingFormat::Encoding::U8, 2, 22050};
    std::vector<unsigned char> expected = whole.Record(Tone(1000), stereo, 5000);
    std::unique_ptr<StationRecording> recording = pieces.StartRecording(Tone(1000), stereo);
    std::vector<unsigned char> read(expected.size());
    std::size_t at = 0;
    // A stereo frame is two bytes, so odd sizes are rounded down: 999 gives 998 and 3 gives 2.
    // Together with 1000 and 4096 that makes 6096 bytes, and the last request is cut to the
    // remaining 3904 of 10000.
    for (std::size_t piece : {999, 1000, 3, 4096, 10000}) {
        std::size_t got = recording->Read(read.data() + at, std::min(piece, read.size() - at));
        EXPECT_EQ(got % 2, 0u) << "whole frames only";
        at += got;
    }
    ASSERT_EQ(at, read.size());
    EXPECT_EQ(read, expected);
    // Counts frames and not bytes: 10000 bytes of 8-bit stereo are 5000 frames.
    EXPECT_EQ(recording->FramesRead(), 5000u);
}

TEST(LoopbackStation, SixteenBitRecordingsCarryTheSameSignal) {
    Card card;
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 9);
    station.SetCabling(LineLoopback(StationInput::Line));
    std::vector<unsigned char> wide =
        station.Record(Tone(1000), RecordingFormat{RecordingFormat::Encoding::S16LE, 1, 22050}, 2000);
    std::vector<unsigned char> narrow = station.Record(Tone(1000), RecordingFormat{}, 2000);
    ASSERT_EQ(wide.size(), 4000u);
    for (std::size_t n = 0; n < 2000; ++n) {
        // Low byte first; the cast restores the sign. Bytes 0x00 and 0xF8 make 0xF800, which is
        // -2048 as a signed value, and -2048 / 256 = -8 matches the 8-bit byte 120, since 120 -
        // 128 = -8.
        const auto sample = static_cast<std::int16_t>(wide[2 * n] | wide[2 * n + 1] << 8);
        // One 8-bit step is 256 of the 16-bit ones. The tolerance leaves room for the rounding of
        // both formats and is small against the tone's amplitude of 8 steps.
        EXPECT_NEAR(sample / 256.0, narrow[n] - 128, 1.5) << "frame " << n;
    }
}

TEST(LoopbackStation, PastTheReferenceItRecordsSilence) {
    Card card;
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 9);
    station.SetCabling(LineLoopback(StationInput::Line));
    auto shortTone = Tone(1000);
    // Counts values and not frames: the reference interleaves two channels, so 2205 frames need
    // twice as many.
    shortTone->samples.resize(2 * 2205);  // a tenth of a second
    std::vector<unsigned char> bytes = station.Record(shortTone, RecordingFormat{}, 22050);
    // Starts 0.2 seconds in, twice the length of the reference, so that the end of the tone lies
    // well outside. In 8-bit mono a byte index is a frame index.
    std::vector<unsigned char> tail(bytes.begin() + 4410, bytes.end());
    EXPECT_EQ(ToneLevel(tail, 1, 0, 1000), -99.0);
    std::vector<unsigned char> head(bytes.begin(), bytes.begin() + 1000);
    // Shows that the tone was there at the start; without this a station that recorded nothing
    // would pass.
    EXPECT_GT(ToneLevel(head, 1, 0, 1000), 60);
}

// When the reference starts after the recording, the recording hears silence until then and
// the reference from its first frame; by default it already sounds (playbackLeadSeconds).
TEST(LoopbackStation, AReferenceThatStartsLaterIsHeardFromItsStartOnly) {
    Card card;
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 9);
    station.SetCabling(LineLoopback(StationInput::Line));
    // Index of the first byte off the zero line, or the size of the recording if it is silent
    // throughout.
    auto firstSound = [](const std::vector<unsigned char>& bytes) {
        std::size_t frame = 0;
        while (frame < bytes.size() && bytes[frame] == 128) ++frame;
        return frame;
    };
    std::vector<unsigned char> late(22050);
    // The last argument delays the reference by 0.25 seconds. The recording is a temporary that
    // lives until the end of this statement, long enough for its one Read.
    station.StartRecording(Tone(1000), RecordingFormat{}, 0.25)->Read(late.data(), late.size());
    // The tone's first sample is zero, its second 2.2 steps; a whole number of its periods
    // has passed at any multiple of 20 ms, so it is at zero there too.
    const auto start = static_cast<std::size_t>(std::lround(0.25 * 22050));
    // 0.25 x 22050 = 5512.5 rounds to frame 5513, where the tone passes through zero and still
    // reads 128. Frame 5514 is the first to differ.
    EXPECT_EQ(firstSound(late), start + 1);
    // Starts with the reference, so both levels below are measured over 11025 frames of tone.
    std::vector<unsigned char> tail(late.begin() + start, late.begin() + start + 11025);
    std::vector<unsigned char> early = station.Record(Tone(1000), RecordingFormat{}, 11025);
    EXPECT_NEAR(ToneLevel(tail, 1, 0, 1000), ToneLevel(early, 1, 0, 1000), 0.1);
    // Without a delay the tone sounds from the first frame, or from the second if the first falls
    // on a zero crossing.
    EXPECT_LE(firstSound(early), 1u);
}

TEST(LoopbackStation, TheSummaryNamesInputChannelsFramesAndLevels) {
    Card card;
    card.mixer.Select(stationchannel::line);
    LoopbackStation station(card.mixer, card.relay, 9);
    station.SetCabling(LineLoopback(StationInput::Line));
    std::unique_ptr<StationRecording> recording =
        station.StartRecording(Tone(1000), RecordingFormat{RecordingFormat::Encoding::U8, 2, 22050});
    // One second: 22050 frames of two bytes, the number the summary has to name.
    std::vector<unsigned char> bytes(2 * 22050);
    recording->Read(bytes.data(), bytes.size());
    // The tone's RMS is its amplitude (0.5 x 0.125) over the square root of two: -27.1 dBFS.
    const double expected = Decibels(0.5 * 0.125 / std::sqrt(2.0));
    // Asked for after reading, as the levels describe what has been read so far.
    std::vector<double> levels = recording->ChannelLevels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], expected, 0.1);
    EXPECT_NEAR(levels[1], expected, 0.1);
    char expectedSummary[100];
    // Filled with the measured levels and not with the calculated one, so that a difference in the
    // last printed digit cannot fail the text. The values themselves are checked just above.
    std::snprintf(expectedSummary, sizeof expectedSummary,
                  "input line, 2 channel(s), 22050 frames, level L %.1f dB R %.1f dB", levels[0], levels[1]);
    EXPECT_EQ(recording->Summary(), expectedSummary);
}

}  // namespace
