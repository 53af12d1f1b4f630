// The component on the sound-server station when the server is not there: killed in the middle
// of a recording, or never started. Either must be an error the operator can read, never a hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

// The longest an operator may wait for a run whose server died.
constexpr std::chrono::seconds lossBound{10};
// Past this the host is taken for hung.
constexpr std::chrono::seconds hostLimit{30};
// A host gives a dead stream up: it neither grows (it runs in about 15 MB) nor spins on it.
constexpr long residentBoundKib = 100 * 1024;
constexpr std::chrono::seconds processorBound{2};

const std::vector<std::string> waveRecord = {"waveRecordTest", "--answer", "1", "--answer", "1", "--answer", "1"};

struct KillCase {
    const char* name;
    std::vector<std::string> run;
    // When the server is killed after the host started: inside the test's recording.
    std::chrono::milliseconds killAfter;
    ServerStack stack = ServerStack::PipeWire;
};

// The card the detail names: the server's own name for its control.
const char* CardName(ServerStack stack) { return stack == ServerStack::PulseAudio ? "PulseAudio" : "PipeWire"; }

std::ostream& operator<<(std::ostream& out, const KillCase& row) { return out << row.name; }

const KillCase killCases[] = {
    // Four seconds of recording, the kill in the middle of it.
    {"DuringTheMicNoiseRecording", {"micNoiseTest"}, std::chrono::milliseconds(1500)},
    // Five seconds of recording after the first answer, then the playback.
    {"DuringTheWaveRecording", waveRecord, std::chrono::milliseconds(2000)},
    // A tone playing while its half second is recorded.
    {"DuringAToneAndItsRecording", {"frequencyResponseTest"}, std::chrono::milliseconds(1000)},
    {"PulseAudioDuringTheMicNoiseRecording",
     {"micNoiseTest"},
     std::chrono::milliseconds(1500),
     ServerStack::PulseAudio},
    {"PulseAudioDuringAToneAndItsRecording",
     {"frequencyResponseTest"},
     std::chrono::milliseconds(1000),
     ServerStack::PulseAudio},
};

StationRun RunTest(const SoundServerStation& station, const std::vector<std::string>& test) {
    std::vector<std::string> arguments = {"--debug", "run", "Audio0"};
    arguments.insert(arguments.end(), test.begin(), test.end());
    arguments.insert(arguments.end(), {"--retries", "0"});
    return RunHostOnStation(station, arguments, hostLimit);
}

void ExpectNothingLeft(const SoundServerStation& station) {
    EXPECT_FALSE(station.Running());
    EXPECT_EQ(station.ProcessesWithItsEnvironment(), std::vector<pid_t>{}) << "the host left a process behind";
}

class StationServerKilled : public ::testing::TestWithParam<KillCase> {};

}  // namespace

TEST_P(StationServerKilled, FailsSoonWithAnErrorNamingTheDeviceAndLeavesNothing) {
    SoundServerStation station(ServerFault::None, GetParam().stack);
    station.KillServerAfter(GetParam().killAfter);
    const StationRun run = RunTest(station, GetParam().run);
    ASSERT_FALSE(run.host.timedOut) << "the host hung\n" << run.host.out << run.host.err;
    EXPECT_LT(run.wall, lossBound) << run.host.out;
    EXPECT_EQ(run.state, "failed") << run.host.out << run.host.err;
    EXPECT_EQ(run.host.status, 1);
    // After the server goes its stream may still take calls that move nothing: the recording
    // gives up once no frame has moved for a while. On a slow machine the kill can fall between
    // two recordings instead, and the next open fails ("Host is down"). Either way the detail
    // names the device.
    const std::vector<std::string> errors = {"Recording failed", "Cannot open the sound card for recording",
                                             "Cannot open the sound card for playback"};
    EXPECT_THAT(errors, ::testing::Contains(run.error)) << run.host.out;
    EXPECT_TRUE(HasLineWith(run.detail, {std::string(CardName(GetParam().stack)) + ", default, "})) << run.host.out;
    EXPECT_GT(run.host.peakResidentKib, 0) << "no resident set reported for the host";
    EXPECT_LT(run.host.peakResidentKib, residentBoundKib) << "KiB at the most";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(run.host.cpu).count(),
              std::chrono::milliseconds(processorBound).count())
        << "ms of processor time";
    ExpectNothingLeft(station);
}

INSTANTIATE_TEST_SUITE_P(Cases, StationServerKilled, ::testing::ValuesIn(killCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// Without a server alsa-lib's "default" control does not open, so identification finds no sound
// card: the run is refused at once as one for a device that is not there, and both its error and
// the debug output say which device could not be opened and why.
class StationWithoutServer : public ::testing::TestWithParam<ServerStack> {};

TEST_P(StationWithoutServer, RefusesTheRunAtOnceAndSaysWhichDeviceDidNotOpen) {
    SoundServerStation station(ServerFault::NoServer, GetParam());
    for (const std::vector<std::string>& test : {std::vector<std::string>{"frequencyResponseTest"}, waveRecord}) {
        const StationRun run = RunTest(station, test);
        ASSERT_FALSE(run.host.timedOut) << "the host hung\n" << run.host.out << run.host.err;
        EXPECT_LT(run.wall, lossBound);
        EXPECT_EQ(run.host.status, 64) << run.host.out << run.host.err;
        EXPECT_TRUE(HasLineWith(
            run.host.err,
            {"unknown device 'Audio0'", "no sound card: ALSA device default: its control default cannot be opened: "}))
            << run.host.err;
        EXPECT_TRUE(HasLineWith(run.host.err, {"sound card path: alsa (default)", "cannot be opened"})) << run.host.err;
        ExpectNothingLeft(station);
    }
}

INSTANTIATE_TEST_SUITE_P(Stacks, StationWithoutServer,
                         ::testing::Values(ServerStack::PipeWire, ServerStack::PulseAudio, ServerStack::Jack),
                         [](const ::testing::TestParamInfo<ServerStack>& info) {
                             return std::string(ServerStackName(info.param));
                         });
