/*
 * Exercises the headphone mute measurement on the simulated bench: one recording is made while the
 * jack is occupied, a second after it has been freed, and each is compared with a 60 dB limit.
 * Most cases script the levels, so the limits can be hit exactly, while the last case leaves the
 * script empty and sends synthesized bytes through the real analysis. Results are read from the
 * returned XML, from the captions and prompts the host logged, and from the mixer and relay
 * writes. The order of those writes matters, since the expected lists are compared element by
 * element.
 */
#include "audio/tests/loopback/HeadphoneMuteLineTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "audio/component/audioxml.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"
#include "tests/audio/tests/loopback/LoopbackTestHelpers.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The test with its levels scripted: each call of CalculateSignalPower takes the next level,
// and the real analysis runs once the script has run out.
class ScriptedHeadphoneTest : public ScriptedLevels<HeadphoneMuteLineTest, int, int> {
public:
    using ScriptedLevels::ScriptedLevels;

    // Reads the length the last run left in the inherited field, so call it after RunTest. A
    // 3000-byte recording is expected to leave 1500 here.
    unsigned int AnalysedLength() const { return waveDataLength; }

    std::vector<std::pair<int, int>> calls;

private:
    // Keeps the arguments in call order. Mono gives (1, 0) per check; stereo gives (2, 0) and then
    // (2, 1), because the two channels are interleaved and the right one starts one sample later.
    void Noted(int stride, int first) override { calls.emplace_back(stride, first); }
};

const char removePlug[] = "Remove TED from headphone";

// Mixer writes expected before a try measures anything, in this exact order. The main volume is
// written twice, so both entries are needed. At half, Level spells the value as 50 * 256 + 50 =
// 12850, or 0x3232.
std::vector<std::string> SetupWrites() {
    using namespace mixerlog;
    return {Source(line), Level(line, half), Level(vol, half), Level(pcm, half), Level(vol, half)};
}

// Writes expected when a try ends, passed or failed: the microphone becomes the recording source
// again and the levels go back to half. The order is not the reverse of SetupWrites.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half)};
}

class HeadphoneMuteLine : public LoopbackBench {
protected:
    void SetUp() override {
        // The base creates the mixer, ports and player and registers the component, all of which
        // RunTest relies on.
        LoopbackBench::SetUp();
        // Any recording will do while the levels are scripted.
        recorder.Script({std::vector<unsigned char>(2205, 128)});
    }

    ScriptedHeadphoneTest test{&card};
};

// One try described by its levels and outcome. Mono uses one level per check and stereo two, left
// first. A row that fails while muted lists levels, captions and recordings for that check alone,
// because the live one is not reached.
struct LevelCase {
    const char* label;
    const char* format;
    std::vector<long double> levels;  // muted check first, then the live one
    const char* state;
    const char* error;  // "" for a pass
    std::vector<std::string> captions;
    std::size_t recordings;
};

class HeadphoneMuteLineLevels : public HeadphoneMuteLine, public testing::WithParamInterface<LevelCase> {};

TEST_P(HeadphoneMuteLineLevels, MutedMustStayBelowAndLiveMustReachTheLimit) {
    const LevelCase& row = GetParam();
    test.levels.assign(row.levels.begin(), row.levels.end());
    // No retries means a single try. A second one would find the level script used up and fall
    // through to the real analysis.
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, row.format}});
    EXPECT_EQ(State(result), row.state);
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_EQ(OperationCaptions(), row.captions);
    // The first character of "" is the terminator, so this branch runs for failing rows only.
    if (*row.error) {
        // A failed check ends the try, so the last caption belongs to the check that failed, and
        // the error text must repeat it.
        EXPECT_THAT(ErrorText(result), HasSubstr(row.captions.back()));
    }
    EXPECT_EQ(recorder.Requests().size(), row.recordings);
    // The operator frees the jack only once the muted check has passed.
    EXPECT_EQ(PromptMessages().size(), row.recordings == 2 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HeadphoneMuteLineLevels,
    testing::Values(
        LevelCase{"MonoJustBelowWhileMutedAndAtTheLimitLivePasses",
                  audioxml::SelectMono,
                  {59.99L, 60.0L},
                  xmldef::passed,
                  "",
                  {"dB: measured 59.99, expected < 60", "dB: measured 60.00, expected > 60"},
                  2},
        LevelCase{"MonoAtTheLimitWhileMutedFails",
                  audioxml::SelectMono,
                  {60.0L},
                  xmldef::failed,
                  "High db value",
                  {"dB: measured 60.00, expected < 60"},
                  1},
        LevelCase{"MonoJustBelowLiveFails",
                  audioxml::SelectMono,
                  {12.5L, 59.99L},
                  xmldef::failed,
                  "Low db value",
                  {"dB: measured 12.50, expected < 60", "dB: measured 59.99, expected > 60"},
                  2},
        LevelCase{"StereoLeakOnTheRightAloneFails",
                  audioxml::SelectStereo,
                  {12.0L, 60.0L},
                  xmldef::failed,
                  "High db value",
                  {"dB: measured (L)12.00 (R)60.00, expected < 60"},
                  1},
        LevelCase{"StereoLiveRightMissingFails",
                  audioxml::SelectStereo,
                  {1.0L, 2.0L, 75.0L, 59.99L},
                  xmldef::failed,
                  "Low db value",
                  {"dB: measured (L)1.00 (R)2.00, expected < 60", "dB: measured (L)75.00 (R)59.99, expected > 60"},
                  2},
        LevelCase{"StereoBothChannelsRightPasses",
                  audioxml::SelectStereo,
                  {59.99L, 59.99L, 60.0L, 60.0L},
                  xmldef::passed,
                  "",
                  {"dB: measured (L)59.99 (R)59.99, expected < 60", "dB: measured (L)60.00 (R)60.00, expected > 60"},
                  2}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.label; });

TEST_F(HeadphoneMuteLine, EachFormatMeasuresItsChannelsAndRecordsOneSecondOfTheReferenceTone) {
    test.levels = {1.0L, 70.0L};
    RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_THAT(test.calls, ElementsAre(std::make_pair(1, 0), std::make_pair(1, 0)));
    EXPECT_THAT(PlayedFiles(), ElementsAre("1KM208L.WAV", "1KM208L.WAV"));
    ASSERT_EQ(recorder.Requests().size(), 2u);
    for (const SynthesizedRecorder::Request& request : recorder.Requests()) {
        EXPECT_EQ(request.file, "tempfile.wav");
        EXPECT_EQ(request.milliseconds, 1000);
        EXPECT_FALSE(request.stereo);
    }

    // Calls pile up across runs, so the mono pairs have to go before the stereo run is compared.
    test.calls.clear();
    test.levels = {1.0L, 2.0L, 70.0L, 71.0L};
    RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, audioxml::SelectStereo}});
    EXPECT_THAT(test.calls,
                ElementsAre(std::make_pair(2, 0), std::make_pair(2, 1), std::make_pair(2, 0), std::make_pair(2, 1)));
    EXPECT_TRUE(recorder.Requests().back().stereo);
}

TEST_F(HeadphoneMuteLine, OperatorFreesTheJackWithoutTheFixture) {
    test.levels = {10.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), xmldef::passed);
    EXPECT_THAT(PromptMessages(), ElementsAre(removePlug));
    // The messages alone do not show the buttons, so the prompt is parsed again to check that OK
    // is its only option. The size assertions stop the test before an index could go out of range.
    std::vector<XmlObject> prompts;
    for (const std::string& text : host.EventsTagged(xmldef::diagPrompt)) prompts.emplace_back(text);
    ASSERT_EQ(prompts.size(), 1u);
    std::vector<XmlObject> options = prompts[0].FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].GetAttributeValue(xmldef::caption, ""), "OK");
    EXPECT_THAT(ports->Accesses(), IsEmpty()) << "no handshake and no relay without the fixture";
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(), CleanupWrites()));
}

TEST_F(HeadphoneMuteLine, FixtureOccupiesThenFreesTheJackAndLeavesItFreed) {
    test.levels = {10.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::fbtAutoMuteHP, "1"}});
    EXPECT_EQ(State(result), xmldef::passed);
    EXPECT_THAT(PromptMessages(), IsEmpty());
    // The first write occupies the jack for the muted check and the second frees it for the live
    // one.
    EXPECT_THAT(RelayWrites(), ElementsAre(0x00, 0x40));
    // Clean-up writes nothing more to the relay, so the register still holds the freed value after
    // the run.
    EXPECT_EQ(ports->Register(0x1292), 0x40);
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(), CleanupWrites()));
}

TEST_F(HeadphoneMuteLine, FailedTryCleansUpWithoutARetryPromptAndTheNextTryStartsAfresh) {
    // Both levels go to muted checks: the first try fails at 60.0, and the second try takes the
    // other value for its own muted check. No retry count is given, and the expected writes show
    // two tries.
    test.levels = {60.0L, 60.0L};
    XmlObject result = RunTest(test, {{audioxml::fbtAutoMuteHP, "1"}});
    EXPECT_EQ(State(result), xmldef::failed);
    EXPECT_EQ(ErrorDescription(result), "High db value");
    EXPECT_THAT(PromptMessages(), IsEmpty());
    EXPECT_THAT(RelayWrites(), ElementsAre(0x00, 0x00)) << "each try occupies the jack; none frees it";
    std::vector<std::string> oneTry = Joined(SetupWrites(), CleanupWrites());
    EXPECT_EQ(mixer->Writes(), Joined(oneTry, oneTry));
}

TEST_F(HeadphoneMuteLine, RecordingThatCannotBeFetchedFailsAfterCleanUp) {
    recorder.SetFetchFails(true);
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), xmldef::failed);
    EXPECT_EQ(ErrorDescription(result), "Record failed");
    // The failure comes before any level is computed, yet the mixer must still be restored.
    EXPECT_THAT(test.calls, IsEmpty());
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(), CleanupWrites()));
}

// No levels are scripted here, so the real analysis runs from the first call.
TEST_F(HeadphoneMuteLine, OnlyTheOpeningOfEachRecordingIsJudged) {
    // Three thousand mono bytes: silent while they are judged, then a loud tone that would fail
    // the muted check; the live recording carries its tone in the judged part only.
    std::vector<unsigned char> lateTone(3000, 128);
    std::vector<unsigned char> tone = SynthesizeRecording(1500, {{{1000.0, 64.0}}});
    // The tone fills bytes 1500 to 2999, exactly the half beyond the judged part.
    std::copy(tone.begin(), tone.end(), lateTone.begin() + 1500);
    std::vector<unsigned char> earlyTone(3000, 128);
    std::copy(tone.begin(), tone.end(), earlyTone.begin());
    recorder.Script({lateTone, earlyTone});
    // Capture has to start before the run, or its analysis lines would be missed.
    BenchDebugLog& debug = CaptureDebugOutput();
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    EXPECT_EQ(test.AnalysedLength(), 1500u);
    ASSERT_EQ(OperationCaptions().size(), 2u);
    // Silence has zero power, which has no logarithm; the expected level for it is -99, well below
    // the limit.
    EXPECT_EQ(OperationCaptions()[0], "dB: measured -99.00, expected < 60");
    // 64 steps over 1500 frames on the bin: 20 log10(64 * 1500 / 2), about 93.6 dB.
    EXPECT_THAT(OperationCaptions()[1], HasSubstr("dB: measured 93.6"));
    std::vector<std::string> analysis;
    // The log may hold other lines, so only the power reports are kept, one for each recording.
    for (const std::string& line : debug.Lines())
        if (line.find("Total Power") != std::string::npos) analysis.push_back(line);
    ASSERT_EQ(analysis.size(), 2u);
    EXPECT_THAT(analysis[0], HasSubstr("Total Power    : 0\nOne Channel DB : -99\n"));
}

}  // namespace
