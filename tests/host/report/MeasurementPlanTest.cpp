// Reading the levels out of the loopback tests' operation captions.
#include <gtest/gtest.h>

#include "host/report/MeasurementPlan.h"

namespace {

using Params = std::map<std::string, std::string>;

// Recording numbers count from 1, so number 1 gives the first frequency of the list, and both 0
// and 5 fall outside the four. With extFreq "1" the list starts at 1000 Hz, with "0" at 500 Hz.
TEST(MeasurementPlan, FrequencyResponseFrequenciesFollowExtFreq) {
    const struct {
        const char* extFreq;
        std::vector<unsigned> frequencies;
    } cases[] = {{"1", {1000, 2500, 5000, 10000}}, {"0", {500, 1000, 2500, 5000}}};
    for (const auto& each : cases) {
        MeasurementPlan plan("frequencyResponseTest", {{"extFreq", each.extFreq}});
        EXPECT_EQ(plan.Frequencies(), each.frequencies) << each.extFreq;
        for (std::size_t i = 0; i < each.frequencies.size(); ++i)
            EXPECT_EQ(plan.ToneOfRecording(static_cast<int>(i) + 1), each.frequencies[i]);
        EXPECT_FALSE(plan.ToneOfRecording(5));
        EXPECT_FALSE(plan.ToneOfRecording(0));
    }
}

// One row of the caption test. The vectors captions, opens and readings run in parallel and are
// read with the same index, so a caption added to a row needs an entry in each of the other two.
struct CaptionCase {
    const char* name;
    const char* test;
    const char* format;
    std::vector<std::string> captions;
    // Per caption: whether it opens a try, and its readings as quantity/channel/level.
    std::vector<bool> opens;
    std::vector<std::vector<std::tuple<std::string, int, double>>> readings;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CaptionCase. Without it, a failing row would be printed as raw bytes.
void PrintTo(const CaptionCase& row, std::ostream* out) { *out << row.name; }

class MeasurementCaptions : public ::testing::TestWithParam<CaptionCase> {};

// One plan reads a row's captions in the order they are sent.
TEST_P(MeasurementCaptions, ReadAsTheTestWroteThem) {
    const CaptionCase& c = GetParam();
    // extFreq "1" fixes the tone order to 1000, 2500 and so on, which is where the "1000 Hz" and
    // "2500 Hz" of the expected readings come from.
    MeasurementPlan plan(c.test, {{"extFreq", "1"}, {"TestRecordingFormat", c.format}});
    for (std::size_t i = 0; i < c.captions.size(); ++i) {
        MeasurementPlan::Caption read = plan.Read(c.captions[i]);
        EXPECT_EQ(read.startsTry, c.opens[i]) << c.captions[i];
        // Stops the row when the counts differ, since the loop below indexes the expected readings
        // by the number actually read.
        ASSERT_EQ(read.readings.size(), c.readings[i].size()) << c.captions[i];
        for (std::size_t r = 0; r < read.readings.size(); ++r) {
            EXPECT_EQ(read.readings[r].quantity, std::get<0>(c.readings[i][r])) << c.captions[i];
            EXPECT_EQ(read.readings[r].channel, std::get<1>(c.readings[i][r])) << c.captions[i];
            EXPECT_DOUBLE_EQ(read.readings[r].level, std::get<2>(c.readings[i][r])) << c.captions[i];
        }
    }
}

// A frequency response caption grows by one level per tone, and only the newest level is a
// reading: "dB: 80.00 ..  72.25 ..  " yields just 72.25, for the second tone. A caption with a
// single level opens a try. In harmonic distortion the Primary caption opens it and Secondary
// continues it. In stereo the left level is channel 0 and the right one channel 1.
INSTANTIATE_TEST_SUITE_P(
    Tests, MeasurementCaptions,
    ::testing::Values(
        CaptionCase{"FrequencyResponseMono", "frequencyResponseTest", "SelectMono",
                    {"dB: 80.00 ..  ", "dB: 80.00 ..  72.25 ..  ", "dB: -99.00 ..  "},
                    {true, false, true},
                    {{{"1000 Hz", 0, 80.0}}, {{"2500 Hz", 0, 72.25}}, {{"1000 Hz", 0, -99.0}}}},
        CaptionCase{"FrequencyResponseStereo", "frequencyResponseTest", "SelectStereo",
                    {"dB: 80.00,79.50 ..  ", "dB: 80.00,79.50 ..  61.00,40.10 ..  "},
                    {true, false},
                    {{{"1000 Hz", 0, 80.0}, {"1000 Hz", 1, 79.5}}, {{"2500 Hz", 0, 61.0}, {"2500 Hz", 1, 40.1}}}},
        CaptionCase{"HarmonicDistortionMono", "harmonicDistortionTest", "SelectMono",
                    {"Primary dB((L)eft): 80.00", "Secondary dB((L)eft): 55.12", "Primary dB((L)eft): 80.00"},
                    {true, false, true},
                    {{{"Primary", 0, 80.0}}, {{"Secondary", 0, 55.12}}, {{"Primary", 0, 80.0}}}},
        CaptionCase{"HarmonicDistortionStereo", "harmonicDistortionTest", "SelectStereo",
                    {"Primary dB((L)eft): 85.00, dB((R)ight): 65.00"},
                    {true},
                    {{{"Primary", 0, 85.0}, {"Primary", 1, 65.0}}}},
        CaptionCase{"OtherTestsAnnounceNothingToChart", "micNoiseTest", "SelectMono",
                    {"dB: 30.00"}, {false}, {{}}},
        CaptionCase{"NoLevels", "frequencyResponseTest", "SelectMono", {"dB: ", "Setting up"}, {false, false}, {{}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is the fallback. "55" wins over 60, while "MAX-10" is not a number and
// channelDiff is absent, so both of these give 20.
TEST(MeasurementPlan, LimitsComeFromTheValuesAndFallBackForWhatIsNoNumber) {
    MeasurementPlan plan("harmonicDistortionTest", {{"minPowerdB", "55"}, {"harmonicDistortion", "MAX-10"}});
    EXPECT_EQ(plan.Limit("minPowerdB", 60), 55);
    EXPECT_EQ(plan.Limit("harmonicDistortion", 20), 20);
    EXPECT_EQ(plan.Limit("channelDiff", 20), 20);
}

// The tone is optional, so a test without a reference tone must answer nullopt rather than 0.
TEST(MeasurementPlan, TonesOfTheOtherTests) {
    const struct {
        const char* test;
        std::optional<unsigned> tone;
    } cases[] = {{"harmonicDistortionTest", 1000u}, {"internalLoopbackToLineTest", 940u},
                 {"volumeLoopbackToMicTest", 1000u}, {"micNoiseTest", std::nullopt},
                 {"waveRecordTest", std::nullopt}};
    for (const auto& each : cases) EXPECT_EQ(MeasurementPlan(each.test, {}).ToneOfRecording(1), each.tone) << each.test;
}

}  // namespace
