// A loopback run on a real sound server sleeps while the device plays and records: the host's
// processor time stays a small part of the run's wall time, as aplay's and arecord's do. A
// transfer that asked the stream again at once instead of waiting for it would take a whole
// core for as long as a tone plays.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

// Far above what a sleeping run needs (the converter and the start-up take about a tenth of the
// wall time here), far below a core: a loaded machine stretches the wall time, not the
// processor time, so load cannot fail it.
constexpr double mostOfTheWallTime = 0.25;

struct LoopbackRun {
    const char* name;
    std::vector<std::string> run;
};

std::ostream& operator<<(std::ostream& out, const LoopbackRun& row) { return out << row.name; }

const LoopbackRun loopbackRuns[] = {
    // Five tones one after the other, each played while it is recorded.
    {"FrequencyResponse", {"frequencyResponseTest"}},
    // A tone played on while two recordings take it.
    {"InternalLoopbackToLine", {"internalLoopbackToLineTest"}},
};

class StationProcessorTime : public ::testing::TestWithParam<LoopbackRun> {};

}  // namespace

TEST_P(StationProcessorTime, StaysUnderAQuarterOfTheRunsWallTime) {
    SoundServerStation station;
    std::vector<std::string> arguments = {"run", "Audio0"};
    arguments.insert(arguments.end(), GetParam().run.begin(), GetParam().run.end());
    arguments.insert(arguments.end(), {"--retries", "0"});
    const StationRun run = RunHostOnStation(station, arguments);
    ASSERT_FALSE(run.host.timedOut) << run.host.out << run.host.err;
    ASSERT_EQ(run.state, "passed") << run.host.out << run.host.err;
    const auto cpu = std::chrono::duration_cast<std::chrono::milliseconds>(run.host.cpu);
    ::testing::Test::RecordProperty("cpu_ms", static_cast<int>(cpu.count()));
    ::testing::Test::RecordProperty("wall_ms", static_cast<int>(run.wall.count()));
    EXPECT_GT(cpu.count(), 0) << "no processor time reported for the host";
    EXPECT_LT(static_cast<double>(cpu.count()), mostOfTheWallTime * static_cast<double>(run.wall.count()))
        << cpu.count() << " ms of processor time in " << run.wall.count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(Loopback, StationProcessorTime, ::testing::ValuesIn(loopbackRuns),
                         [](const ::testing::TestParamInfo<LoopbackRun>& info) {
                             return std::string(info.param.name);
                         });
