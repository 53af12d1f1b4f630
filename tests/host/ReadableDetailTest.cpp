// The error details of the component as the host shows them, from details the tests write.
#include "host/ReadableDetail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

using testing::ElementsAreArray;

namespace {

// One row pairs a raw detail with the lines the host must show for it. The test name and
// parameters build the MeasurementPlan, which decides how the levels in the detail are read.
struct DetailCase {
    // Becomes part of the generated test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* test;
    std::map<std::string, std::string> parameters;
    const char* detail;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DetailCase.
void PrintTo(const DetailCase& row, std::ostream* out) { *out << row.name; }

// The rows work as contrasts. With extFreq "0" the levels 80.00 and -99.00 are labelled 500 Hz and
// 1000 Hz, while without it the first level is 1000 Hz. Exactly -99.00 or -9999.00 is marked as no
// signal, but -99.50 and -199.00 stay bare.
const DetailCase detailCases[] = {
    {"BreaksAreLinesAndLevelsNameTheirTones",
     "frequencyResponseTest",
     {},
     "Simulated OSS Mixer, <br>measurements dB: 92.39 ..  81.63 ..  <br>difference between measurements: "
     "10.75dB<br>maximum difference allowed: 10dB<br>, Ran on CPU 14",
     {"Simulated OSS Mixer", "measurements dB: 92.39 (1000 Hz) ..  81.63 (2500 Hz) ..",
      "difference between measurements: 10.75dB", "maximum difference allowed: 10dB", "Ran on CPU 14"}},
    {"WithTheLowestToneTheListStartsAt500Hz",
     "frequencyResponseTest",
     {{"extFreq", "0"}},
     "Card, <br>measurements dB: 80.00 ..  -99.00 ..  <br>, Ran on CPU 1",
     {"Card", "measurements dB: 80.00 (500 Hz) ..  -99.00 (1000 Hz, no signal) ..", "Ran on CPU 1"}},
    {"StereoLevelsNameTheirChannels",
     "frequencyResponseTest",
     {{"TestRecordingFormat", "SelectStereo"}},
     "Card, <br>measurements dB: 41.01,52.77 ..  <br>minimum: 60dB<br>, Ran on CPU 6",
     {"Card", "measurements dB: 41.01 (1000 Hz L),52.77 (1000 Hz R) ..", "minimum: 60dB", "Ran on CPU 6"}},
    {"SilenceOfAnotherTestIsNamedOnly",
     "micNoiseTest",
     {},
     "Card, dB: measured -9999.00, expected 55.00, LineNoise: 1 dB, Ran on CPU 4",
     {"Card, dB: measured -9999.00 (no signal), expected 55.00, LineNoise: 1 dB, Ran on CPU 4"}},
    {"LevelsOfAnotherTestAreNotTones",
     "fidelityCrosstalkTest",
     {},
     "Card, <br>measurements dB: (L)70.00 (R)-99.00<br>minimum dB = 65<br>, Ran on CPU 2",
     {"Card", "measurements dB: (L)70.00 (R)-99.00 (no signal)", "minimum dB = 65", "Ran on CPU 2"}},
    {"NearSilenceIsASignal",
     "micNoiseTest",
     {},
     "dB: measured -99.50, -199.00, 99.00",
     {"dB: measured -99.50, -199.00, 99.00"}},
    {"DetailWithoutBreaksStaysAsItCame",
     "wavePlayTest",
     {},
     "Audio device 1, , Ran on CPU 3",
     {"Audio device 1, , Ran on CPU 3"}},
};

class ReadableDetailOf : public ::testing::TestWithParam<DetailCase> {};

}  // namespace

TEST_P(ReadableDetailOf, ReadsAsAPersonWouldWriteIt) {
    const DetailCase& row = GetParam();
    MeasurementPlan plan(row.test, row.parameters);
    // ElementsAreArray compares count, order and full text, so an extra empty line left over from
    // a trailing break fails the row.
    EXPECT_THAT(ReadableDetail(row.detail, plan), ElementsAreArray(row.lines));
}

INSTANTIATE_TEST_SUITE_P(Details, ReadableDetailOf, ::testing::ValuesIn(detailCases),
                         [](const ::testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.name); });
