/*
 * Runs the left/right crosstalk measurement on a bench that logs recordings, mixer writes and
 * relay writes, and compares verdict, report and logs with fixed expectations. All cases but the
 * last script the levels, so a verdict follows from up to four chosen numbers and not from the
 * recorded bytes; the last leaves the script empty and lets the real analysis work on synthesized
 * tones. Levels must be set before RunTest, which takes them in measuring order. RunWrites builds
 * the mixer log of a single try, which is why the cases run with zero retries.
 */
#include "audio/tests/loopback/FidelityCrosstalkTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "audio/component/audioxml.h"
#include "tests/audio/tests/loopback/LoopbackBench.h"
#include "tests/audio/tests/loopback/LoopbackTestHelpers.h"

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// The test with its levels scripted, in the order it measures them: left and right of the
// recording with the left output open, then of the one with the right output open.
class ScriptedCrosstalkTest : public ScriptedLevels<FidelityCrosstalkTest, int> {
public:
    using ScriptedLevels::ScriptedLevels;

    // Gains one entry per scripted measurement through Noted: the channel's index within a stereo
    // frame, 0 for left and 1 for right.
    std::vector<int> channels;

private:
    void Noted(int first) override { channels.push_back(first); }
};

// The tests compare whole vectors of writes, so the order here matters as much as the content. The
// using directive stays inside the function to keep short names such as line and mic out of the
// rest of the namespace.
std::vector<std::string> SetupWrites() {
    using namespace mixerlog;
    return {Source(line), Level(line, half), Level(vol, half), Level(pcm, half)};
}

// Output 4 (the master channel) with one side at 47 percent, the other at 0.
const std::string leftOpen = "write ch=0 value=0x2f";
// One byte holds the level of each side: 0x2f is 47 in the low byte for the left, and the same 47
// shifted up eight bits gives 0x2f00 for the right. The zero byte keeps the other side shut.
const std::string rightOpen = "write ch=0 value=0x2f00";

// The second write of vol belongs to the expected log. The comparison is exact, so removing the
// seeming duplicate would fail the cases built on RunWrites.
std::vector<std::string> CleanupWrites() {
    using namespace mixerlog;
    return {Source(mic), Level(vol, half), Level(pcm, half), Level(vol, half), Level(line, half)};
}

// The mixer writes of a run that made `recordings` recordings and cleaned up once.
std::vector<std::string> RunWrites(std::size_t recordings) {
    std::vector<std::string> writes = SetupWrites();
    // A side is opened for its own recording, so the count decides how far the log gets. A run
    // that fails on its first recording shows leftOpen, no rightOpen, and still the five clean-up
    // writes.
    if (recordings >= 1) writes.push_back(leftOpen);
    if (recordings >= 2) writes.push_back(rightOpen);
    for (const std::string& line : CleanupWrites()) writes.push_back(line);
    return writes;
}

class FidelityCrosstalk : public LoopbackBench {
protected:
    void SetUp() override {
        LoopbackBench::SetUp();
        // 128 is the midpoint of unsigned 8-bit samples, so this is silence. The content does not
        // matter while the levels are scripted; the recorder just needs something to hand back.
        recorder.Script({std::vector<unsigned char>(4410, 128)});
    }

    ScriptedCrosstalkTest test{&card};
};

struct CrosstalkCase {
    const char* label;
    // Two values are enough for a run expected to end on its first recording, since the second
    // pair is not asked for.
    std::vector<long double> levels;  // L1, R1, L2, R2
    const char* error;                // "" for a pass
    const char* report;               // part of the error's text
    std::size_t recordings;
};

class FidelityCrosstalkLevels : public FidelityCrosstalk, public testing::WithParamInterface<CrosstalkCase> {};

TEST_P(FidelityCrosstalkLevels, TestedChannelsBalanceAndChannelDifferencesAreJudgedInOrder) {
    const CrosstalkCase& row = GetParam();
    test.levels.assign(row.levels.begin(), row.levels.end());
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    // The first character of an empty error string is the terminator, so the condition is false
    // for the rows that pass.
    EXPECT_EQ(State(result), *row.error ? xmldef::failed : xmldef::passed);
    EXPECT_EQ(ErrorDescription(result), row.error);
    EXPECT_THAT(ErrorText(result), HasSubstr(row.report));
    EXPECT_EQ(recorder.Requests().size(), row.recordings);
    // Clean-up runs exactly once, whether the failure came before it or was judged after it.
    EXPECT_EQ(mixer->Writes(), RunWrites(row.recordings));
}

// Balance compares R1 with L2, the right difference R1 with L1, the left one L2 with R2. For {70,
// 81, 75, 75} that gives 6, 11 and 0, and 11 breaks the limit of 10. Differences are cut to whole
// decibels first, so 10.9 passes; the balance is not, so 10.01 fails. R2 is not held to the 65 dB
// minimum: at 64 the run still gets as far as the left difference.
INSTANTIATE_TEST_SUITE_P(
    Levels, FidelityCrosstalkLevels,
    testing::Values(
        CrosstalkCase{"BalancedAndCloseChannelsPass", {70.0L, 75.0L, 74.0L, 70.0L}, "", "", 2},
        CrosstalkCase{"RightDifferenceOf10Point9IsCutTo10AndPasses", {70.0L, 80.9L, 75.0L, 75.0L}, "", "", 2},
        CrosstalkCase{
            "RightDifferenceOf11Fails", {70.0L, 81.0L, 75.0L, 75.0L}, "High db value", "<br>Crosstalk(R) : 11\n", 2},
        CrosstalkCase{
            "LeftDifferenceOf11Fails", {75.0L, 75.0L, 75.0L, 64.0L}, "High db value", "<br>Crosstalk(L) : 11\n", 2},
        CrosstalkCase{"QuietRightChannelFailsBeforeTheSecondRecording",
                      {70.0L, 64.99L},
                      "Insufficient signal power",
                      "<br>measurements dB: (L)70.00 (R)64.99<br>minimum dB = 65<br>",
                      1},
        CrosstalkCase{"QuietLeftChannelOfTheSecondRecordingFails",
                      {70.0L, 75.0L, 64.99L, 70.0L},
                      "Insufficient signal power",
                      "<br>measurements dB: (L)64.99 (R)70.00<br>minimum dB = 65<br>",
                      2},
        CrosstalkCase{"BalanceOfExactly10Passes", {80.0L, 85.0L, 75.0L, 80.0L}, "", "", 2},
        CrosstalkCase{"BalanceOf10Point01FailsAfterCleanUp",
                      {80.0L, 85.01L, 75.0L, 80.0L},
                      "Low db value",
                      "<br>measured balance: 10.01<br>expected balanace: 10<br>",
                      2},
        CrosstalkCase{"BalanceIsJudgedBeforeTheChannelDifferences",
                      {70.0L, 90.0L, 75.0L, 75.0L},
                      "Low db value",
                      "<br>measured balance: 15.00<br>",
                      2}),
    [](const testing::TestParamInfo<CrosstalkCase>& info) { return info.param.label; });

TEST_F(FidelityCrosstalk, PlaysOneSideAtATimeAndReportsEachRecording) {
    test.levels = {70.0L, 75.0L, 74.0L, 70.0L};
    BenchDebugLog& debug = CaptureDebugOutput();
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    // Both channels are measured for both recordings, left first, although the verdict on loudness
    // looks at the side under test.
    EXPECT_THAT(test.channels, ElementsAre(0, 1, 0, 1));
    EXPECT_THAT(PlayedFiles(), ElementsAre("1KM208L.WAV", "1KM208L.WAV"));
    for (const SynthesizedRecorder::Request& request : recorder.Requests()) {
        EXPECT_EQ(request.file, "tempfile.wav");
        EXPECT_EQ(request.milliseconds, 1000);
        EXPECT_TRUE(request.stereo);
    }
    EXPECT_THAT(OperationCaptions(),
                ElementsAre("left signal dB: (L)70.00 (R)75.00", "right signal dB: (L)74.00 (R)70.00"));
    std::vector<std::string> lines = debug.Lines();
    EXPECT_THAT(lines, Contains("RSRC = 75.000000, min dB = 65\n"));
    EXPECT_THAT(lines, Contains("LSLC = 74.000000, min dB = 65\n"));
    EXPECT_THAT(lines, Contains("mCrosstalk = 10, CrossTalkRight = 5, CrossTalkLeft = 4\n"));
    EXPECT_THAT(lines, Contains("<br>Balance      : 1\n<br>Crosstalk(R) : 5\n<br>Crosstalk(L) : 4\n<br>"));
    EXPECT_THAT(PromptMessages(), IsEmpty());
}

TEST_F(FidelityCrosstalk, ReportShowsSixSignificantDigits) {
    // 81 - 70.123456789 is 10.876543211, printed as 10.8765. Cut to 10 it passes, so the failure
    // comes from the left difference, 75 - 64 = 11.
    test.levels = {70.123456789L, 81.0L, 75.0L, 64.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(ErrorDescription(result), "High db value");
    EXPECT_THAT(ErrorText(result),
                HasSubstr("<br>Balance      : 6\n<br>Crosstalk(R) : 10.8765\n<br>Crosstalk(L) : 11\n<br>"));
}

struct RelayCase {
    const char* label;
    const char* option;
    std::vector<int> relayWrites;
};

class FidelityCrosstalkRelays : public FidelityCrosstalk, public testing::WithParamInterface<RelayCase> {};

TEST_P(FidelityCrosstalkRelays, ComboRelaySetDuringTheRunAndReleasedAtCleanUp) {
    test.levels = {70.0L, 75.0L, 74.0L, 70.0L};
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}, {audioxml::FBTRelay, GetParam().option}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    EXPECT_EQ(RelayWrites(), GetParam().relayWrites);
    // The relay option must leave the mixer sequence as it is without relays.
    EXPECT_EQ(mixer->Writes(), RunWrites(2));
    // An option without relays must not touch the ports at all, which is stricter than finding no
    // relay word among the accesses.
    if (GetParam().relayWrites.empty()) {
        EXPECT_THAT(ports->Accesses(), IsEmpty()) << "no handshake either";
    }
}

INSTANTIATE_TEST_SUITE_P(Options, FidelityCrosstalkRelays,
                         testing::Values(RelayCase{"NotAvailable", audioxml::SelectNA, {}},
                                         RelayCase{
                                             "HeadphoneAndLineOutCombo", audioxml::SelectHpLoCombo, {0x05, 0x00}}),
                         [](const testing::TestParamInfo<RelayCase>& info) { return info.param.label; });

TEST_F(FidelityCrosstalk, MeasuresATwoChannelRecordingOfRealTones) {
    // The left output open reaches the right channel loudly and leaks a little into the left.
    std::vector<unsigned char> leftSide = SynthesizeRecording(22050, {{{1000.0, 4.0}}, {{1000.0, 8.0}}});
    // Mirror image of the first recording. The loud sides match, so the balance is near 0, and the
    // 6 dB between the channels stays under the limit of 10.
    std::vector<unsigned char> rightSide = SynthesizeRecording(22050, {{{1000.0, 8.0}}, {{1000.0, 4.0}}});
    recorder.Script({leftSide, rightSide});
    XmlObject result = RunTest(test, {{xmldef::retries, "0"}});
    EXPECT_EQ(State(result), xmldef::passed) << ErrorText(result);
    // 8 steps over 22050 frames: 20 log10(8 * 22050 / 2), about 98.91 dB; 4 steps 6 dB less.
    // Rounding a sine that small to whole steps strengthens it by about a tenth of a decibel.
    ASSERT_EQ(OperationCaptions().size(), 2u);
    double left = 0, right = 0;
    // Both numbers must convert before they are compared; otherwise the checks below would judge
    // the initial zeros or, for the second caption, the values of the first.
    ASSERT_EQ(std::sscanf(OperationCaptions()[0].c_str(), "left signal dB: (L)%lf (R)%lf", &left, &right), 2);
    EXPECT_NEAR(left, 92.89, 0.2);
    EXPECT_NEAR(right, 98.91, 0.2);
    ASSERT_EQ(std::sscanf(OperationCaptions()[1].c_str(), "right signal dB: (L)%lf (R)%lf", &left, &right), 2);
    EXPECT_NEAR(left, 98.91, 0.2);
    EXPECT_NEAR(right, 92.89, 0.2);
}

}  // namespace
