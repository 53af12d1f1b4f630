/*
 * Starts real "play" processes while a FakePlayer exists and compares what it reports with what
 * the test knows of each child: its pid, directory, arguments and end. A child is spawned without
 * waiting, WaitForStarts then holds the test until the start has been noted, and only after that
 * are signals sent or reports read. Each test reaps its own child, since an ended child counts as
 * left over until then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/TempDirectory.h"

extern char** environ;

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Only an upper limit for a slow machine; a start that is noted sooner ends the wait sooner.
constexpr std::chrono::milliseconds startBound{5000};

// Starts "play" with `arguments` from PATH, as a component would, without waiting for it.
pid_t StartPlayer(std::vector<std::string> arguments) {
    // By convention argv[0] is the program's name. It goes in before the pointers are taken,
    // because changing the vector later could leave them dangling.
    arguments.insert(arguments.begin(), "play");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "play", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

// Blocks until the child has ended, frees its pid and returns the raw wait status, to be read with
// the WIF macros.
int Reap(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

}  // namespace

// The bench's player is what the recorder's and station's tests see of playback, so what it
// reports is checked against processes started and stopped here by hand.
TEST(FakePlayer, NotesPidWorkingDirectoryAndArgumentsAsItStarts) {
    FakePlayer::Options forever;
    forever.untilKilled = true;
    FakePlayer player(forever);
    TempDirectory media;
    pid_t child;
    {
        // A child inherits the directory current at its spawn, so StartPlayer has to run while
        // `in` lives.
        WorkingDirectory in(media.Path());
        child = StartPlayer({"my tone.wav", "-n"});
    }
    ASSERT_GT(child, 0);
    ASSERT_TRUE(player.WaitForStarts(1, startBound));
    std::vector<FakePlayer::StartedRun> started = player.StartedRuns();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].pid, child);
    EXPECT_EQ(started[0].workingDirectory, media.Path());
    EXPECT_THAT(started[0].arguments, ElementsAre("my tone.wav", "-n"));
    EXPECT_THAT(player.LeftoverPids(), ElementsAre(child)) << "still playing";
    ::kill(child, SIGTERM);
    // Reaping comes before the check for leftovers, since an ended but unreaped child would still
    // be listed.
    int status = Reap(child);
    EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
    EXPECT_THAT(player.Runs(), IsEmpty()) << "a stopped player did not finish its run";
}

// An ended child keeps its pid until its parent reaps it. Its run counts as finished, yet the pid
// stays among the leftovers until Reap.
TEST(FakePlayer, CountsAnEndedPlayerNobodyReapedAsLeftOver) {
    FakePlayer player;
    pid_t child = StartPlayer({"tones.wav"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(player.WaitForStarts(1, startBound));
    // Waits for the end but leaves the child unreaped.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_THAT(player.LeftoverPids(), ElementsAre(child));
    Reap(child);
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
    EXPECT_THAT(player.Runs(), ElementsAre(ElementsAre("tones.wav")));
}

// The player would run for 30 seconds. Ending within 5 shows that the signal cuts the pause short,
// and the empty list that nothing stays behind.
TEST(FakePlayer, StopsItsPauseWithItWhenTerminated) {
    FakePlayer::Options slow;
    slow.seconds = 30;
    FakePlayer player(slow);
    auto start = std::chrono::steady_clock::now();
    pid_t child = StartPlayer({"tones.wav"});
    ASSERT_TRUE(player.WaitForStarts(1, startBound));
    ::kill(child, SIGTERM);
    Reap(child);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
}

// No player is started, so the wait must return false, and not before its 50 ms have passed.
TEST(FakePlayer, WaitingForAStartThatNeverComesGivesUpAtTheBound) {
    FakePlayer player;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(player.WaitForStarts(1, std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_THAT(player.StartedRuns(), IsEmpty());
}
