// A loopback run on a real sound server sleeps while the device plays and records: the host's
// processor time is a small part of the sound it records, as aplay's and arecord's are. A
// transfer that asked the stream again at once instead of waiting for it would take a whole
// core for as long as a tone plays; a converter or a start-up that cost a tenth of a second per
// recording would show as well.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/harness/server/StationProcessorTime.h"

namespace {

// At most a tenth of a core per second of recorded sound, beyond a fixed allowance for what
// every run costs once whatever it records: the host's start, the identification, the
// connections to the server for the mixer and the streams. Measured (docs/performance.md, under
// a load average of 15): 0.011 to 0.02 per second for the runs of 4 and 5 s, 0.05 to 0.095 for
// those of 1 to 2 s, and 0.10 to 0.17 for the half-second ones, where the 46 to 84 ms a run
// costs in any case is most of it; a tenth per second alone would fail those on a busy machine.
// The bound is on processor time, which load does not stretch as it stretches wall time: a busy
// machine makes a run slower, not costlier, so the test does not need an idle machine. A
// transfer that polled instead of sleeping would cost about one second per second.
constexpr double mostPerAudioSecond = 0.10;
constexpr double startAllowanceSeconds = 0.15;

struct Stack {
    const char* name;
    ServerStack stack;
};

const Stack stacks[] = {
    {"PipeWire", ServerStack::PipeWire},
    {"PulseAudio", ServerStack::PulseAudio},
    {"Jack", ServerStack::Jack},
};

void PrintTo(const Stack& stack, std::ostream* out) { *out << stack.name; }

using Row = std::tuple<Stack, LoopbackRun>;

class StationProcessorTime : public ::testing::TestWithParam<Row> {};

}  // namespace

void PrintTo(const LoopbackRun& test, std::ostream* out) { *out << test.name; }

TEST_P(StationProcessorTime, TakesATenthOfACorePerSecondOfSoundAtMostBeyondItsStart) {
    const auto& [stack, test] = GetParam();
    SoundServerStation::Options options;
    options.stack = stack.stack;
    SoundServerStation station(options);
    const ProcessorTimeRun run = MeasureHostOnStation(station, test);
    ASSERT_FALSE(run.host.timedOut) << run.host.out << run.host.err;
    ASSERT_FALSE(run.state.empty()) << "the run ended without a result\n" << run.host.out << run.host.err;
    ASSERT_GT(run.recordings, 0) << "no recording was made\n" << run.host.out << run.host.err;
    ::testing::Test::RecordProperty("cpu_ms", static_cast<int>(run.cpuSeconds * 1000));
    ::testing::Test::RecordProperty("audio_ms", static_cast<int>(run.audioSeconds * 1000));
    ::testing::Test::RecordProperty("wall_ms", static_cast<int>(run.wallSeconds * 1000));
    EXPECT_GT(run.cpuSeconds, 0) << "no processor time reported for the host";
    EXPECT_LT(run.cpuSeconds, startAllowanceSeconds + mostPerAudioSecond * run.audioSeconds)
        << run.cpuSeconds << " s of processor time for " << run.audioSeconds << " s of sound in " << run.recordings
        << " recordings (" << run.wallSeconds << " s of wall time), " << run.state;
}

INSTANTIATE_TEST_SUITE_P(Loopback, StationProcessorTime,
                         ::testing::Combine(::testing::ValuesIn(stacks), ::testing::ValuesIn(LoopbackRuns())),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });
