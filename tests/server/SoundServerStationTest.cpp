// The sound-server station itself, measured with the tools a person would use on it (aplay,
// arecord, sox): the loop carries a tone, the server's resampler shows what it costs a client at
// 22050 Hz, each fault does what its name says, and the station leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/ShellWord.h"
#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/PeerLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sine at half of full scale has an RMS level of -9.03 dB.
constexpr double halfScaleSineDb = -9.03;
// What the loop may take from a tone that the server need not resample.
constexpr double loopToleranceDb = 1.0;
// Below this a channel carries nothing (16-bit silence is -inf, dither would be near -96).
constexpr double silentDb = -90.0;

SoundServerStation::Options Silent(ServerFault fault) { return {fault, false}; }

// Runs the station's script with `arguments`, its output and errors together; the exit status.
int RunScript(const std::string& arguments, std::string& output) {
    output.clear();
    const std::string script = ShellWord(SourceDirectory() + "/scripts/sound-server-station.sh");
    FILE* pipe = popen(("env -u LD_PRELOAD " + script + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The directory of a station the script started, from its export lines; empty when none.
std::string StationDirectory(const std::string& startOutput) {
    const std::string exported = "export SOUND_SERVER_STATION=";
    const std::size_t at = startOutput.find(exported);
    if (at == std::string::npos) return "";
    const std::size_t from = at + exported.size();
    return startOutput.substr(from, startOutput.find('\n', from) - from);
}

// Stops the station with the script when the test did not get as far.
struct StoppedAtTheEnd {
    ~StoppedAtTheEnd() {
        std::string output;
        if (!directory.empty() && std::filesystem::exists(directory)) RunScript("stop " + ShellWord(directory), output);
    }
    std::string directory;
};

// A process group of this test's own, which waits until it is killed; ended with the object.
class BystanderGroup {
public:
    BystanderGroup() {
        leader = fork();
        if (leader == 0) {
            setsid();
            for (;;) pause();
        }
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (leader > 0 && getpgid(leader) != leader && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~BystanderGroup() {
        if (leader <= 0) return;
        kill(leader, SIGKILL);
        waitpid(leader, nullptr, 0);
    }
    BystanderGroup(const BystanderGroup&) = delete;
    BystanderGroup& operator=(const BystanderGroup&) = delete;

    pid_t Leader() const { return leader; }
    // Not ended (nor ended and waiting for this test to reap it). One that ended is reaped, and
    // its number is not signalled again.
    bool Alive() {
        if (leader <= 0) return false;
        if (waitpid(leader, nullptr, WNOHANG) == 0) return true;
        leader = -1;
        return false;
    }

private:
    pid_t leader = -1;
};

// Each stack the station runs, JACK at both of its usual periods.
struct StackCase {
    const char* name;
    ServerStack stack;
    int period;
};

const StackCase stackCases[] = {
    {"PipeWire", ServerStack::PipeWire, 1024},
    {"PulseAudio", ServerStack::PulseAudio, 1024},
    {"Jack1024", ServerStack::Jack, 1024},
    {"Jack2048", ServerStack::Jack, 2048},
};

SoundServerStation::Options On(const StackCase& stack, SoundServerStation::Options options) {
    options.stack = stack.stack;
    options.period = stack.period;
    return options;
}

// jackd's files in /dev/shm that carry the station's server name (its socket, its clients'
// semaphores): a server or client killed leaves them unless the station removes them.
std::vector<std::string> JackFilesOf(const std::string& directory) {
    const std::string server = "rodadev-" + std::filesystem::path(directory).filename().string();
    std::vector<std::string> found;
    std::error_code unreadable;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", unreadable))
        if (entry.path().filename().string().find("_" + server + "_") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::ostream& operator<<(std::ostream& out, const StackCase& stack) { return out << stack.name; }

class SoundServerStationStack : public ::testing::TestWithParam<StackCase> {};

std::string StackName(const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; }

}  // namespace

TEST_P(SoundServerStationStack, StartsLoopsAToneBackAndStopsLeavingNothing) {
    std::string directory;
    std::vector<pid_t> groups;
    {
        SoundServerStation station(On(GetParam(), Silent(ServerFault::None)));
        ::testing::Test::RecordProperty("start_ms", static_cast<int>(station.StartTime().count()));
        EXPECT_LT(station.StartTime(), std::chrono::seconds(5));
        ASSERT_TRUE(station.Running());
        directory = station.Directory();
        groups = station.Groups();
        PeerLoop loop(station);
        const ChannelLevels levels = loop.Levels(loop.Record(1000, 48000));
        EXPECT_NEAR(levels.left, halfScaleSineDb, loopToleranceDb);
        EXPECT_NEAR(levels.right, halfScaleSineDb, loopToleranceDb);
    }
    for (pid_t group : groups) EXPECT_FALSE(SoundServerStation::GroupRuns(group)) << "group " << group;
    EXPECT_FALSE(std::filesystem::exists(directory));
    EXPECT_EQ(JackFilesOf(directory), std::vector<std::string>{});
}

// A kill ends every process at once, jackd's own group too; the stop after it still clears
// what the killed server left.
TEST_P(SoundServerStationStack, AKillEndsEveryProcessAndTheStopClearsWhatItLeft) {
    std::string directory;
    std::vector<pid_t> groups;
    {
        SoundServerStation station(On(GetParam(), {ServerFault::Hum, true}));
        ASSERT_TRUE(station.Running());
        directory = station.Directory();
        groups = station.Groups();
        station.KillServer();
        EXPECT_FALSE(station.Running());
        EXPECT_EQ(station.ProcessesWithItsEnvironment(), std::vector<pid_t>{});
        std::string output;
        EXPECT_NE(station.RunClient("timeout 10 arecord -q -D default -f S16_LE -d 1 /dev/null", output), 0) << output;
    }
    for (pid_t group : groups) EXPECT_FALSE(SoundServerStation::GroupRuns(group)) << "group " << group;
    EXPECT_FALSE(std::filesystem::exists(directory));
    EXPECT_EQ(JackFilesOf(directory), std::vector<std::string>{});
}

TEST_P(SoundServerStationStack, WithoutAServerARecordingFailsAtOnce) {
    SoundServerStation station(On(GetParam(), {ServerFault::NoServer, true}));
    EXPECT_FALSE(station.Running());
    std::string output;
    const Clock::time_point started = Clock::now();
    const int status = station.RunClient("timeout 10 arecord -q -D default -f S16_LE -d 1 /dev/null", output);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(status, 124) << "arecord waited for a server that is not there";
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Stacks, SoundServerStationStack, ::testing::ValuesIn(stackCases), StackName);

// A client at the server's own rate passes 10 kHz untouched; one at 22050 Hz goes through the
// server's resampler twice (played and recorded), which PipeWire 0.3.65 makes cost about 41 dB
// at 10 kHz: what a component that hands the server 22050 Hz would measure as treble loss.
TEST(SoundServerStation, ResamplesAClientAt22050HzWithALossAt10kHz) {
    SoundServerStation station(Silent(ServerFault::None));
    PeerLoop loop(station);
    const double native1k = loop.Levels(loop.Record(1000, 48000)).left;
    const double native10k = loop.Levels(loop.Record(10000, 48000)).left;
    const double resampled1k = loop.Levels(loop.Record(1000, 22050)).left;
    const double resampled10k = loop.Levels(loop.Record(10000, 22050)).left;
    EXPECT_NEAR(native10k, native1k, loopToleranceDb);
    EXPECT_NEAR(resampled1k, native1k, loopToleranceDb);
    EXPECT_GT(resampled1k - resampled10k, 30.0) << "10 kHz at 22050 Hz: " << resampled10k << " dB";
    EXPECT_LT(resampled1k - resampled10k, 55.0) << "10 kHz at 22050 Hz: " << resampled10k << " dB";
    ::testing::Test::RecordProperty("loss_10k_22050_cdB",
                                    static_cast<int>(std::lround(100 * (resampled1k - resampled10k))));
}

namespace {

struct FaultCase {
    const char* name;
    SoundServerStation::Options options;
    // The tone played (0: nothing) and the band measured (empty: the whole recording).
    int frequency;
    const char* band;
    double leftLow, leftHigh, rightLow, rightHigh;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& row) { return out << row.name; }

constexpr double inf = INFINITY;
constexpr double low = halfScaleSineDb - loopToleranceDb, high = halfScaleSineDb + loopToleranceDb;

// Each fault beside the healthy loop measured the same way, so a row shows the fault's effect
// and not the measurement's.
const FaultCase faultCases[] = {
    {"HealthyCarriesBothChannels", Silent(ServerFault::None), 1000, "", low, high, low, high},
    {"DeadLeftSilencesTheLeft", Silent(ServerFault::DeadLeft), 1000, "", -inf, silentDb, low, high},
    {"DeadRightSilencesTheRight", Silent(ServerFault::DeadRight), 1000, "", low, high, -inf, silentDb},
    {"MutedLoopSilencesBoth", Silent(ServerFault::MutedLoop), 1000, "", -inf, silentDb, -inf, silentDb},
    {"HealthyCarries10kHz", Silent(ServerFault::None), 10000, "sinc 9000-11000", low, high, low, high},
    {"TrebleLossTakes10kHz", Silent(ServerFault::TrebleLoss), 10000, "sinc 9000-11000", -inf, -60, -inf, -60},
    {"TrebleLossKeeps1kHz", Silent(ServerFault::TrebleLoss), 1000, "", low - 1, high, low - 1, high},
    {"HealthyHasNoSecondHarmonic", Silent(ServerFault::None), 1000, "sinc 1900-2100", -inf, -80, -inf, -80},
    // Half-wave rectified: the second harmonic 2A/3pi against the fundamental's A/2, 7.4 dB apart.
    {"DistortionMakesASecondHarmonic", Silent(ServerFault::Distortion), 1000, "sinc 1900-2100", -35, -25, -35, -25},
    {"HealthySilenceHasNoHum", Silent(ServerFault::None), 0, "", -inf, silentDb, -inf, silentDb},
    // 50 Hz at a tenth of full scale: -23 dB RMS.
    {"HumLeaks50Hz", Silent(ServerFault::Hum), 0, "sinc -t 20 30-70", -24.5, -21.5, -24.5, -21.5},
    // White noise of 0.076 peak: 0.044 RMS, -27.2 dB, about 5.6 steps of an 8-bit recording.
    {"HealthyHisses", {ServerFault::None, true}, 0, "", -28.5, -26.0, -28.5, -26.0},
};

class SoundServerStationFault : public ::testing::TestWithParam<std::tuple<StackCase, FaultCase>> {};

}  // namespace

// Every stack takes every fault, each by its own means, and measures the same.
TEST_P(SoundServerStationFault, MeasuresAsItsNameSays) {
    const FaultCase& row = std::get<1>(GetParam());
    SoundServerStation station(On(std::get<0>(GetParam()), row.options));
    PeerLoop loop(station);
    const std::string recording = loop.Record(row.frequency, 48000);
    ASSERT_FALSE(recording.empty());
    const ChannelLevels levels = loop.Levels(recording, row.band);
    EXPECT_GE(levels.left, row.leftLow);
    EXPECT_LE(levels.left, row.leftHigh);
    EXPECT_GE(levels.right, row.rightLow);
    EXPECT_LE(levels.right, row.rightHigh);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundServerStationFault,
                         ::testing::Combine(::testing::ValuesIn(stackCases), ::testing::ValuesIn(faultCases)),
                         [](const ::testing::TestParamInfo<std::tuple<StackCase, FaultCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The component's mixer on this station is alsa-lib's "default" control: Master moves the
// output's level (a cubic scale: half way is -18 dB); the faults sit beyond it, so a client that
// sets its levels to full does not undo them.
TEST(SoundServerStation, TheClientsMasterMovesTheLevelAndCannotUndoAFault) {
    SoundServerStation station(Silent(ServerFault::DeadLeft));
    PeerLoop loop(station);
    std::string output;
    ASSERT_EQ(station.RunClient("amixer -q -D default sset Master 50%", output), 0) << output;
    const ChannelLevels half = loop.Levels(loop.Record(1000, 48000));
    ASSERT_EQ(station.RunClient("amixer -q -D default sset Master 100% unmute && "
                                "amixer -q -D default sset Capture 100% cap",
                                output),
              0)
        << output;
    const ChannelLevels full = loop.Levels(loop.Record(1000, 48000));
    EXPECT_NEAR(full.right, halfScaleSineDb, loopToleranceDb);
    EXPECT_NEAR(full.right - half.right, 18.0, 1.0);
    EXPECT_LT(full.left, silentDb) << "the left channel is dead whatever the mixer says";
}

// What a client of the server is up against: PipeWire's ALSA plugin does not end a blocked read
// when the server goes, so arecord waits on after a recording that should have taken a second.
// The component must bound its own waits (its tests on the station check that it does).
TEST(SoundServerStation, AServerKilledDuringARecordingLeavesAPeerClientWaiting) {
    SoundServerStation station(ServerFault::None);
    ASSERT_TRUE(station.Running());
    station.KillServerAfter(std::chrono::milliseconds(300));
    std::string output;
    const int status = station.RunClient("timeout 3 arecord -q -D default -f S16_LE -d 1 /dev/null", output);
    EXPECT_EQ(status, 124) << "arecord ended by itself (" << status << "): " << output;
    EXPECT_FALSE(station.Running()) << "the kill ended every process the station started";
}

TEST(SoundServerStation, StoppingEndsEveryProcessAndRemovesItsDirectory) {
    std::string directory;
    pid_t group = 0;
    {
        SoundServerStation station(ServerFault::Hum);
        ASSERT_TRUE(station.Running());
        directory = station.Directory();
        group = station.Group();
        ASSERT_TRUE(std::filesystem::exists(directory + "/runtime/pulse/native"));
    }
    EXPECT_FALSE(SoundServerStation::GroupRuns(group));
    EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(SoundServerStationScript, RefusesAnUnknownFaultAndNamesTheKnownOnes) {
    std::string output;
    const std::string script = ShellWord(SourceDirectory() + "/scripts/sound-server-station.sh");
    FILE* pipe = popen((script + " start dead-centre 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(output.find("unknown fault 'dead-centre'"), std::string::npos) << output;
    const std::vector<std::string> faults = SoundServerStation::Faults();
    EXPECT_FALSE(faults.empty());
    for (const std::string& fault : faults) EXPECT_NE(output.find(fault), std::string::npos) << output;
    EXPECT_EQ(output.find("export "), std::string::npos) << "nothing to export from a station that did not start";
}

// The tests name the script's stacks through ServerStack, in its order.
TEST(SoundServerStationScript, ListsTheStacksTheTestsName) {
    EXPECT_EQ(SoundServerStation::Stacks(),
              (std::vector<std::string>{ServerStackName(ServerStack::PipeWire),
                                        ServerStackName(ServerStack::PulseAudio), ServerStackName(ServerStack::Jack)}));
}

TEST(SoundServerStationScript, RefusesAnUnknownStack) {
    std::string output;
    const std::string script = ShellWord(SourceDirectory() + "/scripts/sound-server-station.sh");
    FILE* pipe = popen((script + " start --stack alsa 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    EXPECT_NE(output.find("unknown stack 'alsa' (stacks: pipewire pulseaudio jack)"), std::string::npos) << output;
}

// The tests name the script's faults through ServerFault: one of its own for each, in the same
// order, and none the script does not know.
TEST(SoundServerStationScript, ListsTheFaultsTheTestsName) {
    std::vector<std::string> named;
    for (int fault = static_cast<int>(ServerFault::None) + 1; fault <= static_cast<int>(ServerFault::NoServer); ++fault)
        named.push_back(ServerFaultName(static_cast<ServerFault>(fault)));
    EXPECT_EQ(SoundServerStation::Faults(), named);
}

// A station ended by kill leaves its group's number in its directory, and the system may give
// that number to a new process group: stop and kill must then signal nobody, and stop still
// removes the directory. The number's new owner is played by a group of this test's, whose
// number the directory is made to name, as it would once the number were given again.
TEST(SoundServerStationScript, SignalsNoGroupThatGotTheNumberOfAStationThatEnded) {
    std::string output;
    ASSERT_EQ(RunScript("start silent", output), 0) << output;
    StoppedAtTheEnd station{StationDirectory(output)};
    ASSERT_FALSE(station.directory.empty()) << output;
    const std::string directory = ShellWord(station.directory);
    pid_t group = 0;
    std::ifstream(station.directory + "/pid") >> group;
    ASSERT_TRUE(SoundServerStation::GroupRuns(group));
    RunScript("kill " + directory, output);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (SoundServerStation::GroupRuns(group) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(SoundServerStation::GroupRuns(group)) << "kill ended the station";

    BystanderGroup bystander;
    ASSERT_GT(bystander.Leader(), 0);
    ASSERT_EQ(getpgid(bystander.Leader()), bystander.Leader());
    std::ofstream(station.directory + "/pid") << bystander.Leader() << "\n";
    RunScript("kill " + directory, output);
    EXPECT_TRUE(bystander.Alive()) << "kill signalled the group that has the station's number: " << output;
    EXPECT_EQ(RunScript("stop " + directory, output), 0) << output;
    EXPECT_TRUE(bystander.Alive()) << "stop signalled the group that has the station's number: " << output;
    EXPECT_FALSE(std::filesystem::exists(station.directory));
}
