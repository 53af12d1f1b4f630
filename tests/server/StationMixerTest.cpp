// The desktop's own sound after rodadev-host's run through the station's server: the test sets
// the output's level and mutes it in its clean-up, and afterwards the default sink and source
// are at the volumes and mute states they had before, whatever the verdict. On PulseAudio the
// run holds a recording stream of its own open until after the levels are put back; on a silent
// station nothing else holds the cable's latency.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

// The volumes and mute states of the server's default sink and source, as pactl prints them.
std::string DefaultLevels(const SoundServerStation& station) {
    std::string output;
    const int status = station.RunClient(
        "pactl get-sink-volume @DEFAULT_SINK@ && pactl get-sink-mute @DEFAULT_SINK@ && "
        "pactl get-source-volume @DEFAULT_SOURCE@ && pactl get-source-mute @DEFAULT_SOURCE@",
        output);
    EXPECT_EQ(status, 0) << output;
    return output;
}

struct MixerRow {
    const char* name;
    ServerFault fault;
    const char* state;
    ServerStack stack = ServerStack::PipeWire;
    bool hiss = true;
};

void PrintTo(const MixerRow& row, std::ostream* out) { *out << row.name; }

const MixerRow mixerRows[] = {
    {"Passed", ServerFault::None, "passed"},
    {"FailedOnAMutedLoop", ServerFault::MutedLoop, "failed"},
    {"PulseAudioPassed", ServerFault::None, "passed", ServerStack::PulseAudio},
    {"PulseAudioFailedOnAMutedLoop", ServerFault::MutedLoop, "failed", ServerStack::PulseAudio},
    {"SilentPulseAudioPassed", ServerFault::None, "passed", ServerStack::PulseAudio, false},
};

class StationMixer : public ::testing::TestWithParam<MixerRow> {};

}  // namespace

TEST_P(StationMixer, IsAsTheFrequencyResponseRunFoundIt) {
    SoundServerStation::Options options;
    options.fault = GetParam().fault;
    options.stack = GetParam().stack;
    options.hiss = GetParam().hiss;
    SoundServerStation station(options);
    std::string output;
    // A user's own levels, none of which the test sets.
    ASSERT_EQ(station.RunClient("pactl set-sink-volume @DEFAULT_SINK@ 73% 61% && "
                                "pactl set-source-volume @DEFAULT_SOURCE@ 88%",
                                output),
              0)
        << output;
    const std::string before = DefaultLevels(station);
    const StationRun run = RunHostOnStation(station, {"run", "Audio0", "frequencyResponseTest", "--retries", "0"});
    ASSERT_FALSE(run.host.timedOut) << run.host.out << run.host.err;
    EXPECT_EQ(run.state, GetParam().state) << run.host.out << run.host.err;
    EXPECT_EQ(DefaultLevels(station), before);
}

INSTANTIATE_TEST_SUITE_P(Runs, StationMixer, ::testing::ValuesIn(mixerRows),
                         [](const ::testing::TestParamInfo<MixerRow>& info) { return info.param.name; });
