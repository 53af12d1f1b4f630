/*
 * Checks that RunCancelMark::Raised() reads the atomic flag installed on the calling thread and
 * answers false when none is installed. Marks nest by scope: leaving an inner one puts the outer
 * one back in force. The last test goes through a whole Run(), where the body cancels its own test
 * and watches the mark change.
 */
#include <gtest/gtest.h>

#include <atomic>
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
        // The mark refers to the atomic and holds no copy of its value, so a store made after
        // installation shows at once.
        outer = true;
        EXPECT_TRUE(RunCancelMark::Raised());
    }
    EXPECT_FALSE(RunCancelMark::Raised());
}

TEST(RunCancelMark, BelongsToTheThreadThatInstalledIt) {
    std::atomic<bool> mark{true};
    RunCancelMark run(mark);
    // Starts as true so that the false expected below must come from the other thread's read;
    // join() completes that write before the check.
    bool seenElsewhere = true;
    std::thread([&] { seenElsewhere = RunCancelMark::Raised(); }).join();
    EXPECT_TRUE(RunCancelMark::Raised());
    EXPECT_FALSE(seenElsewhere);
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
    // Two entries also prove that the body ran exactly once.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(RunCancelMark::Raised()) << "the run's mark goes with the run";
}
