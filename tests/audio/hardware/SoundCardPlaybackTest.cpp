// Playback through the sound card: with the wait flag, the call lasts as long as the player;
// without it, the player sounds on until the next playback or the end of the next recording,
// and is stopped and reaped then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/hardware/SoundCard.h"
#include "audio/hardware/WavePlayer.h"
#include "simulator/machine/FakePlayer.h"

using testing::ElementsAre;
using testing::IsEmpty;
using Clock = std::chrono::steady_clock;

namespace {

// An upper limit for a player to start or finish, not a delay served in full: the polling loop
// further down leaves as soon as a run shows up.
constexpr std::chrono::milliseconds bound{5000};

// A player with no end of its own, so when it is gone, the code under test ended it.
FakePlayer::Options Playing() {
    FakePlayer::Options options;
    options.untilKilled = true;
    return options;
}

}  // namespace

TEST(WavePlay, WithoutWaitingReturnsWhileThePlayerStillPlays) {
    FakePlayer player(Playing());
    SoundCard card("Audio1");
    // The player plays until it is killed: a call that waited for it would never return.
    card.WavePlay("1KM208L.WAV", false);
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    std::vector<FakePlayer::StartedRun> started = player.StartedRuns();
    EXPECT_THAT(started[0].arguments, ElementsAre("1KM208L.WAV"));
    EXPECT_THAT(player.LeftoverPids(), ElementsAre(started[0].pid)) << "still playing after the call";
    StopWavePlayer();
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
}

TEST(WavePlay, WaitingReturnsOnlyWhenThePlayerHasEnded) {
    FakePlayer::Options slow;
    slow.seconds = 0.3;
    FakePlayer player(slow);
    SoundCard card("Audio1");
    auto start = Clock::now();
    card.WavePlay("tones.wav", true);
    // The clock starts before the call, so the measured time covers the start of the process plus
    // its 0.3 seconds.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_THAT(player.Runs(), ElementsAre(ElementsAre("tones.wav")));
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
}

TEST(WavePlay, StopsTheToneStillPlayingBeforeTheNextOne) {
    FakePlayer player(Playing());
    SoundCard card("Audio1");
    card.WavePlay("1KM208L.WAV", false);
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    card.WavePlay("2K5M208L.WAV", false);
    // The count covers both playbacks, so 2 means the second player is running and started[1]
    // exists.
    ASSERT_TRUE(player.WaitForStarts(2, bound));
    std::vector<FakePlayer::StartedRun> started = player.StartedRuns();
    EXPECT_THAT(player.LeftoverPids(), ElementsAre(started[1].pid)) << "only the second tone plays";
    StopWavePlayer();
}

TEST(WavePlay, AWaitedPlaybackAlsoEndsTheToneBeforeIt) {
    FakePlayer::Options slow;
    slow.seconds = 0.3;
    FakePlayer player(slow);
    SoundCard card("Audio1");
    // Left alone, this tone would end by itself after 0.3 seconds and be listed as a second
    // finished run.
    card.WavePlay("1KM208L.WAV", false);
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    card.WavePlay("tone.wav", true);
    // The first tone was stopped before its end, so only the waited one finished its run.
    EXPECT_THAT(player.Runs(), ElementsAre(ElementsAre("tone.wav")));
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
}

TEST(WavePlay, ReapsABackgroundPlayerThatEndedByItself) {
    FakePlayer player;
    SoundCard card("Audio1");
    card.WavePlay("1KM208L.WAV", false);
    auto deadline = Clock::now() + bound;
    while (player.Runs().empty() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The run is over but nobody has stopped or waited for the player yet, so the call below meets
    // a child that has already ended.
    ASSERT_EQ(player.Runs().size(), 1u);
    StopWavePlayer();
    EXPECT_THAT(player.LeftoverPids(), IsEmpty()) << "no zombie is left behind";
}

TEST(StopWavePlayer, KillsAPlayerThatIgnoresTheRequestToStop) {
    FakePlayer::Options deaf = Playing();
    deaf.ignoresStop = true;
    FakePlayer player(deaf);
    StartWavePlayer("1KM208L.WAV");
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    auto start = Clock::now();
    StopWavePlayer();
    // The limit covers both the grace given to the player and the reaping after the kill.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "a short grace, then SIGKILL";
    EXPECT_THAT(player.LeftoverPids(), IsEmpty());
}

TEST(StopWavePlayer, DoesNothingWhenNoPlayerWasStarted) {
    FakePlayer player;
    // A stop that waited its grace (300 ms) would wait it every time; the fastest of a few
    // stops shows what the stop itself takes, not how late a busy machine ran it.
    auto fastest = Clock::duration::max();
    for (int stop = 0; stop < 5; ++stop) {
        auto start = Clock::now();
        StopWavePlayer();
        fastest = std::min(fastest, Clock::now() - start);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(50));
    EXPECT_THAT(player.StartedRuns(), IsEmpty());
}

TEST(StartWavePlayer, HandsTheNameToThePlayerAsOneArgument) {
    FakePlayer player(Playing());
    // A shell would split this name at the spaces and run what follows the semicolon as a second
    // command.
    StartWavePlayer("my tone; rm -rf x.wav");
    ASSERT_TRUE(player.WaitForStarts(1, bound));
    EXPECT_THAT(player.StartedRuns()[0].arguments, ElementsAre("my tone; rm -rf x.wav"));
    StopWavePlayer();
}

TEST(StartWavePlayer, ReturnsWhenThereIsNoPlayer) {
    FakePlayer::Options missing;
    missing.installed = false;
    FakePlayer player(missing);
    EXPECT_NO_THROW(StartWavePlayer("tones.wav"));
    // A failed start must leave no player on record, so stopping afterwards has nothing to signal
    // or wait for.
    EXPECT_NO_THROW(StopWavePlayer());
    EXPECT_THAT(player.StartedRuns(), IsEmpty());
}
