/*
 * Checks how RunWavePlayer starts the external player and waits for it. FakePlayer stands in for
 * the real program: its options set how long it runs, its exit status and whether it is installed,
 * and it records the arguments of each run. A test sets up the fake first, makes the call, then
 * compares the recorded runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/time.h>
#include <vector>

#include "audio/hardware/WavePlayer.h"
#include "simulator/machine/FakePlayer.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Runs = std::vector<std::vector<std::string>>;

// Spaces, shell characters, a wildcard and a leading dash must arrive literally, and an empty name
// must still arrive as one empty argument. A new FakePlayer for each name keeps the runs apart.
TEST(RunWavePlayer, HandsTheFileNameToPlayAsOneArgumentUnchanged) {
    const std::string names[] = {"tones.wav",
                                 "my tones.wav",
                                 "  leading and trailing  ",
                                 "a;b&&c|d.wav",
                                 "$(touch injected) `id` 'q' \"dq\".wav",
                                 "*.wav",
                                 "-n",
                                 ""};
    for (const std::string& name : names) {
        FakePlayer player;
        RunWavePlayer(name);
        EXPECT_EQ(player.Runs(), Runs{{name}}) << '"' << name << '"';
    }
}

TEST(RunWavePlayer, ReturnsOnlyWhenThePlayerHasEnded) {
    FakePlayer::Options slow;
    slow.seconds = 0.2;
    FakePlayer player(slow);
    auto start = std::chrono::steady_clock::now();
    RunWavePlayer("tones.wav");
    // Only a lower bound is checked, so a slow machine cannot make this fail.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(player.Runs(), Runs{{"tones.wav"}});
}

namespace {

// Has to be a real handler although it does nothing: a signal set to SIG_IGN would not interrupt a
// wait.
void IgnoreAlarm(int) {}

// Interrupts the calling thread's system calls with SIGALRM every few milliseconds.
class AlarmStorm {
public:
    AlarmStorm() {
        struct sigaction action = {};
        action.sa_handler = IgnoreAlarm;  // no SA_RESTART: waits end with EINTR
        sigaction(SIGALRM, &action, &previous);
        // The first alarm comes after 10 ms and then one every 10 ms, so a player of 0.2 seconds
        // meets about 20 of them. The handler is installed beforehand because an unhandled SIGALRM
        // ends the process.
        itimerval every{{0, 10000}, {0, 10000}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~AlarmStorm() {
        itimerval off{};
        // The timer stops before the old handler returns, for the same reason.
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous, nullptr);
    }

private:
    struct sigaction previous;
};

}  // namespace

TEST(RunWavePlayer, KeepsWaitingWhenSignalsInterruptTheWait) {
    FakePlayer::Options slow;
    slow.seconds = 0.2;
    FakePlayer player(slow);
    {
        // The alarms cover the call alone; the fake player is set up before them and its runs are
        // read after them.
        AlarmStorm alarms;
        RunWavePlayer("tones.wav");
    }
    EXPECT_EQ(player.Runs(), Runs{{"tones.wav"}});
}

TEST(RunWavePlayer, IgnoresAFailingPlayer) {
    FakePlayer::Options failing;
    failing.exitStatus = 3;
    FakePlayer player(failing);
    EXPECT_NO_THROW(RunWavePlayer("tones.wav"));
    EXPECT_EQ(player.Runs(), Runs{{"tones.wav"}});
}

TEST(RunWavePlayer, ReturnsWhenThereIsNoPlayer) {
    FakePlayer::Options missing;
    missing.installed = false;
    FakePlayer player(missing);
    EXPECT_NO_THROW(RunWavePlayer("tones.wav"));
    EXPECT_THAT(player.Runs(), IsEmpty());
}

TEST(RunWavePlayer, EachCallRunsThePlayerOnce) {
    FakePlayer player;
    RunWavePlayer("WAVE1.WAV");
    RunWavePlayer("WAVE2.WAV");
    EXPECT_THAT(player.Runs(), ElementsAre(ElementsAre("WAVE1.WAV"), ElementsAre("WAVE2.WAV")));
}
