/*
 * Checks the measurement of whether a plugged line jack mutes the speaker: the first recording
 * must stay below 65 dB, then the operator is asked to remove the cable and the second must reach
 * 65 dB. Scripted levels drive most cases, and synthesized stereo bytes through the real analysis
 * show how much of a recording is judged. Further cases vary the recording input and the speaker
 * relays, and cover retries and a recording that cannot be fetched. The host, mixer and port logs
 * supply the evidence, so the expected prompts and writes are listed in the order they must occur.
 */
#include "audio/tests/loopback/LineMuteSpeakerTest.h"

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
class ScriptedLineMuteTest : public ScriptedLevels<LineMuteSpeakerTest, int> {
public:
    using ScriptedLevels::ScriptedLevels;

    // Counts bytes over both channels, not frames: 1500 in stereo stands for 750 frames. Valid
    // after a run.
    unsigned int AnalysedLength() const { return waveDataLength; }

    // The channel count in force and the channel asked for, per call.
    std::vector<std::pair<int, int>> calls;

private:
    // The call carries only the first sample's index, so the channel count is read from the
    // inherited field at the moment of the call. Mono gives (1, 0); stereo gives (2, 0), then (2,
    // 1).
    void Noted(int first) override { calls.emplace_back(recordedChannels, first); }
};

// Shown between the muted and the live check. On a later try the message carries a suffix such as
// " (try #2)".
const char removeCable[] = "Please COMPLETELY remove loopback cable from both Line In and Line Out jacks";
// Shown between tries when the request has no userPrompt attribute; otherwise the host's own text
// takes its place.
const char defaultInstruction[] =
    "Please connect the internal speaker cable to aux-in or CD-in, and connect an external loopback cable from "
    "line-out to line-in.";

// Writes expected at the start of a try. The chosen input becomes the only source and is set to
// half, followed by the playback channels, with the main volume written twice.
std::vector<std::string> SetupWrites(int recordedChannel) {
    using namespace mixerlog;
    return {Source(recordedChannel), Level(recordedChannel, half), Level(vol, half), Level(pcm, half),
            Level(vol, half)};
}

// Takes no channel because clean-up goes back to the microphone whichever input was recorded, and
// sets that input's level as well.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(mic, half), Level(vol, half), Level(pcm, half), Level(vol, half)};
}

// The mixer log of one complete try. A run with several tries logs this sequence once for each.
std::vector<std::string> RunWrites(int recordedChannel) {
    std::vector<std::string> writes = SetupWrites(recordedChannel);
    for (const std::string& line : CleanupWrites()) writes.push_back(line);
    return writes;
}

class LineMuteSpeaker : public LoopbackBench {
protected:
    void SetUp() override {
        LoopbackBench::SetUp();
        // One flat recording is enough for the scripted cases, whose verdict comes from the
        // levels; the case that judges real bytes puts its own recordings in place.
        recorder.Script({std::vector<unsigned char>(2205, 128)});
    }

    ScriptedLineMuteTest test{&card};
};

// One try. Mono needs one level per check and stereo two, left before right. The prompts column
// shows how far the try got: the removal message appears only once the muted check has passed.
struct LevelCase {
    const char* label;
    const char* format;
    std::vector<long double> levels;  // muted check first, then the live one
    const char* error;                // "" for a pass
    std::vector<std::string> captions;
    std::vector<std::string> prompts;
};

class LineMuteSpeakerLevels : public LineMuteSpeaker, public testing::WithParamInterface<LevelCase> {};

TEST_P(LineMuteSpeakerLevels, MutedMustStayBelowAndLiveMustReachTheLimit) {
    const LevelCase& row = GetParam();
    test.levels.assign(row.levels.begin(), row.levels.end());
    // A single try, so a failing row cannot go on to consume levels that were never scripted for
    // it.
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, row.format}});
    EXPECT_EQ(State(result), *row.error ? xmldef::failed : xmldef::passed);
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_EQ(OperationCaptions(), row.captions);
    // True for a non-empty description, that is, for the rows expected to fail.
    if (*row.error) {
        // The failing check is the last to produce a caption, and the error text must contain that
        // caption.
        EXPECT_THAT(ErrorText(result), HasSubstr(row.captions.back()));
    }
    // The last try shows no retry instruction.
    EXPECT_EQ(PromptMessages(), row.prompts);
    // The rows name no input, so the microphone is the one expected.
    EXPECT_EQ(mixer->Writes(), RunWrites(mixerlog::mic));
}

// The limit belongs to the live side: 65.0 fails while muted and passes live, although the live
// caption reads "> 65", and 64.99 does the reverse. Stereo rows put a single channel on the wrong
// side, right while muted and left while live, to show that both are judged.
INSTANTIATE_TEST_SUITE_P(
    Levels, LineMuteSpeakerLevels,
    testing::Values(
        LevelCase{"MonoJustBelowWhileMutedAndAtTheLimitLivePasses",
                  audioxml::SelectMono,
                  {64.99L, 65.0L},
                  "",
                  {"dB: measured 64.99, expected < 65", "dB: measured 65.00, expected > 65"},
                  {removeCable}},
        LevelCase{"MonoAtTheLimitWhileMutedFailsBeforeTheRemovalPrompt",
                  audioxml::SelectMono,
                  {65.0L},
                  "High db value",
                  {"dB: measured 65.00, expected < 65"},
                  {}},
        LevelCase{"MonoJustBelowLiveFails",
                  audioxml::SelectMono,
                  {3.0L, 64.99L},
                  "Low db value",
                  {"dB: measured 3.00, expected < 65", "dB: measured 64.99, expected > 65"},
                  {removeCable}},
        LevelCase{"StereoLeakOnTheRightAloneFails",
                  audioxml::SelectStereo,
                  {12.0L, 65.0L},
                  "High db value",
                  {"dB: measured (L)12.00 (R)65.00, expected < 65"},
                  {}},
        LevelCase{"StereoLiveLeftMissingFails",
                  audioxml::SelectStereo,
                  {1.0L, 2.0L, 64.99L, 80.0L},
                  "Low db value",
                  {"dB: measured (L)1.00 (R)2.00, expected < 65", "dB: measured (L)64.99 (R)80.00, expected > 65"},
                  {removeCable}},
        LevelCase{"StereoBothChannelsRightPasses",
                  audioxml::SelectStereo,
                  {64.99L, 64.99L, 65.0L, 65.0L},
                  "",
                  {"dB: measured (L)64.99 (R)64.99, expected < 65", "dB: measured (L)65.00 (R)65.00, expected > 65"},
                  {removeCable}}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.label; });

TEST_F(LineMuteSpeaker, RecordsOneSecondOfTheReferenceToneWithTheChannelCountOfTheFormat) {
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

    // Without this the two mono calls would still head the list.
    test.calls.clear();
    test.levels = {1.0L, 2.0L, 70.0L, 71.0L};
    RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, audioxml::SelectStereo}});
    EXPECT_THAT(test.calls,
                ElementsAre(std::make_pair(2, 0), std::make_pair(2, 1), std::make_pair(2, 0), std::make_pair(2, 1)));
    // The last request is the stereo run's live recording.
    EXPECT_TRUE(recorder.Requests().back().stereo);
}

TEST_F(LineMuteSpeaker, RetryInstructionComesOnlyWhenAnotherTryFollows) {
    // Each try stops at its muted check, so the two values serve two tries and not the two checks
    // of one.
    test.levels = {70.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "1"}});
    EXPECT_EQ(State(result), xmldef::failed);
    EXPECT_EQ(ErrorDescription(result), "High db value");
    EXPECT_THAT(PromptMessages(), ElementsAre(defaultInstruction));
    std::vector<XmlObject> prompts;
    // The full prompt is parsed because the button is not part of the message text. Exactly one
    // option, OK, is expected.
    for (const std::string& text : host.EventsTagged(xmldef::diagPrompt)) prompts.emplace_back(text);
    ASSERT_EQ(prompts.size(), 1u);
    std::vector<XmlObject> options = prompts[0].FindObjects(xmldef::option);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].GetAttributeValue(xmldef::caption, ""), "OK");
    // Two full setup and clean-up sequences back to back: the second try sets the mixer up again
    // from the start.
    std::vector<std::string> twoTries = RunWrites(mixerlog::mic);
    for (const std::string& line : RunWrites(mixerlog::mic)) twoTries.push_back(line);
    EXPECT_EQ(mixer->Writes(), twoTries) << "each failed try cleans up";
}

TEST_F(LineMuteSpeaker, RetryShowsTheHostsInstructionAndTheNextTryCanPass) {
    // The first try uses 70.0 and fails its muted check. The second uses 10.0 and 70.0 and passes,
    // so the third try allowed by two retries is not made.
    test.levels = {70.0L, 10.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "2"}, {audioxml::userPrompt, "Plug the cable in"}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    EXPECT_THAT(PromptMessages(), ElementsAre("Plug the cable in", std::string(removeCable) + " (try #2)"));
}

TEST_F(LineMuteSpeaker, RecordingThatCannotBeFetchedFailsAfterCleanUp) {
    recorder.SetFetchFails(true);
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorDescription(result), "Record failed");
    // No level was asked for, which places the failure ahead of the analysis. The full write list
    // shows that clean-up ran all the same.
    EXPECT_THAT(test.calls, IsEmpty());
    EXPECT_EQ(mixer->Writes(), RunWrites(mixerlog::mic));
}

// Ties an option word to the mixer channel it must select. The auxiliary option lands on the
// channel numbered 22, so its source mask is 1 << 22, or 0x400000.
struct InputCase {
    const char* label;
    const char* option;
    int channel;
};

class LineMuteSpeakerInputs : public LineMuteSpeaker, public testing::WithParamInterface<InputCase> {};

TEST_P(LineMuteSpeakerInputs, ChosenInputRecordsAtHalfVolumeAndTheMicrophoneComesBack) {
    test.levels = {1.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::RecSrc, GetParam().option}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    // The chosen channel appears in the setup writes only; the clean-up part is the same for each
    // row.
    EXPECT_EQ(mixer->Writes(), RunWrites(GetParam().channel));
}

INSTANTIATE_TEST_SUITE_P(Inputs, LineMuteSpeakerInputs,
                         testing::Values(InputCase{"Microphone", audioxml::SelectMic, mixerlog::mic},
                                         InputCase{"CompactDisc", audioxml::SelectCD, mixerlog::cd},
                                         InputCase{"Auxiliary", audioxml::SelectAux, mixerlog::video}),
                         [](const testing::TestParamInfo<InputCase>& info) { return info.param.label; });

// The relay writes are the byte set for the run and then the zero that releases it. The auto-mute
// headphone value is the speaker value with 0x40 added.
struct RelayCase {
    const char* label;
    const char* option;
    std::vector<int> relayWrites;
};

class LineMuteSpeakerRelays : public LineMuteSpeaker, public testing::WithParamInterface<RelayCase> {};

TEST_P(LineMuteSpeakerRelays, SpeakerRelaysAreSetForTheRunAndReleasedAtCleanUp) {
    test.levels = {1.0L, 70.0L};
    XmlObject result =
        RunTest(test, {{xmldef::retries, "0"}, {LineMuteSpeakerTest::relayParameterName, GetParam().option}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    EXPECT_EQ(RelayWrites(), GetParam().relayWrites);
    // An empty write list could still hide other port traffic, so the raw log is checked as well.
    if (GetParam().relayWrites.empty()) {
        EXPECT_THAT(ports->Accesses(), IsEmpty()) << "no handshake either";
    }
}

INSTANTIATE_TEST_SUITE_P(Options, LineMuteSpeakerRelays,
                         testing::Values(RelayCase{"NotAvailable", audioxml::SelectNA, {}},
                                         RelayCase{"Speaker", audioxml::SelectSpeaker, {0x04, 0x00}},
                                         RelayCase{"AutoMuteHeadphone", audioxml::SelectAutoMuteHP, {0x44, 0x00}}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

TEST_F(LineMuteSpeaker, RelayOptionArrivesUnderItsOwnNameOnly) {
    test.levels = {1.0L, 70.0L};
    // The value would switch the speaker relays under relayParameterName. Sent as FBTRelay, it
    // must have no effect.
    RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, audioxml::SelectSpeaker}});
    EXPECT_THAT(RelayWrites(), IsEmpty()) << "FBTRelay is another test's name for it";
}

TEST_F(LineMuteSpeaker, OnlyTheFirst750FramesOfEachStereoChannelAreJudged) {
    // Two channels of 750 frames, interleaved, make 1500 bytes.
    std::vector<unsigned char> tone = SynthesizeRecording(750, {{{1000.0, 64.0}}, {{1000.0, 64.0}}});
    std::vector<unsigned char> lateTone(3000, 128);
    // Byte 1500 is the start of frame 750, the first frame beyond the judged part.
    std::copy(tone.begin(), tone.end(), lateTone.begin() + 1500);
    std::vector<unsigned char> earlyTone(3000, 128);
    std::copy(tone.begin(), tone.end(), earlyTone.begin());
    // The muted check gets the late tone and must see silence; the live check gets the early tone
    // and must hear it. Judging more of the recording would make the first one fail.
    recorder.Script({lateTone, earlyTone});
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, audioxml::SelectStereo}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    EXPECT_EQ(test.AnalysedLength(), 1500u);
    ASSERT_EQ(OperationCaptions().size(), 2u);
    EXPECT_EQ(OperationCaptions()[0], "dB: measured (L)-99.00 (R)-99.00, expected < 65");
    // 64 steps over 750 frames on the bin: 20 log10(64 * 750 / 2), about 87.6 dB in each channel.
    EXPECT_THAT(OperationCaptions()[1], HasSubstr("dB: measured (L)87.6"));
    // The right channel is checked separately because the match above ends within the left
    // channel's figure.
    EXPECT_THAT(OperationCaptions()[1], HasSubstr(" (R)87.6"));
}

}  // namespace
