/*
 * Exercises a measurement that plays four reference tones, records each of them and stops at the
 * first level that is too low or too far from the earlier ones. A script supplies the levels in
 * place of the signal analysis, and Noted keeps what was asked for. Afterwards the played files,
 * recordings, mixer writes and relay writes are compared with exact lists. The bench's logs carry
 * on from one run to the next within a case, so loops clear them or look just at what was added.
 * One case runs the unscripted class on synthesized tones.
 */
#include "audio/tests/loopback/FrequencyResponseTest.h"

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
using testing::IsEmpty;

namespace {

// The test with its levels scripted: each call of CalculateSignalPower takes the next level
// (and notes what it was asked for); the real analysis runs once the script has run out.
class ScriptedFrequencyResponse : public ScriptedLevels<FrequencyResponseTest, int, int, unsigned int> {
public:
    using ScriptedLevels::ScriptedLevels;

    // Entries read stride/first@frequency: 1/0@1000 is a mono recording measured at 1000 Hz,
    // 2/1@2500 the right channel of an interleaved stereo one at 2500 Hz. The list grows over
    // repeated runs of the same object.
    std::vector<std::string> calls;

private:
    // The parameters repeat the argument types given to ScriptedLevels; the two lists have to
    // change together or the override no longer compiles.
    void Noted(int stride, int first, unsigned int frequency) override {
        calls.push_back(strprintf("%d/%d@%u", stride, first, frequency));
    }
};

// The input parameter is the mixer channel to record from. It is selected as source before its
// level is set, and both vol writes count in the exact comparison.
std::vector<std::string> SetupWrites(int input) {
    using namespace mixerlog;
    return {Level(vol, half), Level(vol, half), Source(input), Level(input, half)};
}

// Takes no input parameter because clean-up returns the source to the microphone whichever input
// was recorded.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half)};
}

class FrequencyResponse : public LoopbackBench {
protected:
    void SetUp() override {
        LoopbackBench::SetUp();
        // Any recording will do while the levels are scripted.
        recorder.Script({std::vector<unsigned char>(2205, 128)});
    }

    ScriptedFrequencyResponse test{&card};
};

// Half a second of each reference tone, as the loopback would bring it back.
std::vector<unsigned char> ToneRecording(double frequency, double amplitude, int channels = 1) {
    // Gives every channel its own copy of the same tone. At the 22050 frames per second used here,
    // 11025 frames last the 500 ms that the test asks the recorder for.
    return SynthesizeRecording(11025, std::vector<std::vector<SynthesizedTone>>(channels, {{frequency, amplitude}}));
}

TEST_F(FrequencyResponse, PlaysFourReferenceTonesAndRecordsHalfASecondOfEach) {
    struct Row {
        const char* extFreq;
        std::vector<std::string> files;
        std::vector<std::string> frequencies;
    } rows[] = {
        {"1",
         {"1KM208L.WAV", "2K5M208L.WAV", "5KM208L.WAV", "10KM208L.WAV"},
         {"1/0@1000", "1/0@2500", "1/0@5000", "1/0@10000"}},
        {"0",
         {"500M208L.WAV", "1KM208L.WAV", "2K5M208L.WAV", "5KM208L.WAV"},
         {"1/0@500", "1/0@1000", "1/0@2500", "1/0@5000"}},
    };
    for (const Row& row : rows) {
        // A new object for each row starts with an empty call list, so the frequencies can be
        // compared without an offset.
        ScriptedFrequencyResponse fresh(&card);
        fresh.levels = {80, 80, 80, 80};
        // The list of played files still holds those of the previous row, so its length is noted
        // and just the files added by this run are compared.
        std::size_t playedBefore = PlayedFiles().size();
        XmlObject result = RunTest(fresh, {{audioxml::extFreq, row.extFreq}});
        EXPECT_EQ(State(result), xmldef::passed) << row.extFreq << ": " << ErrorReport(result);
        std::vector<std::string> played = PlayedFiles();
        EXPECT_THAT(std::vector<std::string>(played.begin() + playedBefore, played.end()), ElementsAreArray(row.files));
        EXPECT_THAT(fresh.calls, ElementsAreArray(row.frequencies));
    }
    // Two rows of four tones each: the recorder's log covers both runs.
    ASSERT_EQ(recorder.Requests().size(), 8u);
    for (const SynthesizedRecorder::Request& request : recorder.Requests()) {
        EXPECT_EQ(request.file, "tempfile.wav");
        EXPECT_EQ(request.milliseconds, 500);
        EXPECT_FALSE(request.stereo);
    }
}

struct MonoCase {
    const char* label;
    std::vector<long double> levels;
    const char* state;
    const char* error;
    const char* report;
    std::size_t played;
};

// Failure messages name the row, not its bytes.
void PrintTo(const MonoCase& row, std::ostream* out) { *out << row.label; }

class FrequencyResponseMono : public FrequencyResponse, public testing::WithParamInterface<MonoCase> {};

TEST_P(FrequencyResponseMono, FirstFrequencyBreakingMinimumOrSpreadEndsTheRun) {
    const MonoCase& row = GetParam();
    // The script may be shorter than four levels, because a failing row must end before it asks
    // for more.
    test.levels.assign(row.levels.begin(), row.levels.end());
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), row.state);
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_EQ(ErrorReport(result), row.report);
    EXPECT_EQ(PlayedFiles().size(), row.played) << "no file is played after the failing one";
    EXPECT_EQ(recorder.Requests().size(), row.played);
}

// The limits are inclusive: a level of 60 and a spread of 70 - 60 = 10 pass. The spread is not
// taken between neighbours, since 80, 72, 69.5 fails on 80 - 69.5 = 10.5 although the last step is
// 2.5. With 80 and 59.99 both rules are broken and the minimum is the one reported. The labels
// contain spaces, which gtest does not accept in test names, hence LabelAsTestName instead of the
// raw label.
INSTANTIATE_TEST_SUITE_P(
    Levels, FrequencyResponseMono,
    testing::Values(
        MonoCase{"spread of 10.5 on the third",
                 {80, 72, 69.5},
                 xmldef::failed,
                 "Out of dynamic range",
                 "<br>measurements dB: 80.00 ..  72.00 ..  69.50 ..  <br>difference between measurements: 10.50dB"
                 "<br>maximum difference allowed: 10dB<br>",
                 3},
        MonoCase{"silence fails the minimum first",
                 {-99.0},
                 xmldef::failed,
                 "Insufficient signal power",
                 "<br>measurements dB: -99.00 ..  <br>measured: -99.00dB<br>minimum: 60dB<br>",
                 1},
        MonoCase{"minimum before spread",
                 {80, 59.99},
                 xmldef::failed,
                 "Insufficient signal power",
                 "<br>measurements dB: 80.00 ..  59.99 ..  <br>measured: 59.99dB<br>minimum: 60dB<br>",
                 2},
        MonoCase{"spread and minimum exactly at the limits", {70, 60, 65, 60}, xmldef::passed, "", "", 4},
        MonoCase{"steady levels", {81.5, 80.25, 82, 79}, xmldef::passed, "", "", 4}),
    LabelAsTestName());

TEST_F(FrequencyResponse, CaptionGainsEachLevelAsItIsMeasured) {
    // The third level breaks the spread, yet it must still show in the caption, so the operator
    // sees the value that ended the run.
    test.levels = {80, 72, 69.5};
    RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_THAT(OperationCaptions(),
                ElementsAre("dB: 80.00 ..  ", "dB: 80.00 ..  72.00 ..  ", "dB: 80.00 ..  72.00 ..  69.50 ..  "));
}

TEST_F(FrequencyResponse, StereoMeasuresBothChannelsAndAWeakRightChannelAloneFails) {
    // Levels alternate left and right within each tone, so 59 is the right channel of the second
    // tone. The left one is at 80, which shows that one weak channel is enough to fail and that
    // both are still measured and reported.
    test.levels = {80, 80, 80, 59};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, "SelectStereo"}});
    EXPECT_EQ(ErrorDescription(result), "Insufficient signal power");
    EXPECT_EQ(ErrorReport(result),
              "<br>measurements dB: 80.00,80.00 ..  80.00,59.00 ..  <br>measured: (L)80.00dB (R)59.00dB <br>minimum: "
              "60dB<br>");
    EXPECT_THAT(test.calls, ElementsAre("2/0@1000", "2/1@1000", "2/0@2500", "2/1@2500"));
    ASSERT_EQ(recorder.Requests().size(), 2u);
    EXPECT_TRUE(recorder.Requests()[0].stereo);
}

TEST_F(FrequencyResponse, StereoSpreadIsJudgedPerChannel) {
    // Left moves 80 - 79 = 1 and right 80 - 69.5 = 10.5, so one channel within the limit does not
    // excuse the other.
    test.levels = {80, 80, 79, 69.5};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::TestRecordingFormat, "SelectStereo"}});
    EXPECT_EQ(ErrorDescription(result), "Out of dynamic range");
    EXPECT_EQ(ErrorReport(result),
              "<br>measurements dB: 80.00,80.00 ..  79.00,69.50 ..  <br>difference between measurements: (L)1.00dB "
              "(R)10.50dB <br>maximum difference allowed: 10dB<br>");
}

TEST_F(FrequencyResponse, SynthesizedTonesPassAndAWeakFiveKilohertzToneBreaksTheSpread) {
    // The plain class is used here, so the levels come from the recorded samples.
    FrequencyResponseTest real(&card);
    recorder.Script(
        {ToneRecording(1000, 40), ToneRecording(2500, 40), ToneRecording(5000, 40), ToneRecording(10000, 40)});
    EXPECT_EQ(State(RunTest(real)), xmldef::passed);
    recorder.Script(
        {ToneRecording(1000, 40), ToneRecording(2500, 40), ToneRecording(5000, 2), ToneRecording(10000, 40)});
    // Amplitude 40 gives 20 log10(40 * 11025 / 2), about 106.87 dB. Amplitude 2 would give 80.85
    // dB, and rounding so small a sine to whole steps lifts it to 81.15. That is well above the 60
    // dB minimum, so the spread of 25.72 dB is what fails, and the fourth recording is not
    // reached.
    XmlObject result = RunTest(real, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorDescription(result), "Out of dynamic range");
    EXPECT_THAT(
        ErrorReport(result),
        testing::StartsWith(
            "<br>measurements dB: 106.87 ..  106.87 ..  81.15 ..  <br>difference between measurements: 25.72dB"));
}

TEST_F(FrequencyResponse, RelayOptionWritesItsWordInSetupAndReleasesTheRelaysInCleanup) {
    // The final 0 is the release in clean-up. Options without a relay word in setup still show
    // that one write.
    struct Row {
        const char* option;
        std::vector<int> writes;
    } rows[] = {{"SelectNA", {0}},
                {"SelectSpeaker", {0x04, 0}},
                {"SelectHeadphone", {0}},
                {"SelectHpLoCombo", {0x05, 0}},
                {"SelectAutoMuteHP", {0x40, 0}}};
    for (const Row& row : rows) {
        ports->ClearAccesses();
        // A passing run uses up the four levels, so they are refilled for each row; otherwise the
        // real analysis would run on the silent recording.
        test.levels = {80, 80, 80, 80};
        EXPECT_EQ(State(RunTest(test, {{audioxml::FBTRelay, row.option}})), xmldef::passed);
        EXPECT_EQ(RelayWrites(), row.writes) << row.option;
        // Reading the register back confirms that nothing wrote another value after the release.
        EXPECT_EQ(ports->Register(0x1292), 0) << row.option;
    }
}

TEST_F(FrequencyResponse, MixerGoesThroughSetupThenCleanupForEachRecordingInput) {
    struct Row {
        const char* option;
        int channel;
    } rows[] = {{"SelectMic", mixerlog::mic}, {"SelectLine", mixerlog::line}};
    for (const Row& row : rows) {
        mixer->ClearWrites();
        test.levels = {80, 80, 80, 80};
        RunTest(test, {{audioxml::RecSrc, row.option}});
        EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(row.channel), CleanupWrites())) << row.option;
    }
}

TEST_F(FrequencyResponse, FailedFetchCleansUpAndNeverAsksTheOperator) {
    // The request itself is still logged when the fetch fails, which is how the tries can be
    // counted below.
    recorder.SetFetchFails(true);
    XmlObject result = RunTest(test, {{xmldef::retries, "2"}, {audioxml::FBTRelay, "SelectSpeaker"}});
    EXPECT_EQ(ErrorDescription(result), "Record failed");
    EXPECT_EQ(recorder.Requests().size(), 3u) << "three tries";
    EXPECT_THAT(PromptMessages(), IsEmpty()) << "this test publishes its prompt text but never shows it";
    // Each try repeats the full setup and clean-up, so a retry starts from the same mixer state as
    // the first try. Three tries therefore give three identical stretches of writes.
    std::vector<std::string> oneTry = Joined(SetupWrites(mixerlog::mic), CleanupWrites());
    EXPECT_EQ(mixer->Writes(), Joined(Joined(oneTry, oneTry), oneTry));
    EXPECT_EQ(RelayWrites(), (std::vector<int>{0x04, 0, 0x04, 0, 0x04, 0}));
}

TEST_F(FrequencyResponse, WithoutARecorderTheFirstRecordingFailsAfterTheFirstToneAndCleansUp) {
    SoundCard::SetRecordingSource(nullptr);
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, "SelectHpLoCombo"}});
    EXPECT_EQ(ErrorDescription(result), "Function not implemented");
    // rfind with position 0 can match at the start alone, which makes this a prefix check that
    // leaves the rest of the message open.
    EXPECT_EQ(ErrorReport(result).rfind("Soundcard::WaveRecord", 0), 0u) << ErrorReport(result);
    // The tone is started before recording begins, so one file is played even though nothing can
    // be recorded.
    EXPECT_THAT(PlayedFiles(), ElementsAre("1KM208L.WAV"));
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(mixerlog::mic), CleanupWrites()));
    EXPECT_EQ(RelayWrites(), (std::vector<int>{0x05, 0}));
    EXPECT_TRUE(test.calls.empty());
}

}  // namespace
