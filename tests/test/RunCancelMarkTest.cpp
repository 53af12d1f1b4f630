/*
 * Checks the cancel mark that a RunCancelMark object installs for its lifetime, read through the
 * static Raised and waited on through Sleep. Most cases drive it with local atomics: nesting,
 * ownership by thread, and a sleep that a raised mark cuts short. The last case reads the mark
 * from inside the body of a scripted test, which ties it to that test's own Cancel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/xmldef.h"
#include "test/RunCancelMark.h"
#include "tests/test/RunFixtures.h"
#include "tests/test/ScriptedTest.h"

TEST(RunCancelMark, IsDownOutsideARun) { EXPECT_FALSE(RunCancelMark::Raised()); }

TEST(RunCancelMark, FollowsTheInstalledMarkAndGivesTheOuterOneBack) {
    std::atomic<bool> outer{false};
    std::atomic<bool> inner{true};
    {
        RunCancelMark outerRun(outer);
        EXPECT_FALSE(RunCancelMark::Raised());
        {
            RunCancelMark innerRun(inner);
            EXPECT_TRUE(RunCancelMark::Raised());
        }
        EXPECT_FALSE(RunCancelMark::Raised());
        // The installed atomic is read live: raising it after installation, and after an inner
        // mark has come and gone, must show at once.
        outer = true;
        EXPECT_TRUE(RunCancelMark::Raised());
    }
    EXPECT_FALSE(RunCancelMark::Raised());
}

TEST(RunCancelMark, BelongsToTheThreadThatInstalledIt) {
    std::atomic<bool> mark{true};
    RunCancelMark run(mark);
    // Starts as true, so the false expected below can only come from the other thread's read.
    bool seenElsewhere = true;
    std::thread([&] { seenElsewhere = RunCancelMark::Raised(); }).join();
    EXPECT_TRUE(RunCancelMark::Raised());
    EXPECT_FALSE(seenElsewhere);
}

TEST(RunCancelMark, SleepWaitsItsLengthOutsideARunAndOnAMarkThatStaysDown) {
    using Clock = std::chrono::steady_clock;
    const auto length = std::chrono::milliseconds(60);
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(RunCancelMark::Sleep(length));
    EXPECT_GE(Clock::now() - start, length) << "slept too short";
    std::atomic<bool> mark{false};
    RunCancelMark run(mark);
    start = Clock::now();
    EXPECT_TRUE(RunCancelMark::Sleep(length));
    EXPECT_GE(Clock::now() - start, length) << "slept too short";
}

TEST(RunCancelMark, SleepEndsWhenTheRunIsCancelledMeanwhile) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> mark{false};
    RunCancelMark run(mark);
    // Raises the mark about 50 ms into the sleep, so Sleep has to notice a change made while it
    // waits.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        mark = true;
    });
    const Clock::time_point start = Clock::now();
    // A minute asked; far less taken, however busy the machine.
    EXPECT_FALSE(RunCancelMark::Sleep(std::chrono::seconds(60)));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
    // Must be reached on each path, since destroying a joinable std::thread ends the process;
    // hence the EXPECT checks above rather than ASSERT.
    canceller.join();
    EXPECT_FALSE(RunCancelMark::Sleep(std::chrono::seconds(60))) << "a cancelled run sleeps no more";
}

class RunCancelMarkOfARun : public ComponentFixture {
protected:
    ScriptedTest test{&device};
};

TEST_F(RunCancelMarkOfARun, IsTheRunningTestsCancelMark) {
    std::vector<bool> seen;
    test.onBody = [&](ScriptedTest& self) {
        seen.push_back(RunCancelMark::Raised());
        self.Cancel();
        seen.push_back(RunCancelMark::Raised());
    };
    XmlObject request;
    request.SetTag(xmldef::runTest);
    request.SetAttribute(xmldef::device, "speaker0");
    request.SetAttribute(xmldef::test, "scriptedTest");
    test.Run(request);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(RunCancelMark::Raised()) << "the run's mark goes with the run";
}
