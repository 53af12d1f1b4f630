/*
 * Checks the internal loopback measurement, which plays a 940 Hz tone, records it from the
 * looped-back input and requires its level to lie within a window. When the noise test is on, a
 * second recording from the other input must not exceed a noise level. The levels are not
 * scripted: pulse recordings with exactly known levels go through the real analysis, so the limits
 * can be met to the decimal. Each recording handed to the recorder stands for one run in order,
 * tone first and leak second. Errors, prompts, mixer writes and relay writes are then compared
 * with what the settings should produce.
 */
#include "audio/tests/loopback/InternalLoopbackToLineTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "audio/component/audioxml.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"
#include "tests/audio/tests/loopback/LoopbackTestHelpers.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Shared by the pulse recordings below, whose heights add up exactly only at the frequency the
// pulses are aligned to. It has to agree with the tone the test measures.
constexpr unsigned int toneHz = 940;

// Recordings whose 940 Hz level is exact: 20 * log10 of the summed pulse heights.
std::vector<unsigned char> Level60() { return AlignedPulses(toneHz, std::vector<int>(10, 100)); }
// The heights add up to 999, one short of the 1000 that gives 60 dB: 20 * log10(999) is about
// 59.99.
std::vector<unsigned char> Level59_99() {
    return AlignedPulses(toneHz, {100, 100, 100, 100, 100, 100, 100, 100, 100, 99});
}
std::vector<unsigned char> Level40() { return AlignedPulses(toneHz, {100}); }
// A single pulse of 99 gives about 39.91 dB, just under the 40 dB of a pulse of 100.
std::vector<unsigned char> Level39_91() { return AlignedPulses(toneHz, {99}); }
std::vector<unsigned char> Level20() { return AlignedPulses(toneHz, {10}); }
// One step higher than Level20: 20 * log10(11) is about 20.83 dB, the nearest whole pulse height
// above 20 dB.
std::vector<unsigned char> Level20_83() { return AlignedPulses(toneHz, {11}); }
// In unsigned 8-bit samples 128 is the midpoint, so these bytes carry no signal at all.
std::vector<unsigned char> Silence() { return std::vector<unsigned char>(22050, 128); }

// Expected writes before the tone run, with defaults matching a run that sets no volumes. The last
// write puts the main channel at half whatever percentage was asked for, so it does not follow the
// main argument.
std::vector<std::string> SetupWrites(int input, int main = 75, int wave = 75, int inputPercent = 75) {
    using namespace mixerlog;
    return {Source(input), Level(input, inputPercent), Level(vol, main), Level(pcm, wave), Level(vol, half)};
}

// The same list applies whichever input was looped back: the microphone is the source again and
// the listed levels return to half.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half)};
}

class InternalLoopback : public LoopbackBench {
protected:
    InternalLoopbackToLineTest test{&card};
};

// The recording is held as a function, so its bytes are built only when the row runs. The
// attributes are those the row adds to a single-try run.
struct WindowCase {
    const char* label;
    std::vector<unsigned char> (*recording)();
    std::map<std::string, std::string> attributes;
    const char* error;  // "" for a pass
};

// Failure messages name the row, not its bytes.
void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.label; }

class InternalLoopbackWindow : public InternalLoopback, public testing::WithParamInterface<WindowCase> {};

TEST_P(InternalLoopbackWindow, ToneLevelMustReachTheMinimumAndStayBelowTheMaximum) {
    const WindowCase& row = GetParam();
    recorder.Script({row.recording()});
    // The row is const, so a copy takes the retry setting that all rows share.
    std::map<std::string, std::string> attributes = row.attributes;
    attributes[xmldef::retries] = "0";
    XmlObject result = RunTest(test, attributes);
    EXPECT_EQ(State(result), *row.error ? xmldef::failed : xmldef::passed) << ErrorReport(result);
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_EQ(recorder.Requests().size(), 1u) << "by default only the tone run is made";
}

// An 8-bit second of mono peaks near 123 dB, so the maximum's edge is shown with the maximum
// lowered to a level the recording can hit exactly.
INSTANTIATE_TEST_SUITE_P(
    Window, InternalLoopbackWindow,
    testing::Values(
        WindowCase{"default minimum reached", Level60, {}, ""},
        WindowCase{"default minimum missed", Level59_99, {}, "Insufficient signal power on microphone"},
        WindowCase{
            "line in minimum missed", Level59_99, {{"loopbackToMic", "0"}}, "Insufficient signal power on line-in"},
        WindowCase{"exactly the minimum", Level40, {{"minPowerdB", "40"}}, ""},
        WindowCase{
            "just under the minimum", Level39_91, {{"minPowerdB", "40"}}, "Insufficient signal power on microphone"},
        WindowCase{"just under the maximum", Level39_91, {{"minPowerdB", "0"}, {"maxPowerdB", "40"}}, ""},
        WindowCase{"exactly the maximum",
                   Level40,
                   {{"minPowerdB", "0"}, {"maxPowerdB", "40"}},
                   "Insufficient signal power on microphone"}),
    LabelAsTestName());

// A leak recording and the noise level it is held against. The tone run before it is the same
// passing one for each row.
struct NoiseCase {
    const char* label;
    std::vector<unsigned char> (*leak)();
    const char* noiseLevel;
    const char* error;
};

// Failure messages name the row, not its bytes.
void PrintTo(const NoiseCase& row, std::ostream* out) { *out << row.label; }

class InternalLoopbackNoise : public InternalLoopback, public testing::WithParamInterface<NoiseCase> {};

TEST_P(InternalLoopbackNoise, LeakIntoTheOtherInputMustNotRiseAboveTheNoiseLevel) {
    const NoiseCase& row = GetParam();
    // Order matters: the first recording must pass the tone window, or the leak recording would
    // not be requested.
    recorder.Script({Level60(), row.leak()});
    XmlObject result =
        RunTest(test, {{xmldef::retries, "0"}, {audioxml::noiseTest, "1"}, {audioxml::noiseLevel, row.noiseLevel}});
    // A leak equal to the limit is accepted: 20 dB against 20 passes, while 20.83 dB fails.
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_EQ(recorder.Requests().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Noise, InternalLoopbackNoise,
    testing::Values(NoiseCase{"silence", Silence, "2", ""}, NoiseCase{"exactly the noise level", Level20, "20", ""},
                    NoiseCase{"above the noise level", Level20_83, "20", "High noise signal on microphone"}),
    LabelAsTestName());

TEST_F(InternalLoopback, ReportOfAWeakToneShowsTheWindowTheLevelAndTheNoiseLevel) {
    // Five pulses of 100 add up to 500, and 20 * log10(500) is about 53.9794 dB. That misses the
    // 60 dB minimum; the report shows four decimals and the caption rounds to two.
    recorder.Script({AlignedPulses(toneHz, {100, 100, 100, 100, 100})});
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorReport(result),
              "<br>\nExpected : 60dB - 140dB   <br>\nMeasured : 53.9794dB   <br>\nNoiseLevel: 2dB   <br>\n");
    EXPECT_THAT(OperationCaptions(), ElementsAre("dB: 53.98  NoiseLevel: 2"));
}

TEST_F(InternalLoopback, PlaysTheReferenceToneAndRecordsOneSecondOfMonoPerRun) {
    recorder.Script({Level60(), Silence()});
    XmlObject result = RunTest(test, {{audioxml::noiseTest, "1"}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorReport(result);
    // The tone is played again for the leak check, since a leak can only show while something is
    // playing.
    EXPECT_THAT(PlayedFiles(), ElementsAre("940M208L.WAV", "940M208L.WAV"));
    ASSERT_EQ(recorder.Requests().size(), 2u);
    for (const SynthesizedRecorder::Request& request : recorder.Requests()) {
        EXPECT_EQ(request.milliseconds, 1000);
        EXPECT_FALSE(request.stereo);
    }
}

// Volumes differ from the defaults and from each other, so a percentage written to the wrong
// channel would show up in the log.
TEST_F(InternalLoopback, LeakCheckRecordsFromTheInputThatIsNotLoopedBack) {
    struct Row {
        const char* loopbackToMic;
        int loopedBack;
        int other;
    } rows[] = {{"1", mixerlog::mic, mixerlog::line}, {"0", mixerlog::line, mixerlog::mic}};
    for (const Row& row : rows) {
        // The mixer log grows from run to run; without clearing it the second row would also see
        // the first row's writes.
        mixer->ClearWrites();
        recorder.Script({Level60(), Silence()});
        XmlObject result = RunTest(test, {{audioxml::noiseTest, "1"},
                                          {audioxml::loopbackToMic, row.loopbackToMic},
                                          {audioxml::mainVolume, "30"},
                                          {audioxml::waveVolume, "40"},
                                          {audioxml::inputVolume, "20"}});
        EXPECT_EQ(State(result), xmldef::passed) << ErrorReport(result);
        // Between setup and clean-up the leak check adds just one write, the switch of recording
        // source. It sets no level for the other input.
        EXPECT_EQ(
            mixer->Writes(),
            Joined(Joined(SetupWrites(row.loopedBack, 30, 40, 20), {mixerlog::Source(row.other)}), CleanupWrites()))
            << "loopbackToMic " << row.loopbackToMic;
    }
}

TEST_F(InternalLoopback, FailingToneRunEndsTheRunBeforeTheLeakCheck) {
    // The tone level is 59.99 dB, so the silence scripted for the leak check must stay unused.
    recorder.Script({Level59_99(), Silence()});
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::noiseTest, "1"}});
    EXPECT_EQ(ErrorDescription(result), "Insufficient signal power on microphone");
    EXPECT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(mixerlog::mic), CleanupWrites()));
}

TEST_F(InternalLoopback, FixtureIsUsedOnlyForTheHeadphoneAndLineOutCombination) {
    struct Row {
        // Relay bytes in order: the setting for the run, then the release at clean-up. An empty
        // list means the ports are left alone.
        const char* option;
        std::vector<int> writes;
    } rows[] = {{"SelectNA", {}}, {"SelectHpLoCombo", {0x05, 0}}};
    for (const Row& row : rows) {
        // RelayWrites reads the whole port log, so accesses from an earlier row must be dropped
        // first.
        ports->ClearAccesses();
        recorder.Script({Level60()});
        EXPECT_EQ(State(RunTest(test, {{audioxml::FBTRelay, row.option}})), xmldef::passed);
        EXPECT_EQ(RelayWrites(), row.writes) << row.option;
        if (row.writes.empty()) {
            EXPECT_THAT(ports->Accesses(), IsEmpty()) << "not even the handshake";
        }
    }
}

TEST_F(InternalLoopback, RetryPromptOnlyBeforeAnotherTryAndRemovePromptOnlyAfterAPass) {
    recorder.Script({Silence()});
    // One retry allows two tries. Only the gap between them brings the connect prompt, and the
    // removal prompt stays away because neither try passes.
    RunTest(test, {{xmldef::retries, "1"}, {audioxml::removeTed, "1"}});
    EXPECT_THAT(PromptMessages(), ElementsAre("Connect the equipment appropriately")) << "two failing tries";
    recorder.Script({Level60()});
    RunTest(test, {{audioxml::removeTed, "1"}});
    // The host log still holds the first run's prompt, so the passing run adds only the second
    // message.
    EXPECT_THAT(PromptMessages(),
                ElementsAre("Connect the equipment appropriately", "Disconnect the TED from the unit"));
}

TEST_F(InternalLoopback, WithoutARecorderTheToneRunFailsAndCleansUp) {
    // With no recording source the tone has already started when the recording fails. The mixer
    // writes and the relay release must still follow, so the error path goes through clean-up too.
    SoundCard::SetRecordingSource(nullptr);
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, "SelectHpLoCombo"}});
    EXPECT_EQ(ErrorDescription(result), "Function not implemented");
    EXPECT_THAT(PlayedFiles(), ElementsAre("940M208L.WAV"));
    EXPECT_EQ(mixer->Writes(), Joined(SetupWrites(mixerlog::mic), CleanupWrites()));
    EXPECT_EQ(RelayWrites(), (std::vector<int>{0x05, 0}));
}

}  // namespace
