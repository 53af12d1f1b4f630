/*
 * Runs the volume loopback test on the bench's sound card and checks its verdict, error text,
 * mixer and relay writes, prompts and recordings. Most tests script the levels, so the recorded
 * bytes do not matter and only the comparison between steps is exercised; one test feeds
 * synthesized tones to the unscripted class instead. Expected mixer writes are joined from setup,
 * step and cleanup lists in the order a run makes them. Levels are used up as they are measured,
 * so each further run needs a refill.
 */
#include "audio/tests/loopback/VolumeLoopbackToMicTest.h"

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
using testing::IsEmpty;

namespace {

// The test with its levels scripted: each call of CalculateSignalPower takes the next level;
// the real analysis runs once the script has run out.
class ScriptedVolumeLoopback : public ScriptedLevels<VolumeLoopbackToMicTest, int, int> {
public:
    using ScriptedLevels::ScriptedLevels;

    std::vector<std::string> calls;

private:
    // Keeps one entry per measured channel as stride/first, so "2/1" is the second of two
    // interleaved channels, the right one.
    void Noted(int stride, int first) override { calls.push_back(strprintf("%d/%d", stride, first)); }
};

std::vector<std::string> SetupWrites(int input) {
    using namespace mixerlog;
    return {Level(vol, half), Level(pcm, half), Source(input), Level(input, half)};
}

std::vector<std::string> StepWrites(int channel) {
    using namespace mixerlog;
    return {Level(channel, quarter), Level(channel, half), Level(channel, threeQuarters)};
}

// Takes no parameter because cleanup is the same whichever input was recorded or stepped: the
// microphone ends up as the source even after a line or CD run.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half),
            Level(mic, half), Level(cd, half),  Source(mic)};
}

class VolumeLoopback : public LoopbackBench {
protected:
    // One silent recording is enough for any number of steps, since the recorder hands out its
    // last one again when the script has run out.
    void SetUp() override {
        LoopbackBench::SetUp();
        // Any recording will do while the levels are scripted.
        recorder.Script({std::vector<unsigned char>(2205, 128)});
    }

    ScriptedVolumeLoopback test{&card};
};

struct LevelCase {
    const char* label;
    const char* format;
    // One level per step in mono, two in stereo with the left one first.
    std::vector<long double> levels;
    const char* state;
    const char* report;  // "" for a pass
    std::size_t recordings;
};

// Failure messages name the row, not its bytes.
void PrintTo(const LevelCase& row, std::ostream* out) { *out << row.label; }

class VolumeLoopbackLevels : public VolumeLoopback, public testing::WithParamInterface<LevelCase> {};

TEST_P(VolumeLoopbackLevels, EachStepMustReachTheWholeDecibelsOfTheOneBefore) {
    const LevelCase& row = GetParam();
    test.levels.assign(row.levels.begin(), row.levels.end());
    // Without retries a failing row ends after its first try, so the number of recordings is the
    // number of steps reached.
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, row.format}});
    EXPECT_EQ(State(result), row.state);
    EXPECT_EQ(ErrorDescription(result), *row.report ? "Insufficient signal power" : "");
    EXPECT_EQ(ErrorReport(result), row.report);
    EXPECT_EQ(recorder.Requests().size(), row.recordings) << "no step is measured after the failing one";
}

// Each step is compared with the whole decibels of the step before in its own channel: 70.9 sets a
// limit of 70, so 70.2 passes and 69.99 fails. The first step has none before it and is held to
// 60. In the last row the left 70.20 is enough but the right 69.90 misses 70, and the report then
// gives both channels.
INSTANTIATE_TEST_SUITE_P(
    Levels, VolumeLoopbackLevels,
    testing::Values(
        LevelCase{"rising by fractions passes", "SelectMono", {70.9, 70.2, 71.5}, xmldef::passed, "", 3},
        LevelCase{"a hundredth below the whole decibels fails",
                  "SelectMono",
                  {70.9, 69.99},
                  xmldef::failed,
                  "dB((L)eft): 69.99",
                  2},
        LevelCase{"first step exactly at the minimum", "SelectMono", {60, 60, 60}, xmldef::passed, "", 3},
        LevelCase{"first step below the minimum", "SelectMono", {59.99}, xmldef::failed, "dB((L)eft): 59.99", 1},
        LevelCase{"stereo both rising", "SelectStereo", {70.9, 65.5, 70.1, 65.2, 72, 66}, xmldef::passed, "", 3},
        LevelCase{"stereo right falling alone",
                  "SelectStereo",
                  {70.9, 70.9, 70.2, 69.9},
                  xmldef::failed,
                  "dB((L)eft): 70.20, dB((R)ight): 69.90",
                  2}),
    LabelAsTestName());

TEST_F(VolumeLoopback, StepsTheRecordingInputOrTheMasterVolumeAndPutsEverythingBack) {
    struct Row {
        const char* masterVolume;
        const char* source;
        int input;
        // The channel that goes through the three step levels: the recording input itself, or the
        // master volume when masterVolume is 1, while the input stays at half.
        int stepped;
    } rows[] = {{"0", "SelectMic", mixerlog::mic, mixerlog::mic},
                {"0", "SelectLine", mixerlog::line, mixerlog::line},
                {"0", "SelectCD", mixerlog::cd, mixerlog::cd},
                {"0", "SelectAux", mixerlog::video, mixerlog::video},
                {"1", "SelectLine", mixerlog::line, mixerlog::vol}};
    for (const Row& row : rows) {
        mixer->ClearWrites();
        test.levels = {70, 71, 72};
        XmlObject result = RunTest(test, {{audioxml::masterVolume, row.masterVolume}, {audioxml::RecSrc, row.source}});
        EXPECT_EQ(State(result), xmldef::passed);
        EXPECT_EQ(mixer->Writes(), Joined(Joined(SetupWrites(row.input), StepWrites(row.stepped)), CleanupWrites()))
            << row.source << " master " << row.masterVolume;
    }
}

TEST_F(VolumeLoopback, PlaysTheReferenceToneForEachStepAndRecordsHalfASecond) {
    test.levels = {70, 71, 72, 73, 74, 75};
    RunTest(test, {{audioxml::TestRecordingFormat, "SelectStereo"}});
    EXPECT_THAT(PlayedFiles(), ElementsAre("1KM208L.WAV", "1KM208L.WAV", "1KM208L.WAV"));
    ASSERT_EQ(recorder.Requests().size(), 3u);
    for (const SynthesizedRecorder::Request& request : recorder.Requests()) {
        EXPECT_EQ(request.milliseconds, 500);
        EXPECT_TRUE(request.stereo);
    }
    EXPECT_THAT(test.calls, ElementsAre("2/0", "2/1", "2/0", "2/1", "2/0", "2/1"));
}

TEST_F(VolumeLoopback, SynthesizedRecordingsOfARisingAndAFallingTone) {
    VolumeLoopbackToMicTest real(&card);
    // 11025 frames are half a second at 22050 per second. Each doubling of the amplitude adds
    // about 6 dB, so 10, 20, 40 rises at each step, while 40, 20 falls at the second and ends the
    // run there.
    auto tone = [](double amplitude) { return SynthesizeRecording(11025, {{{1000, amplitude}}}); };
    recorder.Script({tone(10), tone(20), tone(40)});
    EXPECT_EQ(State(RunTest(real)), xmldef::passed);
    recorder.Script({tone(40), tone(20)});
    XmlObject result = RunTest(real, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorDescription(result), "Insufficient signal power");
    // Three requests from the passing run and two from the failing one; a new script does not
    // clear the request log.
    EXPECT_EQ(recorder.Requests().size(), 5u);
}

TEST_F(VolumeLoopback, RelayOptionWritesItsWordInSetupAndReleasesTheRelaysInCleanup) {
    struct Row {
        const char* option;
        // The relay values in the order written: the option's word from setup if it has one, then
        // the 0 from cleanup.
        std::vector<int> writes;
    } rows[] = {{"SelectNA", {0}},
                {"SelectSpeaker", {0x04, 0}},
                {"SelectHeadphone", {0}},
                {"SelectHpLoCombo", {0x05, 0}},
                {"SelectAutoMuteHP", {0x40, 0}}};
    for (const Row& row : rows) {
        ports->ClearAccesses();
        test.levels = {70, 71, 72};
        EXPECT_EQ(State(RunTest(test, {{audioxml::FBTRelay, row.option}})), xmldef::passed);
        EXPECT_EQ(RelayWrites(), row.writes) << row.option;
    }
}

TEST_F(VolumeLoopback, FailedTryCleansUpAndAsksForTheEquipmentOnlyBeforeAnotherTry) {
    // One level for each of the two tries, as 50 is below the minimum of 60 and ends a try at its
    // first step.
    test.levels = {50, 50};
    XmlObject result = RunTest(test, {{xmldef::retries, "1"}, {audioxml::userPrompt, "Plug the loopback cable in"}});
    EXPECT_EQ(State(result), xmldef::failed);
    EXPECT_THAT(PromptMessages(), ElementsAre("Plug the loopback cable in"));
    std::vector<std::string> oneTry = Joined(
        Joined(SetupWrites(mixerlog::mic), {mixerlog::Level(mixerlog::mic, mixerlog::quarter)}), CleanupWrites());
    EXPECT_EQ(mixer->Writes(), Joined(oneTry, oneTry));
}

TEST_F(VolumeLoopback, RemovePromptAfterAPassOnlyWhenAsked) {
    test.levels = {70, 71, 72};
    RunTest(test);
    EXPECT_THAT(PromptMessages(), IsEmpty());
    test.levels = {70, 71, 72};
    RunTest(test, {{audioxml::removeTed, "1"}, {audioxml::removePrompt, "Take the fixture off"}});
    EXPECT_THAT(PromptMessages(), ElementsAre("Take the fixture off"));
}

TEST_F(VolumeLoopback, WithoutARecorderTheFirstStepFailsAndCleansUp) {
    // Takes away the recorder the fixture installed. No levels are scripted because the step fails
    // at recording, before anything is measured; its mixer level is already written by then, so
    // one step level stands between setup and cleanup.
    SoundCard::SetRecordingSource(nullptr);
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, "SelectSpeaker"}});
    EXPECT_EQ(ErrorDescription(result), "Function not implemented");
    EXPECT_EQ(mixer->Writes(),
              Joined(Joined(SetupWrites(mixerlog::mic), {mixerlog::Level(mixerlog::mic, mixerlog::quarter)}),
                     CleanupWrites()));
    EXPECT_EQ(RelayWrites(), (std::vector<int>{0x04, 0}));
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

}  // namespace
