// However rodadev-host ends while a test sounds, nothing sounds after it: a second Ctrl-C, a
// SIGTERM or a SIGHUP switch the speaker off on the way out, and a player child dies with the
// host even when the host is killed outright. The host runs on a terminal of its own against
// this process's bed (its console takes the tone requests, so the counts outlive the host)
// with a fake `play` on PATH that only SIGKILL stops.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/oss/FakeMixer.h"
#include "tests/harness/HostTerminal.h"

namespace {

using std::chrono::milliseconds;

constexpr char ctrlC[] = "\x03";

enum class Way { secondCtrlC, terminate, hangUp, kill };

struct Ending {
    const char* name;
    Way way;
    int status;  // as a shell tells it
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

FakePlayer::Options PlaysUntilKilled() {
    FakePlayer::Options options;
    options.untilKilled = true;
    options.ignoresStop = true;
    return options;
}

class HostEnding : public ::testing::TestWithParam<Ending> {
protected:
    // An orphaned player comes to this process, which can then tell how it ended.
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override {
        for (pid_t pid : player.LeftoverPids()) ::kill(pid, SIGKILL);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {}
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void End(HostTerminal& terminal, const Ending& ending) {
        switch (ending.way) {
            case Way::secondCtrlC:
                // The second as soon as the first is taken: its cancel ends the test within
                // milliseconds.
                ASSERT_TRUE(terminal.CtrlCTaken()) << terminal.Output();
                terminal.Type(ctrlC);
                return;
            case Way::terminate: return terminal.Signal(SIGTERM);
            case Way::hangUp: return terminal.Signal(SIGHUP);
            case Way::kill: return terminal.Signal(SIGKILL);
        }
    }

    bool WaitForTone(milliseconds bound) const {
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (console.ToneCounts().empty()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    }

    // The player's end as this process reaps it; false when it still plays after `bound`.
    static bool KilledWithin(pid_t pid, milliseconds bound) {
        auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            int status = 0;
            pid_t reaped = waitpid(pid, &status, WNOHANG);
            if (reaped == pid) return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            if (reaped < 0 || std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    BenchTestbed bed;
    FakeMixer mixer{bed};
    FakeConsole console{bed};
    FakePlayer player{PlaysUntilKilled()};
};

const Ending toneEndings[] = {
    {"SecondCtrlC", Way::secondCtrlC, 128 + SIGINT},
    {"Terminated", Way::terminate, 128 + SIGTERM},
    {"HungUp", Way::hangUp, 128 + SIGHUP},
};

const Ending playerEndings[] = {
    {"SecondCtrlC", Way::secondCtrlC, 128 + SIGINT},
    {"Terminated", Way::terminate, 128 + SIGTERM},
    {"Killed", Way::kill, 128 + SIGKILL},
};

class HostEndingWhileTheSpeakerSounds : public HostEnding {};
class HostEndingWhileAPlayerPlays : public HostEnding {};

}  // namespace

TEST_P(HostEndingWhileTheSpeakerSounds, SwitchesTheSpeakerOff) {
    HostTerminal terminal({"run", "intspk0", "continuousToneTest", "--answer", "1"});
    ASSERT_TRUE(WaitForTone(milliseconds(10000))) << terminal.Output();
    // The tone as the operator hears it, held at the question: a signal in the very moment the
    // tone request is on its way may still come before it (the host cannot stop a request in
    // flight on another thread).
    std::this_thread::sleep_for(milliseconds(200));
    End(terminal, GetParam());
    EXPECT_EQ(terminal.Finish(milliseconds(10000)), GetParam().status) << terminal.Output();
    std::vector<unsigned long> counts = console.ToneCounts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 0ul) << "the speaker sounds on after the host";
}

TEST_P(HostEndingWhileAPlayerPlays, LeavesNoPlayerPlaying) {
    HostTerminal terminal({"run", "Audio0", "wavePlayTest", "--answer", "1"});
    ASSERT_TRUE(player.WaitForStarts(1, milliseconds(10000))) << terminal.Output();
    End(terminal, GetParam());
    EXPECT_EQ(terminal.Finish(milliseconds(10000)), GetParam().status) << terminal.Output();
    EXPECT_TRUE(KilledWithin(player.StartedRuns().front().pid, milliseconds(10000))) << "the player plays on";
}

INSTANTIATE_TEST_SUITE_P(Ways, HostEndingWhileTheSpeakerSounds, testing::ValuesIn(toneEndings),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Ways, HostEndingWhileAPlayerPlays, testing::ValuesIn(playerEndings),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });
