// Each fault of the simulated station against every loopback test with its defaults (and a few
// settings that aim at one fault), through the built library: the tests meant to find the
// fault fail with their message, the others pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/boundary/StationBoundary.h"

namespace {

const char* const pass = "";
const char* const weak = "Insufficient signal power";

// The loopback tests whose defaults each row judges, in this order.
const char* const tests[] = {"frequencyResponseTest",      "harmonicDistortionTest", "volumeLoopbackToMicTest",
                             "internalLoopbackToLineTest", "micNoiseTest",           "headphoneMuteLineTest",
                             "fidelityCrosstalkTest",      "lineMuteSpeakerTest"};
constexpr std::size_t testCount = sizeof tests / sizeof tests[0];

struct FaultRow {
    StationFault fault;
    // The error each test ends with, "" for a pass, in the order of `tests`.
    const char* errors[testCount];
};

const FaultRow faultRows[] = {
    {StationFault::NoLoopback,
     {weak, weak, weak, "Insufficient signal power on microphone", pass, "Low db value", weak, "High db value"}},
    {StationFault::DeadLeft, {weak, weak, weak, "Insufficient signal power on microphone", pass, pass, weak, pass}},
    {StationFault::DeadRight, {pass, pass, pass, pass, pass, pass, weak, pass}},
    {StationFault::DeadMic,
     {weak, weak, weak, "Insufficient signal power on microphone", weak, pass, pass, "Low db value"}},
    {StationFault::Distortion, {pass, weak, pass, pass, pass, pass, pass, pass}},
    {StationFault::TrebleLoss, {"Out of dynamic range", pass, pass, pass, pass, pass, pass, pass}},
    {StationFault::HeadphoneNoMute, {pass, pass, pass, pass, pass, "High db value", pass, pass}},
    {StationFault::LineNoMute, {pass, pass, pass, pass, pass, pass, pass, "High db value"}},
    {StationFault::Leak, {pass, pass, pass, pass, pass, pass, pass, pass}},
    {StationFault::VolumeReversed, {pass, pass, weak, pass, weak, pass, pass, pass}},
};

struct FaultCase {
    StationFault fault;
    std::string test;
    std::string attributes;
    std::string error;
    // A text the error's report must hold, when the row names one.
    std::string report;
};

void PrintTo(const FaultCase& row, std::ostream* out) {
    *out << StationFaultName(row.fault) << " " << row.test << " " << row.attributes;
}

std::vector<FaultCase> FaultCases() {
    std::vector<FaultCase> rows;
    for (const FaultRow& row : faultRows)
        for (std::size_t t = 0; t < testCount; ++t) rows.push_back({row.fault, tests[t], "", row.errors[t], ""});
    // Settings that point a test at one fault.
    const std::vector<FaultCase> aimed = {
        {StationFault::NoLoopback, "frequencyResponseTest", "", weak, "minimum: 60dB"},
        {StationFault::Leak, "internalLoopbackToLineTest", "noiseTest=\"1\"", "High noise signal on microphone", ""},
        {StationFault::Leak, "internalLoopbackToLineTest", "noiseTest=\"1\" FBTRelay=\"SelectHpLoCombo\"",
         "High noise signal on microphone", ""},
        // The loopback into line-in, the microphone input checked for the tone: its empty jack
        // stays quiet on a healthy station, so only the leak makes it fail.
        {StationFault::Leak, "internalLoopbackToLineTest", "loopbackToMic=\"0\" noiseTest=\"1\"",
         "High noise signal on line-in", ""},
        {StationFault::DeadRight, "frequencyResponseTest", "RecSrc=\"SelectLine\" TestRecordingFormat=\"SelectStereo\"",
         weak, "(R)"},
        {StationFault::DeadLeft, "headphoneMuteLineTest", "TestRecordingFormat=\"SelectStereo\"", "Low db value", ""},
        {StationFault::Distortion, "harmonicDistortionTest", "TestRecordingFormat=\"SelectStereo\"", weak, ""},
        {StationFault::TrebleLoss, "frequencyResponseTest", "extFreq=\"0\"", "Out of dynamic range", ""},
        {StationFault::HeadphoneNoMute, "headphoneMuteLineTest", "fbtAutoMuteHP=\"1\"", "High db value", ""},
        {StationFault::LineNoMute, "lineMuteSpeakerTest", "RecSrc=\"SelectCD\" FBTSpeakerSet=\"SelectSpeaker\"",
         "High db value", ""},
        {StationFault::VolumeReversed, "volumeLoopbackToMicTest", "masterVolume=\"1\"", weak, ""},
    };
    rows.insert(rows.end(), aimed.begin(), aimed.end());
    return rows;
}

class StationFaults : public OnBothBackends<FaultCase> {};

TEST_P(StationFaults, FailTheTestsMeantToFindThem) {
    const FaultCase& row = Param();
    station->SetFaults({row.fault});
    XmlObject result = RunOnStation(row.test, "retries=\"0\" " + row.attributes);
    ExpectOutcome(result, row.error);
    // A pass has no report; an empty `report` is found in any.
    EXPECT_NE(ErrorTextOf(result).find(row.report), std::string::npos) << ErrorTextOf(result);
}

INSTANTIATE_TEST_SUITE_P(Faults, StationFaults, testing::Combine(testing::ValuesIn(FaultCases()), BothBackends()));

// Settings whose limits a healthy station cannot meet; the station is not bent to meet them.
struct LimitCase {
    const char* label;
    const char* test;
    const char* attributes;
    bool straightCable;
    const char* error;
};

void PrintTo(const LimitCase& row, std::ostream* out) { *out << row.label; }

const LimitCase limitCases[] = {
    // An idle line input records below one 8-bit step: no noise energy to measure.
    {"line noise of an idle line input", "micNoiseTest", "lineNoise=\"1\"", false, weak},
    // Through a straight stereo cable the channel opposite the open side carries -60 dB only.
    {"crosstalk through a straight stereo cable", "fidelityCrosstalkTest", "", true, weak},
};

class StationLimits : public OnBothBackends<LimitCase> {};

TEST_P(StationLimits, FailOnTheHealthyStation) {
    const LimitCase& row = Param();
    StationCabling straight;
    straight.lineLoopback = StationInput::Line;
    XmlObject result =
        RunOnStation(row.test, std::string("retries=\"0\" ") + row.attributes, row.straightCable ? &straight : nullptr);
    EXPECT_EQ(StateOf(result), "failed");
    EXPECT_EQ(ErrorOf(result), row.error) << ErrorTextOf(result);
}

INSTANTIATE_TEST_SUITE_P(Settings, StationLimits, testing::Combine(testing::ValuesIn(limitCases), BothBackends()));

}  // namespace
