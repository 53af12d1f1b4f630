/*
 * Runs the microphone noise test against a scripted recorder and a logging mixer, and checks its
 * verdict, captions, mixer writes and recording request. The recordings are byte patterns whose
 * noise energy can be worked out by hand, so the expected decibel figures are exact to two
 * decimals. Each case scripts the recorder first, then runs the test through RunTest and reads the
 * result element and the logs of the bench. The expected mixer traffic is built from two helpers,
 * one for the writes before recording and one for those after it.
 */
#include "audio/tests/loopback/MicNoiseTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/component/audioxml.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// `count` bytes that swing `deviation` steps either side of the silent byte, starting above it:
// an even count has mean 0 and the noise energy count * deviation squared.
std::vector<unsigned char> Hiss(unsigned int count, int deviation) {
    // Hiss(4, 10) gives 138, 118, 138, 118. The deviation must not exceed 127, where the values
    // are 255 and 1; beyond that the cast to a byte would wrap.
    std::vector<unsigned char> bytes(count);
    for (unsigned int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(128 + (i % 2 ? -deviation : deviation));
    return bytes;
}

// The writes expected before recording, in order: choose the input, set it to full level, then set
// the volume to full.
std::vector<std::string> SetupWrites(int recordedChannel) {
    using namespace mixerlog;
    return {Source(recordedChannel), Level(recordedChannel, 100), Level(vol, 100)};
}

// Takes no channel because the mixer goes back to the same state after either input: microphone
// selected, volume and microphone level at half.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(vol, half), Level(mic, half)};
}

class MicNoise : public LoopbackBench {
protected:
    // Built on the card inherited from the bench, which exists before this member does.
    MicNoiseTest test{&card};
};

// A recording, the minimum set for it and the outcome both must lead to.
struct NoiseCase {
    const char* label;
    std::vector<unsigned char> recording;
    const char* minimum;  // "" keeps the default
    const char* state;
    // The complete caption, so the measured and expected figures are checked together with the
    // verdict.
    const char* caption;
};

// Adds the row to a fixture that is not itself parameterized, so the plain TEST_F cases can go on
// using MicNoise.
class MicNoiseLevels : public MicNoise, public testing::WithParamInterface<NoiseCase> {};

TEST_P(MicNoiseLevels, NoiseMustReachTheMinimum) {
    const NoiseCase& row = GetParam();
    recorder.Script({row.recording});
    // Retries are 0, so the single scripted recording decides the result.
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::minPowerdB, row.minimum}});
    EXPECT_EQ(State(result), row.state);
    EXPECT_EQ(test.GetMeasurementCaption(), row.caption);
    EXPECT_EQ(OperationCaptions().back(), row.caption);
    // Turned into a std::string so that the text is compared and not the address. Rows that pass
    // have no error to look at.
    if (std::string(row.state) == xmldef::failed) {
        EXPECT_EQ(ErrorDescription(result), "Insufficient signal power");
        EXPECT_THAT(ErrorText(result), HasSubstr(row.caption));
    }
}

// 998 bytes of 10 steps have energy 99800, or 49.991 dB, which is just short of 50. A recording
// fixed at 200 has no energy once its mean is removed, although 200 is not the silent byte; it is
// reported as -9999.00 and so fails even a minimum of 0.
INSTANTIATE_TEST_SUITE_P(Levels, MicNoiseLevels,
                         testing::Values(
                             // 1000 bytes of 10 steps: energy 100000, exactly 50 dB.
                             NoiseCase{"ExactlyAtTheMinimumPasses", Hiss(1000, 10), "50", xmldef::passed,
                                       "dB: measured 50.00, expected 50.00, LineNoise: 0 dB"},
                             NoiseCase{"JustBelowTheMinimumFails", Hiss(998, 10), "50", xmldef::failed,
                                       "dB: measured 49.99, expected 50.00, LineNoise: 0 dB"},
                             NoiseCase{"FlatRecordingFailsAtTheDefault", std::vector<unsigned char>(88200, 200), "",
                                       xmldef::failed, "dB: measured -9999.00, expected 55.00, LineNoise: 0 dB"},
                             // Four seconds of one step RMS: 10 log10(88200), about 49.5 dB.
                             NoiseCase{"OneStepOverFourSecondsIsBelowTheDefault", Hiss(88200, 1), "", xmldef::failed,
                                       "dB: measured 49.45, expected 55.00, LineNoise: 0 dB"},
                             NoiseCase{"ZeroMinimumStillFailsAFlatRecording", std::vector<unsigned char>(100, 128), "0",
                                       xmldef::failed, "dB: measured -9999.00, expected 0.00, LineNoise: 0 dB"}),
                         [](const testing::TestParamInfo<NoiseCase>& info) { return info.param.label; });

struct SourceCase {
    const char* label;
    const char* lineNoise;
    int recordedChannel;
    // The flag as it appears in the caption, where it is followed by "dB" although it is only 0 or
    // 1.
    const char* flagText;
};

class MicNoiseSources : public MicNoise, public testing::WithParamInterface<SourceCase> {};

TEST_P(MicNoiseSources, RecordsFourSecondsOfMonoFromTheChosenInputAtFullVolumeAndPutsTheMixerBack) {
    const SourceCase& row = GetParam();
    // Energy 1000 * 400 = 400000, about 56.02 dB, which is above the default minimum of 55, so the
    // run passes and only the input varies.
    recorder.Script({Hiss(1000, 20)});
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::lineNoise, row.lineNoise}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    std::vector<std::string> expected = SetupWrites(row.recordedChannel);
    for (const std::string& line : CleanupWrites()) expected.push_back(line);
    EXPECT_EQ(mixer->Writes(), expected);
    // Stops here if nothing was recorded, because the lines below index the first request.
    ASSERT_EQ(recorder.Requests().size(), 1u);
    EXPECT_EQ(recorder.Requests()[0].file, "tempfile.wav");
    EXPECT_EQ(recorder.Requests()[0].milliseconds, 4000);
    EXPECT_FALSE(recorder.Requests()[0].stereo);
    EXPECT_THAT(PlayedFiles(), IsEmpty()) << "noise is recorded with nothing playing";
    EXPECT_THAT(ports->Accesses(), IsEmpty()) << "the fixture takes no part";
    EXPECT_THAT(PromptMessages(), IsEmpty());
    EXPECT_THAT(test.GetMeasurementCaption(), HasSubstr(std::string("LineNoise: ") + row.flagText + " dB"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, MicNoiseSources,
                         testing::Values(SourceCase{"Microphone", "0", mixerlog::mic, "0"},
                                         SourceCase{"LineIn", "1", mixerlog::line, "1"}),
                         [](const testing::TestParamInfo<SourceCase>& info) { return info.param.label; });

TEST_F(MicNoise, RecordingThatCannotBeFetchedFailsEachTryAfterCleanUp) {
    // Loud enough to pass, so the failed fetch is the only cause of the failure.
    recorder.Script({Hiss(1000, 20)});
    recorder.SetFetchFails(true);
    // Retries keep their default of 1, which makes two tries.
    XmlObject result = RunTest(test);
    EXPECT_EQ(State(result), xmldef::failed);
    EXPECT_EQ(ErrorDescription(result), "Record failed");
    std::vector<std::string> oneTry = SetupWrites(mixerlog::mic);
    for (const std::string& line : CleanupWrites()) oneTry.push_back(line);
    // Each try writes three set-up and three clean-up lines, so twelve are expected. A clean-up
    // left out after the first failure would show in the middle of the list.
    std::vector<std::string> twoTries = oneTry;
    twoTries.insert(twoTries.end(), oneTry.begin(), oneTry.end());
    EXPECT_EQ(mixer->Writes(), twoTries);
    EXPECT_THAT(PromptMessages(), IsEmpty()) << "this test never asks the operator";
}

}  // namespace
