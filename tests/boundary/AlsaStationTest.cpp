// The sound card's tests through the built library on the ALSA station, for each of the
// capture-selection layouts cards use.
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

namespace {

struct FaultRow {
    const char* fault;
    std::string test;
    std::string attributes;
    std::string error;  // "" when the test passes through it
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.fault << " " << row.test; }

const FaultRow faultRows[] = {
    {"no-loopback", "frequencyResponseTest", "", "Insufficient signal power"},
    {"no-loopback", "lineMuteSpeakerTest", "", "High db value"},
    {"distortion", "harmonicDistortionTest", "", "Insufficient signal power"},
    {"dead-mic", "micNoiseTest", "", "Insufficient signal power"},
    {"dead-mic", "internalLoopbackToLineTest", "", "Insufficient signal power on microphone"},
    {"treble-loss", "frequencyResponseTest", "", "Out of dynamic range"},
    {"headphone-no-mute", "headphoneMuteLineTest", "", "High db value"},
    {"distortion", "micNoiseTest", "", ""},
    {"leak", "frequencyResponseTest", "", ""},
};

class AlsaStationFault : public AlsaBoundary, public testing::WithParamInterface<FaultRow> {};

}  // namespace

TEST_P(AlsaStationFault, FailsTheTestsThatLookForIt) {
    const FaultRow& row = GetParam();
    Start(FakeCaptureLayout::PerInputSwitches);
    std::optional<StationFault> fault = StationFaultNamed(row.fault);
    ASSERT_TRUE(fault);
    station->SetFaults({*fault});
    component->Execute("<id/>");
    XmlObject result = RunOnStation(row.test, "retries=\"0\" " + row.attributes);
    if (row.error.empty()) {
        EXPECT_EQ(StateOf(result), "passed") << ErrorOf(result);
        return;
    }
    EXPECT_EQ(StateOf(result), "failed");
    std::vector<XmlObject> errors = result.FindObjects("error");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().GetAttributeValue("description", ""), row.error)
        << ErrorOf(result) << "\n" << testing::PrintToString(station->LogLines());
}

INSTANTIATE_TEST_SUITE_P(Faults, AlsaStationFault, testing::ValuesIn(faultRows));
