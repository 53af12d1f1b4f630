// The OSS machine's recordings with the external player's measured start-up gap heard: the
// healthy station, every loopback test with its defaults through the built library. The
// component starts `play` and reads "/dev/dsp" at once, and two tests judge only the first 1500
// bytes of a recording (34 ms in stereo, 68 ms in mono), all of it before the player sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulator/oss/OssStationBench.h"
#include "tests/boundary/StationBoundary.h"

namespace {

struct GapCase {
    std::string test;
    std::string attributes;
    // The error the run ends with, "" for a pass.
    std::string error;
};

void PrintTo(const GapCase& row, std::ostream* out) { *out << row.test << " " << row.attributes; }

const GapCase gapCases[] = {
    {"frequencyResponseTest", "", ""},
    {"harmonicDistortionTest", "", ""},
    {"volumeLoopbackToMicTest", "", ""},
    {"internalLoopbackToLineTest", "", ""},
    {"micNoiseTest", "", ""},
    {"fidelityCrosstalkTest", "", ""},
    // The live check hears only silence: the tone comes 113.5 ms into the recording.
    {"headphoneMuteLineTest", "TestRecordingFormat=\"SelectMono\"", "Low db value"},
    {"headphoneMuteLineTest", "TestRecordingFormat=\"SelectStereo\"", "Low db value"},
    {"lineMuteSpeakerTest", "TestRecordingFormat=\"SelectMono\"", "Low db value"},
    {"lineMuteSpeakerTest", "TestRecordingFormat=\"SelectStereo\"", "Low db value"},
};

class StationPlayerGap : public StationBoundary, public testing::WithParamInterface<GapCase> {
protected:
    void SetUp() override {
        StationBoundary::SetUp();
        Bench().HearPlayerStartGap(true);
    }

    OssStationBench& Bench() { return dynamic_cast<OssStationBench&>(*station); }
};

TEST_P(StationPlayerGap, OnlyTheTestsJudgingTheFirstBytesFailOnTheHealthyStation) {
    const GapCase& row = GetParam();
    ExpectOutcome(RunOnStation(row.test, "retries=\"0\" " + row.attributes), row.error);
}

INSTANTIATE_TEST_SUITE_P(Tests, StationPlayerGap, testing::ValuesIn(gapCases));

// The headphone mute line test's last recording (the jack freed, line-out live): silence until
// the player sounds, then the tone.
TEST_F(StationBoundary, WithThePlayersGapARecordingHearsSilenceUntilThePlayerSounds) {
    auto& bench = dynamic_cast<OssStationBench&>(*station);
    bench.HearPlayerStartGap(true);
    RunOnStation("headphoneMuteLineTest", "retries=\"0\"");
    ASSERT_EQ(bench.Recordings().size(), 2u);
    const std::vector<unsigned char> served = bench.Dsp().Served();
    const auto silentFrames = static_cast<std::size_t>(std::lround(StationDspSource::playerStartGapSeconds * 22050));
    ASSERT_GT(served.size(), silentFrames + 2205);
    std::size_t firstSound = 0;
    while (firstSound < served.size() && served[firstSound] == 128) ++firstSound;
    // The reference opens with a 5 ms ramp from zero: its first frames may still round to 128.
    EXPECT_GE(firstSound, silentFrames);
    EXPECT_LE(firstSound, silentFrames + 110);
    // The tone comes back at 8 steps of amplitude: two thirds of its samples lie past half of it.
    int loud = 0;
    for (std::size_t n = silentFrames + 220; n < silentFrames + 2205; ++n) loud += std::abs(served[n] - 128) > 4;
    EXPECT_GT(loud, 1100) << "the tone sounds after the gap";
}

TEST_F(StationBoundary, WithoutThePlayersGapTheToneSoundsFromTheFirstFrame) {
    RunOnStation("headphoneMuteLineTest", "retries=\"0\"");
    const std::vector<unsigned char> served = dynamic_cast<OssStationBench&>(*station).Dsp().Served();
    ASSERT_GT(served.size(), 441u);
    int loud = 0;
    for (std::size_t n = 0; n < 441; ++n) loud += std::abs(served[n] - 128) > 4;
    EXPECT_GT(loud, 250) << "the tone sounds in the first 20 ms";
}

}  // namespace
