// How long the component's streams wait for a sound server before their first frames move, and
// what that makes of a loopback run's wall time: the recordings a test needs, each with 100 ms
// for its streams' start, and half as much again, on PulseAudio as on PipeWire. A PulseAudio
// sink that no stream asks for less renders 2 s ahead and again after each level change and each
// stream that comes or goes, so without the stream the component holds open through a run every
// tone's playback waited about 1.9 s to sound, and a frequency response run took 9.9 s for its
// 2 s of recording.
//
// Load: each stream's wait is the component's own clock (its debug lines "the playback sounded
// N ms after its start", "the recording's first frames came N ms after its start"), 20 to 60 ms
// here against 1.7 to 2 s for a stall, and the bound of 1 s sits far from both. The wall time
// is the host's own test time, bounded as the PipeWire table in docs/stations.md is measured
// (1.5 times the recordings, and 100 ms each); these tests are real-time ones, labelled
// "server" and run in the plain build only, and the rows are the tests whose bound is at least
// 0.7 s above what they take here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

// A stream that starts slower than this has waited for the server's render, not for its turn.
constexpr std::chrono::milliseconds startBound{1000};
// What each recording may add to the run's wall time for its streams' start, and how much
// longer than its recordings a run may take.
constexpr std::chrono::milliseconds perRecording{100};
constexpr double slack = 1.5;

struct StartCase {
    const char* name;
    ServerStack stack;
    // Without the station's hiss nothing holds the cable's latency: on PulseAudio the run's
    // first recording then waits for what the server rendered before the run began (up to 2 s),
    // which no client can shorten; the run's own level changes and streams must not add to it.
    bool hiss;
    std::vector<std::string> run;
    int recordings;
    std::chrono::milliseconds recorded;  // in all
};

std::ostream& operator<<(std::ostream& out, const StartCase& row) { return out << row.name; }

const std::vector<std::string> frequencyResponse = {"frequencyResponseTest"};
const std::vector<std::string> volumeByMaster = {"volumeLoopbackToMicTest", "masterVolume=1", "minPowerdB=50"};
const std::vector<std::string> micNoise = {"micNoiseTest"};

const StartCase startCases[] = {
    {"PulseAudioFrequencyResponse", ServerStack::PulseAudio, true, frequencyResponse, 4,
     std::chrono::milliseconds(2000)},
    {"PulseAudioVolumeLoopbackByTheMaster", ServerStack::PulseAudio, true, volumeByMaster, 3,
     std::chrono::milliseconds(1500)},
    {"PulseAudioMicNoise", ServerStack::PulseAudio, true, micNoise, 1, std::chrono::milliseconds(4000)},
    {"PulseAudioSilentFrequencyResponse", ServerStack::PulseAudio, false, frequencyResponse, 4,
     std::chrono::milliseconds(2000)},
    {"PipeWireFrequencyResponse", ServerStack::PipeWire, true, frequencyResponse, 4, std::chrono::milliseconds(2000)},
};

// Each stream's wait for its first frames, in the order the component opened them.
std::vector<std::chrono::milliseconds> StreamStarts(const std::string& debug) {
    std::vector<std::chrono::milliseconds> starts;
    const std::regex pattern("(the playback sounded|the recording's first frames came) ([0-9]+) ms after its start");
    for (auto match = std::sregex_iterator(debug.begin(), debug.end(), pattern); match != std::sregex_iterator();
         ++match)
        starts.emplace_back(std::strtol((*match)[2].str().c_str(), nullptr, 10));
    return starts;
}

// The host's "result: STATE  (test time HH:MM:SS, S.SSS s)".
std::chrono::milliseconds TestTime(const std::string& out) {
    std::smatch match;
    if (!std::regex_search(out, match, std::regex("test time [0-9:]+, ([0-9]+\\.[0-9]+) s"))) return {};
    return std::chrono::milliseconds(std::lround(std::strtod(match[1].str().c_str(), nullptr) * 1000));
}

class StationStreamStart : public ::testing::TestWithParam<StartCase> {};

}  // namespace

TEST_P(StationStreamStart, EveryStreamStartsPromptlyAndTheRunTakesWhatItsRecordingsNeed) {
    const StartCase& row = GetParam();
    SoundServerStation::Options options;
    options.stack = row.stack;
    options.hiss = row.hiss;
    SoundServerStation station(options);
    std::vector<std::string> arguments = {"--debug", "run", "Audio0"};
    arguments.insert(arguments.end(), row.run.begin(), row.run.end());
    arguments.insert(arguments.end(), {"--retries", "0"});
    const StationRun run = RunHostOnStation(station, arguments);
    ASSERT_FALSE(run.host.timedOut) << run.host.out << run.host.err;
    ASSERT_EQ(run.state, "passed") << run.host.out << run.host.err;

    // Only a PulseAudio server's device gets the stream held through the run.
    const bool held = run.host.err.find("a recording stream is held open through each run") != std::string::npos;
    EXPECT_EQ(held, row.stack == ServerStack::PulseAudio) << run.host.err;
    const std::vector<std::chrono::milliseconds> starts = StreamStarts(run.host.err + run.host.out);
    // A tone's playback, then its recording; a test that only records has one stream each.
    ASSERT_GE(starts.size(), static_cast<std::size_t>(row.recordings)) << run.host.err;
    ASSERT_EQ(starts.size() % static_cast<std::size_t>(row.recordings), 0u) << run.host.err;
    // On the silent station the wait for what the server rendered before the run falls on the
    // first recording's playback or on the recording itself (which, depends on when the server
    // last rendered): those are let wait, and the run's time may grow by what they waited.
    const std::size_t exempt = row.hiss ? 0 : starts.size() / static_cast<std::size_t>(row.recordings);
    std::chrono::milliseconds firstWait{0};
    for (std::size_t stream = 0; stream < exempt; ++stream) firstWait += starts[stream];
    for (std::size_t stream = exempt; stream < starts.size(); ++stream)
        EXPECT_LT(starts[stream].count(), startBound.count())
            << "ms before stream " << stream << " of the run started\n"
            << run.host.err;

    const auto needs = row.recorded + row.recordings * perRecording;
    const auto bound = std::chrono::milliseconds(std::lround(slack * static_cast<double>(needs.count()))) + firstWait;
    const std::chrono::milliseconds took = TestTime(run.host.out);
    ::testing::Test::RecordProperty("test_ms", static_cast<int>(took.count()));
    EXPECT_GT(took.count(), row.recorded.count()) << run.host.out;
    EXPECT_LT(took.count(), bound.count()) << "ms the run took, needing " << needs.count() << " ms\n" << run.host.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StationStreamStart, ::testing::ValuesIn(startCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });
