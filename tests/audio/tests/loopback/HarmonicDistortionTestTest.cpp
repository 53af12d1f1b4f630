/*
 * Exercises a distortion check that records one 1 kHz tone and measures it at 1000 Hz and then at
 * its second harmonic, 2000 Hz. Scripted levels show the order of judgement: loudness, likeness of
 * the channels, then the distance down to the harmonic, with later measurements skipped once a
 * rule is broken. Other cases follow prompts, cancelling, relays and mixer writes through passing
 * and failing runs. Logs and scripts outlive a single run, so loops clear or refill them before
 * the next one. One case leaves out the script and analyses synthesized tones.
 */
#include "audio/tests/loopback/HarmonicDistortionTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "audio/component/audioxml.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"
#include "tests/audio/tests/loopback/LoopbackTestHelpers.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The test with its levels scripted: each call of CalculateSignalPower takes the next level
// (and notes what it was asked for); the real analysis runs once the script has run out.
class ScriptedHarmonicDistortion : public ScriptedLevels<HarmonicDistortionTest, int, int, unsigned int> {
public:
    using ScriptedLevels::ScriptedLevels;

    std::vector<std::string> calls;
    // Lets a case cancel the run from inside a measurement, after the recording and before the
    // verdict.
    bool cancelWhileMeasuring = false;

private:
    void Noted(int stride, int first, unsigned int frequency) override {
        calls.push_back(strprintf("%d/%d@%u", stride, first, frequency));
        // Cancelling happens while the level is being taken, so the run itself has to notice it
        // afterwards; the level is still delivered and judged.
        if (cancelWhileMeasuring) Cancel();
    }
};

// Setup writes vol and both playback levels before it selects the input. The selected input's own
// level comes last, so a line recording has two line level writes in this list.
std::vector<std::string> SetupWrites(int input) {
    using namespace mixerlog;
    return {Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half), Source(input), Level(input, half)};
}

std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    // The source goes back to the microphone whatever input was recorded, so there is no parameter
    // as in SetupWrites.
    return {Source(mic), Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half)};
}

// Arguments go channel by channel, as the report prints them, while the scripted levels go primary
// left, primary right, secondary left, secondary right. Values are passed as text so that a row
// fixes the exact digits. A level that was not measured is expected as 0.
std::string Report(const char* primaryLeft, const char* secondaryLeft, const char* primaryRight,
                   const char* secondaryRight) {
    return strprintf(
        "<br>Primary(L)   : %s\n<br>Secondary(L) : %s\n<br>Primary(R)   : %s\n<br>Secondary(R) : %s\n<br>\n",
        primaryLeft, secondaryLeft, primaryRight, secondaryRight);
}

class HarmonicDistortion : public LoopbackBench {
protected:
    void SetUp() override {
        // The base set-up comes first, since the lines after it use the bench it prepares.
        LoopbackBench::SetUp();
        // Any recording will do while the levels are scripted.
        recorder.Script({std::vector<unsigned char>(2205, 128)});
    }

    ScriptedHarmonicDistortion test{&card};
};

struct LevelCase {
    const char* label;
    const char* format;
    // Mono takes two values and stereo four; rows that fail on the primary stop after one or two.
    std::vector<long double> levels;  // in the order the test asks for them
    const char* channelDiff;
    const char* state;
    std::string report;  // "" for a pass
    // Compared in full, so an extra measurement after a failed check is caught even if the verdict
    // is right.
    std::vector<std::string> calls;
};

// Failure messages name the row, not its bytes.
void PrintTo(const LevelCase& row, std::ostream* out) { *out << row.label; }

class HarmonicDistortionLevels : public HarmonicDistortion, public testing::WithParamInterface<LevelCase> {};

TEST_P(HarmonicDistortionLevels, PrimaryMustBeLoudTheChannelsAlikeAndTheHarmonicFarEnoughBelow) {
    const LevelCase& row = GetParam();
    test.levels.assign(row.levels.begin(), row.levels.end());
    XmlObject result = RunTest(test, {{xmldef::retries, "0"},
                                      {audioxml::TestRecordingFormat, row.format},
                                      {audioxml::channelDiff, row.channelDiff}});
    EXPECT_EQ(State(result), row.state);
    // The three rules share one error description, so the report and the list of calls are what
    // tell the failures apart.
    EXPECT_EQ(ErrorDescription(result), row.report.empty() ? "" : "Insufficient signal power");
    EXPECT_EQ(ErrorReport(result), row.report);
    EXPECT_EQ(test.calls, row.calls);
}

// The limits are inclusive: 80 - 60 = 20 passes, while 80 - 60.01 = 19.99 is too close. Between
// the channels 85 - 65 = 20 passes and 85.01 - 65 = 20.01 fails before the harmonic is measured.
// The row with a weak right primary allows a channel difference of 100, so its failure can come
// from the minimum alone. In the last row the left side has 85 - 60 = 25 to spare and 70 - 50.01 =
// 19.99 on the right fails by itself.
INSTANTIATE_TEST_SUITE_P(Levels, HarmonicDistortionLevels,
                         testing::Values(LevelCase{"mono exactly twenty below passes",
                                                   "SelectMono",
                                                   {80, 60},
                                                   "20",
                                                   xmldef::passed,
                                                   "",
                                                   {"1/0@1000", "1/0@2000"}},
                                         LevelCase{"mono a hundredth too close fails",
                                                   "SelectMono",
                                                   {80, 60.01},
                                                   "20",
                                                   xmldef::failed,
                                                   Report("80", "60.01", "0", "0"),
                                                   {"1/0@1000", "1/0@2000"}},
                                         LevelCase{"mono weak primary fails unmeasured",
                                                   "SelectMono",
                                                   {59.5},
                                                   "20",
                                                   xmldef::failed,
                                                   Report("59.5", "0", "0", "0"),
                                                   {"1/0@1000"}},
                                         LevelCase{"mono primary exactly at the minimum",
                                                   "SelectMono",
                                                   {60, 40},
                                                   "20",
                                                   xmldef::passed,
                                                   "",
                                                   {"1/0@1000", "1/0@2000"}},
                                         LevelCase{"stereo minimum comes first",
                                                   "SelectStereo",
                                                   {80, 59.5},
                                                   "100",
                                                   xmldef::failed,
                                                   Report("80", "0", "59.5", "0"),
                                                   {"2/0@1000", "2/1@1000"}},
                                         LevelCase{"stereo channels twenty apart pass",
                                                   "SelectStereo",
                                                   {85, 65, 60, 45},
                                                   "20",
                                                   xmldef::passed,
                                                   "",
                                                   {"2/0@1000", "2/1@1000", "2/0@2000", "2/1@2000"}},
                                         LevelCase{"stereo channels too far apart",
                                                   "SelectStereo",
                                                   {85.01, 65},
                                                   "20",
                                                   xmldef::failed,
                                                   Report("85.01", "0", "65", "0"),
                                                   {"2/0@1000", "2/1@1000"}},
                                         LevelCase{"stereo right harmonic too close",
                                                   "SelectStereo",
                                                   {85, 70, 60, 50.01},
                                                   "20",
                                                   xmldef::failed,
                                                   Report("85", "60", "70", "50.01"),
                                                   {"2/0@1000", "2/1@1000", "2/0@2000", "2/1@2000"}}),
                         LabelAsTestName());

TEST_F(HarmonicDistortion, PlaysTheReferenceToneAndShowsPrimaryThenSecondary) {
    // Chosen to pass: the channels are 20 apart, and both harmonics lie 25 below their primary.
    test.levels = {85, 65, 60, 40};
    XmlObject result = RunTest(test, {{audioxml::TestRecordingFormat, "SelectStereo"}});
    EXPECT_EQ(State(result), xmldef::passed);
    EXPECT_THAT(PlayedFiles(), ElementsAre("1KM208L.WAV"));
    // Four measurements share a single recording; the harmonic is not recorded separately.
    ASSERT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(recorder.Requests()[0].milliseconds, 500);
    EXPECT_TRUE(recorder.Requests()[0].stereo);
    EXPECT_THAT(OperationCaptions(), ElementsAre("Primary dB((L)eft): 85.00, dB((R)ight): 65.00",
                                                 "Secondary dB((L)eft): 60.00, dB((R)ight): 40.00"));
}

TEST_F(HarmonicDistortion, RetryPromptOnlyWhenAnotherTryFollows) {
    struct Row {
        const char* retries;
        std::vector<std::string> prompts;
    } rows[] = {{"0", {}},
                {"2", {"Connect the equipment appropriately", "Connect the equipment appropriately (try #2)"}}};
    for (const Row& row : rows) {
        ScriptedHarmonicDistortion failing(&card);
        // 50 is under the 60 dB minimum, so a try fails after taking one level. Three values cover
        // the longest row, one try plus two retries.
        failing.levels = {50, 50, 50};
        // Prompts of the previous row are still in the list, so the comparison starts behind them.
        std::size_t before = PromptMessages().size();
        XmlObject result = RunTest(failing, {{xmldef::retries, row.retries}});
        EXPECT_EQ(State(result), xmldef::failed);
        std::vector<std::string> prompts = PromptMessages();
        EXPECT_EQ(std::vector<std::string>(prompts.begin() + before, prompts.end()), row.prompts) << row.retries;
    }
}

// The level of 50 would count as a failure with two retries left. Cancelling must win over it: the
// state is canceled, no prompt appears and no second recording is made.
TEST_F(HarmonicDistortion, CancelledTryAsksNothingSinceNoTryFollows) {
    test.levels = {50};
    test.cancelWhileMeasuring = true;
    XmlObject result = RunTest(test, {{xmldef::retries, "2"}});
    EXPECT_EQ(State(result), xmldef::canceled);
    EXPECT_THAT(PromptMessages(), IsEmpty());
    EXPECT_EQ(recorder.Requests().size(), 1u);
}

TEST_F(HarmonicDistortion, RemovePromptFollowsTheCleanupOfAPassOnlyWhenAsked) {
    std::size_t writesAtPrompt = 0;
    // Samples the length of the mixer log at the moment a prompt arrives, which turns the order of
    // two separate logs into a number that can be checked later.
    host.OnEvent([&](const std::string& event) {
        if (event.rfind("<diagPrompt", 0) == 0) writesAtPrompt = mixer->Writes().size();
        return std::string();
    });
    test.levels = {80, 50};
    RunTest(test);
    EXPECT_THAT(PromptMessages(), IsEmpty());
    // Restarts the count for the second run, so the number noted at the prompt covers that run
    // alone.
    mixer->ClearWrites();
    test.levels = {80, 50};
    EXPECT_EQ(State(RunTest(test, {{audioxml::removeTed, "1"}})), xmldef::passed);
    EXPECT_THAT(PromptMessages(), ElementsAre("Disconnect the TED from the unit"));
    // Setup makes six writes and clean-up five, so the prompt has to find 11. A prompt shown
    // before clean-up would have noted 6.
    EXPECT_EQ(writesAtPrompt, mixer->Writes().size()) << "shown once the card is put back";
}

TEST_F(HarmonicDistortion, RelayOptionWritesItsWordInSetupAndReleasesTheRelaysInCleanup) {
    // SelectBoth combines the words of two other options: 0x04 for the speaker and 0x40 for auto
    // mute give 0x44. The closing 0 is the release in clean-up and appears for options that set
    // nothing as well.
    struct Row {
        const char* option;
        std::vector<int> writes;
    } rows[] = {{"SelectNA", {0}},         {"SelectSpeaker", {0x04, 0}}, {"SelectAutoMuteHP", {0x40, 0}},
                {"SelectBoth", {0x44, 0}}, {"SelectHeadphone", {0}},     {"SelectHpLoCombo", {0x05, 0}}};
    for (const Row& row : rows) {
        ports->ClearAccesses();
        // Two levels make up one mono run, so they are refilled for each row. 50 lies 30 below 80,
        // which keeps the verdict out of the way of the relay check.
        test.levels = {80, 50};
        EXPECT_EQ(State(RunTest(test, {{audioxml::FBTRelay, row.option}})), xmldef::passed);
        EXPECT_EQ(RelayWrites(), row.writes) << row.option;
    }
}

TEST_F(HarmonicDistortion, MixerGoesThroughSetupThenCleanupForEachRecordingInput) {
    struct Row {
        const char* option;
        int channel;
    } rows[] = {{"SelectMic", mixerlog::mic},
                {"SelectLine", mixerlog::line},
                {"SelectCD", mixerlog::cd},
                {"SelectAux", mixerlog::video}};
    for (const Row& row : rows) {
        // Without clearing, the exact comparison below would also see the writes of the previous
        // input.
        mixer->ClearWrites();
        test.levels = {80, 50};
        RunTest(test, {{audioxml::RecSrc, row.option}});
        EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(row.channel), CleanupWrites())) << row.option;
    }
}

TEST_F(HarmonicDistortion, SynthesizedToneIsJudgedAgainstItsOwnSecondHarmonic) {
    // Capturing starts before the runs, so the lines they print are there to be searched.
    BenchDebugLog& debug = CaptureDebugOutput();
    HarmonicDistortionTest real(&card);
    // A harmonic at 3 against 60 is a ratio of 20, about 26 dB down, and passes. At 10 the ratio
    // is 6, about 15.6 dB down, which is too close.
    std::vector<std::vector<SynthesizedTone>> clean = {{{1000, 60}, {2000, 3}}};
    std::vector<std::vector<SynthesizedTone>> distorted = {{{1000, 60}, {2000, 10}}};
    recorder.Script({SynthesizeRecording(11025, clean)});
    EXPECT_EQ(State(RunTest(real)), xmldef::passed);
    EXPECT_THAT(debug.Lines(), testing::Contains(HasSubstr("One Channel DB(L): ")));
    recorder.Script({SynthesizeRecording(11025, distorted)});
    XmlObject result = RunTest(real, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorDescription(result), "Insufficient signal power");
    // The recording is mono, so the right channel is not measured and stays 0 in the report.
    EXPECT_THAT(ErrorReport(result), HasSubstr("<br>Primary(R)   : 0\n"));
}

TEST_F(HarmonicDistortion, FailedRecordingCleansUpBeforeTheErrorLeaves) {
    struct Row {
        bool recorderInstalled;
        const char* error;
    } rows[] = {{false, "Function not implemented"}, {true, "Record failed"}};
    for (const Row& row : rows) {
        // The first row has no recorder at all; the second has one that accepts the request and
        // then fails to deliver. The failing fetch is set for both rows but matters just for the
        // second.
        SoundCard::SetRecordingSource(row.recorderInstalled ? &recorder : nullptr);
        recorder.SetFetchFails(true);
        mixer->ClearWrites();
        ports->ClearAccesses();
        XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, "SelectBoth"}});
        EXPECT_EQ(ErrorDescription(result), row.error);
        // Whichever way the recording fails, the mixer must have gone through the full clean-up by
        // the time the result is returned.
        EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(mixerlog::mic), CleanupWrites())) << row.error;
        EXPECT_EQ(RelayWrites(), (std::vector<int>{0x44, 0})) << row.error;
        // No level may be asked for when there is no recording to analyse.
        EXPECT_THAT(test.calls, IsEmpty());
    }
}

}  // namespace
