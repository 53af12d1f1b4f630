// The component on the sound-server station when the server hangs: every process of the
// station stopped (SIGSTOP) before the host starts or in the middle of a test. A stopped server
// never answers, so an open or a mixer write that waits for it would wait for ever: the host
// must end soon (with "the sound server does not answer" where an open found it out), and an
// operator's Ctrl-C must end the run while it waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/harness/server/SoundServerStation.h"
#include "tests/server/StationHostRun.h"

namespace {

constexpr char notAnswering[] = "the sound server does not answer";
// The longest an operator may wait, from the freeze, for a run whose server hangs.
constexpr std::chrono::seconds frozenBound{10};
// Past this the host is taken for hung.
constexpr std::chrono::seconds hostLimit{40};

struct FreezeCase {
    const char* name;
    std::vector<std::string> run;
    // When the station is stopped after the host started: inside the test's work.
    std::chrono::milliseconds freezeAfter;
    ServerStack stack = ServerStack::PipeWire;
};

std::ostream& operator<<(std::ostream& out, const FreezeCase& row) { return out << row.name; }

const FreezeCase freezeCases[] = {
    // Four seconds of recording, the freeze in the middle of it; the clean-up then sets the mixer.
    {"DuringTheMicNoiseRecording", {"micNoiseTest"}, std::chrono::milliseconds(1500)},
    // Tones and their recordings one after another, each opening the device again.
    {"BetweenTonesAndTheirRecordings", {"frequencyResponseTest"}, std::chrono::milliseconds(1000)},
    // alsa-lib's pulse plugin waits 30 s for the server to answer a stream's drop, in each close.
    {"PulseAudioDuringTheMicNoiseRecording",
     {"micNoiseTest"},
     std::chrono::milliseconds(1500),
     ServerStack::PulseAudio},
};

StationRun RunTest(const SoundServerStation& station, const std::vector<std::string>& test,
                   std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0)) {
    std::vector<std::string> arguments = {"--debug", "run", "Audio0"};
    arguments.insert(arguments.end(), test.begin(), test.end());
    arguments.insert(arguments.end(), {"--retries", "0"});
    return RunHostOnStation(station, arguments, hostLimit, interruptAfter);
}

class StationServerFrozen : public ::testing::TestWithParam<FreezeCase> {};

}  // namespace

TEST_P(StationServerFrozen, FailsWithinTenSecondsOfTheFreeze) {
    SoundServerStation station(ServerFault::None, GetParam().stack);
    station.FreezeServerAfter(GetParam().freezeAfter);
    const StationRun run = RunTest(station, GetParam().run);
    ASSERT_FALSE(run.host.timedOut) << "the host hung\n" << run.host.out << run.host.err;
    EXPECT_LT(run.wall, GetParam().freezeAfter + frozenBound) << run.host.out;
    EXPECT_EQ(run.state, "failed") << run.host.out << run.host.err;
    EXPECT_EQ(run.host.status, 1);
    // A freeze inside a transfer stalls it: the recording gives up as for a server that was
    // killed. One between two streams fails the next open. Either way the mixer's clean-up
    // after it is given up on instead of waited for, and the detail names the device.
    const std::vector<std::string> errors = {"Recording failed", notAnswering};
    EXPECT_THAT(errors, ::testing::Contains(run.error)) << run.host.out;
    EXPECT_TRUE(HasLineWith(run.detail, {"default"})) << run.host.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StationServerFrozen, ::testing::ValuesIn(freezeCases),
                         [](const ::testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

// Identification opens the server's control to name the card: a server that hangs from the
// start leaves a card without a mixer, whose run fails at its first open of the sound, at once,
// since identification's open has not returned.
TEST(StationFrozenBeforeTheRun, FailsTheRunSoonSayingTheServerDoesNotAnswer) {
    SoundServerStation station;
    station.FreezeServer();
    const StationRun run = RunTest(station, {"frequencyResponseTest"});
    ASSERT_FALSE(run.host.timedOut) << "the host hung\n" << run.host.out << run.host.err;
    EXPECT_LT(run.wall, frozenBound);
    EXPECT_TRUE(HasLineWith(run.host.err, {"sound card path: alsa (default)", "cannot be opened: ", notAnswering}))
        << run.host.err;
    EXPECT_EQ(run.state, "failed") << run.host.out << run.host.err;
    EXPECT_EQ(run.host.status, 1);
    EXPECT_EQ(run.error, notAnswering) << run.host.out;
}

// The operator gives up waiting: the first Ctrl-C cancels the run even while the component
// waits for the server (the recording has stalled by then, and the clean-up waits to set the
// mixer), and the run ends canceled.
TEST(StationFrozenDuringTheRun, EndsCanceledOnTheFirstCtrlC) {
    constexpr std::chrono::milliseconds freezeAfter{300};
    constexpr std::chrono::milliseconds ctrlCAfter{4000};
    SoundServerStation station;
    station.FreezeServerAfter(freezeAfter);
    const StationRun run = RunTest(station, {"micNoiseTest"}, ctrlCAfter);
    ASSERT_FALSE(run.host.timedOut) << "the host hung\n" << run.host.out << run.host.err;
    EXPECT_TRUE(HasLineWith(run.host.out, {"canceling micNoiseTest on Audio0"})) << run.host.out;
    EXPECT_TRUE(HasLineWith(run.host.err, {"the run was canceled while a call waited for an answer"})) << run.host.err;
    EXPECT_EQ(run.state, "canceled") << run.host.out << run.host.err;
    EXPECT_LT(run.wall, ctrlCAfter + frozenBound) << run.host.out;
}
