// The player child's life: it dies with the thread that started it (the kernel takes that
// thread, not the process, for its parent), and a player that cannot be found is no start.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "audio/hardware/PlayerProcess.h"
#include "simulator/machine/FakePlayer.h"

namespace {

// The state letter of /proc/PID/stat ('Z' for a child that ended and waits to be reaped); 0
// when there is no such process.
char ProcessState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    std::string::size_type end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? 0 : line[end + 2];
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        char state = ProcessState(pid);
        if (state == 0 || state == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

}  // namespace

FakePlayer::Options PlaysUntilKilled() {
    FakePlayer::Options forever;
    forever.untilKilled = true;
    forever.ignoresStop = true;  // only SIGKILL ends it
    return forever;
}

// A player that plays until it is killed.
class PlayerProcessForever : public ::testing::Test {
protected:
    // The started player's pid, once its script runs; 0 when it did not start.
    pid_t StartedPid() {
        if (!player.WaitForStarts(1, std::chrono::milliseconds(5000))) return 0;
        return player.StartedRuns().front().pid;
    }

    FakePlayer player{PlaysUntilKilled()};
    PlayerProcess process;
};

TEST_F(PlayerProcessForever, IsKilledWhenTheThreadThatStartedItEnds) {
    pid_t pid = 0;
    std::thread([&] { pid = process.Start("tones.wav") ? StartedPid() : 0; }).join();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(EndsWithin(pid, std::chrono::milliseconds(5000))) << "the player plays on without its thread";
    process.Stop();
    EXPECT_TRUE(player.LeftoverPids().empty());
}

TEST_F(PlayerProcessForever, PlaysOnWhileTheThreadThatStartedItRuns) {
    ASSERT_TRUE(process.Start("tones.wav"));
    pid_t pid = StartedPid();
    ASSERT_NE(pid, 0);
    std::thread([] {}).join();  // another thread's end is none of the player's business
    EXPECT_FALSE(EndsWithin(pid, std::chrono::milliseconds(200)));
    process.Stop();
    EXPECT_FALSE(process.Owns());
    EXPECT_TRUE(player.LeftoverPids().empty());
}

TEST(PlayerProcess, DoesNotStartWhenNoPlayerIsInstalled) {
    FakePlayer::Options none;
    none.installed = false;
    FakePlayer player(none);
    PlayerProcess process;
    EXPECT_FALSE(process.Start("tones.wav"));
    EXPECT_FALSE(process.Owns());
}
