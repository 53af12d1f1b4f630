// Every loopback test and the wave record test on the healthy simulated station, through the
// built library: each passes with its defaults, with every relay option its catalog offers,
// mono and stereo, and the levels its captions show are the ones the station predicts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/boundary/StationBoundary.h"

namespace {

// Builds a table of test names and settings, runs each row on both sound backends and expects a
// pass. It then compares the decibel levels read from the captions with levels computed from the
// gains of the station's recordings. Captions and recordings are walked in step, so their order
// must agree; a CaptionRule tells which captions count and how many frames were measured. The wave
// record and microphone noise tests have no rule, so separate tests at the end check their
// recording and level.
struct HealthyCase {
    std::string test;
    std::string attributes;
};

void PrintTo(const HealthyCase& row, std::ostream* out) { *out << row.test << " " << row.attributes; }

// Pairs every entry of one list with every entry of the other: five relays and two formats give
// ten rows. An empty list would give no rows at all, so a caller with nothing to vary passes a
// list holding one empty string.
std::vector<HealthyCase> Combinations(const std::string& test, const std::vector<std::string>& first,
                                      const std::vector<std::string>& second) {
    std::vector<HealthyCase> rows;
    for (const std::string& a : first)
        for (const std::string& b : second) rows.push_back({test, a + " " + b});
    return rows;
}

// The RecSrc rows below pick entries 0 and 1 by index, so a third format added here would not
// reach them.
const std::vector<std::string> formats = {"TestRecordingFormat=\"SelectMono\"", "TestRecordingFormat=\"SelectStereo\""};

// Writes each value as a quoted attribute, such as RecSrc="SelectLine", ready to be pasted into
// the command.
std::vector<std::string> Options(const std::string& parameter, const std::vector<std::string>& values) {
    std::vector<std::string> options;
    for (const std::string& value : values) options.push_back(parameter + "=\"" + value + "\"");
    return options;
}

std::vector<HealthyCase> HealthyCases() {
    const std::vector<std::string> relays = {"SelectNA", "SelectSpeaker", "SelectHeadphone", "SelectHpLoCombo",
                                             "SelectAutoMuteHP"};
    std::vector<HealthyCase> rows;
    auto add = [&rows](std::vector<HealthyCase> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    // Combinations takes only two lists, so the third setting, the input, is put in front of each
    // format. Each input gives 5 x 2 = 10 rows.
    for (const char* recSrc : {"SelectMic", "SelectLine"})
        add(Combinations("frequencyResponseTest", Options("FBTRelay", relays),
                         {std::string("RecSrc=\"") + recSrc + "\" " + formats[0],
                          std::string("RecSrc=\"") + recSrc + "\" " + formats[1]}));
    add(Combinations("frequencyResponseTest", {"extFreq=\"0\""}, formats));
    // A copy, so that SelectBoth reaches the distortion rows only and the other tests keep the
    // five relays.
    std::vector<std::string> distortionRelays = relays;
    distortionRelays.push_back("SelectBoth");
    add(Combinations("harmonicDistortionTest", Options("FBTRelay", distortionRelays), formats));
    add(Combinations("harmonicDistortionTest", Options("RecSrc", {"SelectLine", "SelectCD", "SelectAux"}), formats));
    add(Combinations("volumeLoopbackToMicTest", Options("FBTRelay", relays), formats));
    add(Combinations("volumeLoopbackToMicTest", Options("RecSrc", {"SelectLine", "SelectCD", "SelectAux"}), formats));
    add(Combinations("volumeLoopbackToMicTest", {"masterVolume=\"1\""}, formats));
    add(Combinations("internalLoopbackToLineTest", Options("FBTRelay", {"SelectNA", "SelectHpLoCombo"}),
                     {"loopbackToMic=\"1\"", "loopbackToMic=\"0\"", "loopbackToMic=\"1\" noiseTest=\"1\"",
                      "loopbackToMic=\"0\" noiseTest=\"1\""}));
    add({{"micNoiseTest", ""}});
    add(Combinations("headphoneMuteLineTest", Options("fbtAutoMuteHP", {"0", "1"}), formats));
    add(Combinations("fidelityCrosstalkTest", Options("FBTRelay", {"SelectNA", "SelectHpLoCombo"}), {""}));
    for (const char* recSrc : {"SelectMic", "SelectCD", "SelectAux"})
        add(Combinations("lineMuteSpeakerTest",
                         Options("FBTSpeakerSet", {"SelectNA", "SelectSpeaker", "SelectAutoMuteHP"}),
                         {std::string("RecSrc=\"") + recSrc + "\" " + formats[0],
                          std::string("RecSrc=\"") + recSrc + "\" " + formats[1]}));
    add({{"waveRecordTest", ""}, {"harmonicDistortionTest", "removeTed=\"1\""}});
    return rows;
}

// Which captions show which recording's levels, and over how many frames each was measured.
struct CaptionRule {
    // Compared with the row's test name as text, so the spelling must match exactly; otherwise the
    // levels go unchecked without a failure.
    const char* test;
    // Only captions that start with this show levels of the tone.
    const char* prefix;
    // The caption grows with every recording: only the last one counts, and it shows all.
    bool cumulative;
    // Frames of one channel the tone routine analyses: whole recordings, or the first 1500
    // bytes.
    std::size_t framesAnalysed;
    // When set, framesAnalysed is a byte count shared by the channels: 1500 frames in mono, 750
    // for each channel in stereo.
    bool firstBytesOnly;
};

const CaptionRule captionRules[] = {
    {"frequencyResponseTest", "", true, 11025, false},    {"harmonicDistortionTest", "Primary", false, 11025, false},
    {"volumeLoopbackToMicTest", "", false, 11025, false}, {"internalLoopbackToLineTest", "", false, 22050, false},
    {"headphoneMuteLineTest", "", false, 1500, true},     {"fidelityCrosstalkTest", "", false, 22050, false},
    {"lineMuteSpeakerTest", "", false, 1500, true},
};

// Null means the test has no level rule, and the caller then checks only that it passed.
const CaptionRule* RuleFor(const std::string& test) {
    for (const CaptionRule& rule : captionRules)
        if (test == rule.test) return &rule;
    return nullptr;
}

class StationHealthy : public OnBothBackends<HealthyCase> {
protected:
    // The levels shown, in the order of the recordings and their channels.
    std::vector<double> ShownLevels(const CaptionRule& rule) const {
        // An empty prefix matches every caption; "Primary" keeps just the captions that begin with
        // it.
        std::vector<std::string> shown;
        for (const std::string& caption : Captions())
            if (caption.rfind(rule.prefix, 0) == 0) shown.push_back(caption);
        // Captions growing from one to two to three levels would otherwise yield six values for
        // three measurements. The empty check is needed because end() - 1 is invalid on an empty
        // list.
        if (rule.cumulative && !shown.empty()) shown.erase(shown.begin(), shown.end() - 1);
        std::vector<double> levels;
        for (const std::string& caption : shown)
            for (double level : LevelsIn(caption)) levels.push_back(level);
        return levels;
    }
};

TEST_P(StationHealthy, PassesShowingThePredictedLevels) {
    XmlObject result = RunOnStation(Param().test, Param().attributes);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << " " << ErrorTextOf(result) << "\n"
                                         << testing::PrintToString(station->LogLines());
    const CaptionRule* rule = RuleFor(Param().test);
    if (!rule) return;
    std::vector<FinishedRecording> recordings = station->Recordings();
    std::vector<double> shown = ShownLevels(*rule);
    // Runs on across all recordings, as the shown levels form one flat list.
    std::size_t at = 0;
    int compared = 0;
    for (const FinishedRecording& recording : recordings) {
        const int channels = recording.paths.channels;
        const std::size_t frames = rule->firstBytesOnly ? rule->framesAnalysed / channels : rule->framesAnalysed;
        // The index advances in the loop header, so a channel skipped below as too quiet still
        // uses up its shown level.
        for (int c = 0; c < channels; ++c, ++at) {
            ASSERT_LT(at, shown.size()) << testing::PrintToString(Captions());
            // The two contributions are added as amplitudes, before any conversion to decibels.
            const double gain = recording.paths.PathGain(c, 0) + recording.paths.PathGain(c, 1);
            // The station is exact up to the 8-bit rounding, which bends tones below six steps
            // by a few tenths of a dB; a muted check hears only noise.
            const double steps = 128 * recording.referencePeak * gain;
            // With a peak of 1 and a gain of 0.01 this is 1.28 steps, too little to predict a
            // level from.
            if (steps < 2) continue;
            // A sine of amplitude A over N frames has a spectral peak of A x N / 2. For example,
            // 64 steps over 11025 frames give 352800, about 110.95 dB. The product with steps
            // comes first, so the odd frame count is not cut by integer division.
            const double predicted = 20 * std::log10(steps * frames / 2);
            EXPECT_NEAR(shown[at], predicted, steps >= 6 ? 0.1 : 0.3)
                << "recording of " << recording.reference << ", channel " << c;
            ++compared;
        }
    }
    // The assertion in the loop catches too few shown levels; this one catches levels left over.
    EXPECT_EQ(at, shown.size()) << testing::PrintToString(Captions());
    // Without this, a run whose channels were all skipped would pass with nothing compared.
    EXPECT_GT(compared, 0) << "no live tone was measured";
}

// The table holds 93 rows, so two backends make 186 runs.
INSTANTIATE_TEST_SUITE_P(Tests, StationHealthy, testing::Combine(testing::ValuesIn(HealthyCases()), BothBackends()));

TEST_F(StationBoundary, TheWaveRecordTestPlaysItsRecordingBack) {
    XmlObject result = RunOnStation("waveRecordTest", "");
    ASSERT_EQ(StateOf(result), "passed") << ErrorOf(result);
    std::vector<FinishedRecording> recordings = station->Recordings();
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].reference, "<nothing plays>");
    EXPECT_EQ(recordings[0].paths.source, "mic");
    // Five seconds at 22050 frames a second, 110250 frames.
    EXPECT_EQ(recordings[0].frames, 5u * 22050u);
    std::vector<FakePlayer::StartedRun> played = player.StartedRuns();
    ASSERT_FALSE(played.empty());
    // Only the last start is judged, since the player may have been started earlier in the run.
    EXPECT_EQ(played.back().arguments, std::vector<std::string>{"tempfile.wav"});
}

TEST_F(StationBoundary, TheMicrophoneNoiseTestHearsTheMicrophonesHiss) {
    XmlObject result = RunOnStation("micNoiseTest", "");
    ASSERT_EQ(StateOf(result), "passed") << ErrorOf(result);
    std::vector<std::string> captions = Captions();
    ASSERT_FALSE(captions.empty());
    std::vector<double> levels = LevelsIn(captions.back());
    ASSERT_GE(levels.size(), 1u) << captions.back();
    // Four seconds of noise of micNoiseSteps RMS at full input level.
    const double predicted = 10 * std::log10(4 * 22050 * StationPaths::micNoiseSteps * StationPaths::micNoiseSteps);
    // The prediction sums squared samples, which is already a power, hence the factor 10 instead
    // of the 20 used for tone amplitudes. An RMS of one step would give 10 x log10(88200), about
    // 49.5 dB.
    EXPECT_NEAR(levels[0], predicted, 0.2) << captions.back();
}

}  // namespace
