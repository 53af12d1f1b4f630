// The sound card's tests through the built library on the ALSA station, for each of the
// capture-selection layouts cards use. (The station's pass, fault and limit tables run on the
// ALSA machine as on the OSS one: StationHealthyTest, StationFaultTest.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/boundary/AlsaBoundary.h"

namespace {

struct StationRow {
    FakeCaptureLayout layout;
    std::string test;
    std::string attributes;
};

void PrintTo(const StationRow& row, std::ostream* out) {
    *out << static_cast<int>(row.layout) << " " << row.test << " " << row.attributes;
}

std::vector<StationRow> HealthyRows() {
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"frequencyResponseTest", "RecSrc=\"SelectMic\" TestRecordingFormat=\"SelectMono\""},
        {"frequencyResponseTest", "RecSrc=\"SelectLine\" TestRecordingFormat=\"SelectStereo\""},
        {"frequencyResponseTest", "FBTRelay=\"SelectHpLoCombo\" TestRecordingFormat=\"SelectStereo\""},
        {"harmonicDistortionTest", "TestRecordingFormat=\"SelectStereo\""},
        {"harmonicDistortionTest", "RecSrc=\"SelectCD\""},
        {"harmonicDistortionTest", "RecSrc=\"SelectAux\""},
        {"volumeLoopbackToMicTest", "TestRecordingFormat=\"SelectStereo\""},
        {"internalLoopbackToLineTest", ""},
        {"micNoiseTest", ""},
        {"headphoneMuteLineTest", "fbtAutoMuteHP=\"1\""},
        {"fidelityCrosstalkTest", ""},
        {"lineMuteSpeakerTest", "RecSrc=\"SelectCD\" TestRecordingFormat=\"SelectStereo\""},
        {"waveRecordTest", ""},
        {"wavePlayTest", ""},
        {"mixerVolumeTest", ""},
        {"waveVolumeTest", ""},
    };
    std::vector<StationRow> rows;
    for (FakeCaptureLayout layout : {FakeCaptureLayout::PerInputSwitches, FakeCaptureLayout::CaptureSourceList,
                                     FakeCaptureLayout::InputSourceEnum})
        for (const auto& [test, attributes] : runs) rows.push_back({layout, test, attributes});
    return rows;
}

class AlsaStationHealthy : public AlsaBoundary, public testing::WithParamInterface<StationRow> {};

}  // namespace

TEST_P(AlsaStationHealthy, Passes) {
    Start(GetParam().layout);
    component->Execute("<id/>");
    XmlObject result = RunOnStation(GetParam().test, GetParam().attributes);
    EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result) << "\n" << testing::PrintToString(station->LogLines());
    // Sound went through the card from this process, never through the "play" program.
    EXPECT_TRUE(player.StartedRuns().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, AlsaStationHealthy, testing::ValuesIn(HealthyRows()));
