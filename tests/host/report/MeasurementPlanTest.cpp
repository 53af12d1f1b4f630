// Reading the levels out of the loopback tests' operation captions.
#include <gtest/gtest.h>

#include <optional>

#include "host/report/MeasurementPlan.h"

namespace {

using Params = std::map<std::string, std::string>;

// Recordings are numbered from 1, so index i in the list answers to recording i + 1. With extFreq
// "1", recording 1 holds 1000 Hz and recording 4 holds 10000 Hz. Numbers 0 and 5 lie just outside
// the four tones and must give no tone.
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

// One test run as a row: its captions in the order the test wrote them. The vectors opens and
// readings run parallel to captions and are indexed without a check, so each needs one entry per
// caption, an empty one where nothing is read.
struct CaptionCase {
    const char* name;
    const char* test;
    const char* format;
    std::vector<std::string> captions;
    // Per caption: whether it opens a try, and its readings as quantity/channel/level.
    std::vector<bool> opens;
    std::vector<std::vector<std::tuple<std::string, int, double>>> readings;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in its
// messages in place of a dump of the bytes.
void PrintTo(const CaptionCase& row, std::ostream* out) { *out << row.name; }

class MeasurementCaptions : public ::testing::TestWithParam<CaptionCase> {};

// The same plan reads all captions of a row, because a caption's meaning depends on those before
// it. In the volume row the first level belongs to 25% and the second to 50%, although both
// captions have the same form.
TEST_P(MeasurementCaptions, ReadAsTheTestWroteThem) {
    const CaptionCase& c = GetParam();
    MeasurementPlan plan(c.test, {{"extFreq", "1"}, {"TestRecordingFormat", c.format}});
    for (std::size_t i = 0; i < c.captions.size(); ++i) {
        MeasurementPlan::Caption read = plan.Read(c.captions[i]);
        EXPECT_EQ(read.startsTry, c.opens[i]) << c.captions[i];
        // The counts must agree before the loop below indexes both lists, so a mismatch ends the
        // test here.
        ASSERT_EQ(read.readings.size(), c.readings[i].size()) << c.captions[i];
        for (std::size_t r = 0; r < read.readings.size(); ++r) {
            EXPECT_EQ(read.readings[r].quantity, std::get<0>(c.readings[i][r])) << c.captions[i];
            EXPECT_EQ(read.readings[r].channel, std::get<1>(c.readings[i][r])) << c.captions[i];
            // Levels come from decimal text such as 72.25 or 40.10, so they are compared with the
            // few units of rounding that EXPECT_DOUBLE_EQ allows.
            EXPECT_DOUBLE_EQ(read.readings[r].level, std::get<2>(c.readings[i][r])) << c.captions[i];
        }
    }
}

// Frequency response captions repeat the levels so far, and only the last one is a new reading:
// "dB: 80.00 ..  72.25 ..  " yields just 2500 Hz at 72.25. In the volume row 69.99 falls short of
// the 70 that the 70.90 before it demands, so the next caption opens a new try at 25%. Row names
// become part of the test names through the lambda at the end, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tests, MeasurementCaptions,
    ::testing::Values(
        CaptionCase{"FrequencyResponseMono",
                    "frequencyResponseTest",
                    "SelectMono",
                    {"dB: 80.00 ..  ", "dB: 80.00 ..  72.25 ..  ", "dB: -99.00 ..  "},
                    {true, false, true},
                    {{{"1000 Hz", 0, 80.0}}, {{"2500 Hz", 0, 72.25}}, {{"1000 Hz", 0, -99.0}}}},
        CaptionCase{"FrequencyResponseStereo",
                    "frequencyResponseTest",
                    "SelectStereo",
                    {"dB: 80.00,79.50 ..  ", "dB: 80.00,79.50 ..  61.00,40.10 ..  "},
                    {true, false},
                    {{{"1000 Hz", 0, 80.0}, {"1000 Hz", 1, 79.5}}, {{"2500 Hz", 0, 61.0}, {"2500 Hz", 1, 40.1}}}},
        CaptionCase{"HarmonicDistortionMono",
                    "harmonicDistortionTest",
                    "SelectMono",
                    {"Primary dB((L)eft): 80.00", "Secondary dB((L)eft): 55.12", "Primary dB((L)eft): 80.00"},
                    {true, false, true},
                    {{{"Primary", 0, 80.0}}, {{"Secondary", 0, 55.12}}, {{"Primary", 0, 80.0}}}},
        CaptionCase{"HarmonicDistortionStereo",
                    "harmonicDistortionTest",
                    "SelectStereo",
                    {"Primary dB((L)eft): 85.00, dB((R)ight): 65.00"},
                    {true},
                    {{{"Primary", 0, 85.0}, {"Primary", 1, 65.0}}}},
        CaptionCase{"VolumeLoopbackRestartsAfterALevelShortOfItsBound",
                    "volumeLoopbackToMicTest",
                    "SelectMono",
                    {"dB((L)eft): 70.90", "dB((L)eft): 69.99", "dB((L)eft): 70.50"},
                    {true, false, true},
                    {{{"volume 25%", 0, 70.9}}, {{"volume 50%", 0, 69.99}}, {{"volume 25%", 0, 70.5}}}},
        CaptionCase{"InternalLoopbackToneThenLeak",
                    "internalLoopbackToLineTest",
                    "SelectMono",
                    {"dB: 72.31  NoiseLevel: 2"},
                    {true},
                    {{{"tone", 0, 72.31}}}},
        CaptionCase{"MicNoise",
                    "micNoiseTest",
                    "SelectMono",
                    {"dB: measured 61.52, expected 55.00, LineNoise: 0 dB"},
                    {true},
                    {{{"noise", 0, 61.52}}}},
        CaptionCase{"MuteCheckStereo",
                    "lineMuteSpeakerTest",
                    "SelectStereo",
                    {"dB: measured (L)64.99 (R)12.00, expected < 65", "dB: measured (L)80.00 (R)79.00, expected > 65"},
                    {true, false},
                    {{{"muted", 0, 64.99}, {"muted", 1, 12.0}}, {{"live", 0, 80.0}, {"live", 1, 79.0}}}},
        CaptionCase{"FidelityCrosstalk",
                    "fidelityCrosstalkTest",
                    "SelectMono",
                    {"left signal dB: (L)70.00 (R)75.00", "right signal dB: (L)74.00 (R)70.00"},
                    {true, false},
                    {{{"left output", 0, 70.0}, {"left output", 1, 75.0}},
                     {{"right output", 0, 74.0}, {"right output", 1, 70.0}}}},
        CaptionCase{"OtherTestsAnnounceNothingToChart", "wavePlayTest", "SelectMono", {"dB: 30.00"}, {false}, {{}}},
        CaptionCase{
            "NoLevels", "frequencyResponseTest", "SelectMono", {"dB: ", "Setting up"}, {false, false}, {{}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bounds each level was held against when the test measured it, as the test's own rules
// make them from the parameters and the levels before it.
TEST(MeasurementPlan, EachLevelCarriesTheBoundsItWasHeldAgainst) {
    using Bounds = std::pair<std::optional<double>, std::optional<double>>;
    // An empty optional stands for a side without a bound. Since optionals are compared whole, a
    // bound that turns up where none belongs fails just like a wrong number.
    const std::optional<double> none;
    // In the first row the third level must lie within 10 dB of both 80.00 and 72.25. That allows
    // 70 to 90 and 62.25 to 82.25, and the overlap is 70 to 82.25. A secondary level may reach 80
    // - 20 = 60. Each volume must reach the whole decibels of the one before, so 70.90 asks for 70
    // and 71.20 for 71. MAX-45 gives micNoiseTest 55, the figure its caption states, while MAX-40
    // leaves the frequency response row without a bound.
    const struct {
        const char* test;
        Params parameters;
        std::vector<std::string> captions;
        std::vector<Bounds> bounds;  // of each caption's first reading
    } cases[] = {
        {"frequencyResponseTest",
         {{"minPowerdB", "60"}, {"dynamicPower", "10"}},
         {"dB: 80.00 ..  ", "dB: 80.00 ..  72.25 ..  ", "dB: 80.00 ..  72.25 ..  75.00 ..  "},
         {{60.0, none}, {70.0, 90.0}, {70.0, 82.25}}},
        {"harmonicDistortionTest",
         {{"minPowerdB", "55"}, {"harmonicDistortion", "20"}},
         {"Primary dB((L)eft): 80.00", "Secondary dB((L)eft): 55.12"},
         {{55.0, none}, {none, 60.0}}},
        {"volumeLoopbackToMicTest",
         {{"minPowerdB", "60"}},
         {"dB((L)eft): 70.90", "dB((L)eft): 71.20", "dB((L)eft): 72.00"},
         {{60.0, none}, {70.0, none}, {71.0, none}}},
        {"internalLoopbackToLineTest",
         {{"minPowerdB", "60"}, {"maxPowerdB", "140"}, {"noiseLevel", "2"}, {"noiseTest", "1"}},
         {"dB: 72.31  NoiseLevel: 2", "dB: 1.50  NoiseLevel: 2"},
         {{60.0, 140.0}, {none, 2.0}}},
        {"micNoiseTest",
         {{"minPowerdB", "MAX-45"}},
         {"dB: measured 61.52, expected 55.00, LineNoise: 0 dB"},
         {{55.0, none}}},
        {"headphoneMuteLineTest",
         {{"minPowerdB", "60"}},
         {"dB: measured 12.00, expected < 60", "dB: measured 80.00, expected > 60"},
         {{none, 60.0}, {60.0, none}}},
        {"frequencyResponseTest",
         {{"minPowerdB", "MAX-40"}, {"dynamicPower", "10"}},
         {"dB: 80.00 ..  "},
         {{none, none}}},
    };
    for (const auto& c : cases) {
        // A new plan for each row keeps the levels of one test from shaping the bounds of the
        // next.
        MeasurementPlan plan(c.test, c.parameters);
        for (std::size_t i = 0; i < c.captions.size(); ++i) {
            MeasurementPlan::Caption read = plan.Read(c.captions[i]);
            // The first reading is indexed right below, so a caption without readings has to stop
            // the test here.
            ASSERT_FALSE(read.readings.empty()) << c.captions[i];
            // Exact comparison works because the expected bounds, 82.25 among them, are exact in
            // binary. A row whose bound is not, such as 72.31 + 10, could fail by rounding alone.
            EXPECT_EQ(read.readings[0].minimum, c.bounds[i].first) << c.test << ": " << c.captions[i];
            EXPECT_EQ(read.readings[0].maximum, c.bounds[i].second) << c.test << ": " << c.captions[i];
        }
    }
    // The table above looks only at a caption's first reading. Here the two channels of one
    // caption differ in their bounds, so both are checked: left has none and right must reach 65.
    MeasurementPlan fidelity("fidelityCrosstalkTest", {{"minPowerdB", "65"}});
    MeasurementPlan::Caption left = fidelity.Read("left signal dB: (L)70.00 (R)75.00");
    EXPECT_EQ(left.readings.at(0).minimum, none) << "the open side's own channel has no bound of its own";
    EXPECT_EQ(left.readings.at(1).minimum, 65.0);
}

// A value that is a number wins over the fallback, so minPowerdB gives 55 and not 60. "MAX-10" is
// not a number and channelDiff is not among the parameters, so both give the fallback of 20.
TEST(MeasurementPlan, LimitsComeFromTheValuesAndFallBackForWhatIsNoNumber) {
    MeasurementPlan plan("harmonicDistortionTest", {{"minPowerdB", "55"}, {"harmonicDistortion", "MAX-10"}});
    EXPECT_EQ(plan.Limit("minPowerdB", 60), 55);
    EXPECT_EQ(plan.Limit("harmonicDistortion", 20), 20);
    EXPECT_EQ(plan.Limit("channelDiff", 20), 20);
}

TEST(MeasurementPlan, TonesOfTheOtherTests) {
    const struct {
        const char* test;
        std::optional<unsigned> tone;
    } cases[] = {{"harmonicDistortionTest", 1000u},
                 {"internalLoopbackToLineTest", 940u},
                 {"volumeLoopbackToMicTest", 1000u},
                 {"micNoiseTest", std::nullopt},
                 {"waveRecordTest", std::nullopt}};
    // The plans get no parameters, so these tones depend on the test's name alone. An empty
    // optional marks a test without a known tone, which keeps it distinct from a tone of 0.
    for (const auto& each : cases) EXPECT_EQ(MeasurementPlan(each.test, {}).ToneOfRecording(1), each.tone) << each.test;
}

}  // namespace
