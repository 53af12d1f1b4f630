/*
 * Tests what CancelWatcher does to the process and when it sends its cancel. The fixture installs
 * a SIGINT handler of its own and counts the open descriptors, so each test can compare the state
 * during and after a watcher's life with that baseline. Cancels are asked for both by direct call
 * and by raising SIGINT in the test process. The case that ends in a killed process runs in a
 * child as a death test.
 */
#include "host/CancelWatcher.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

// Counts directory entries, which include "." and ".." and the descriptor opendir itself uses.
// That surplus is the same on each call, so only differences between two counts mean anything; -1
// says the directory could not be opened.
int OpenDescriptors() {
    int count = 0;
    DIR* directory = opendir("/proc/self/fd");
    if (!directory) return -1;
    while (readdir(directory)) ++count;
    closedir(directory);
    return count;
}

// Passing no new action makes sigaction only report the current one.
void (*CurrentInterruptHandler())(int) {
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    return current.sa_handler;
}

// Does nothing; the tests only compare its address.
void MarkerHandler(int) {}

// Puts a handler of the test's own in place, so that "restored" cannot mean "left at default".
class CancelWatcherLifetime : public ::testing::Test {
protected:
    // The count must be above zero because OpenDescriptors gives -1 on failure, which would make
    // later comparisons meaningless.
    void SetUp() override {
        struct sigaction marker {};
        marker.sa_handler = &MarkerHandler;
        sigemptyset(&marker.sa_mask);
        ASSERT_EQ(sigaction(SIGINT, &marker, &saved), 0);
        descriptorsBefore = OpenDescriptors();
        ASSERT_GT(descriptorsBefore, 0);
    }
    void TearDown() override { sigaction(SIGINT, &saved, nullptr); }

    struct sigaction saved {};
    int descriptorsBefore = 0;
};

TEST_F(CancelWatcherLifetime, HandlesInterruptsWhileAliveAndRestoresTheHandlerAndDescriptorsAfter) {
    {
        CancelWatcher watcher([](bool) {});
        EXPECT_NE(CurrentInterruptHandler(), &MarkerHandler);
        // The two extra descriptors are the ends of the watcher's pipe.
        EXPECT_EQ(OpenDescriptors(), descriptorsBefore + 2);
        EXPECT_FALSE(watcher.Requested());
    }
    EXPECT_EQ(CurrentInterruptHandler(), &MarkerHandler);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

TEST_F(CancelWatcherLifetime, WithoutAPipeThrowsAndLeavesTheHandlerAsItWas) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The lowest free number is the first a new descriptor takes; allowing none from it on
    // leaves pipe2 nothing.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    // With 5 as the lowest free number, a soft limit of 5 permits only 0 to 4, all taken. The hard
    // limit stays as it was, so the soft one can be raised again.
    const rlimit narrowed{static_cast<rlim_t>(lowestFree), limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &narrowed), 0);
    EXPECT_THROW(CancelWatcher([](bool) {}), std::runtime_error);
    // Has to come before the count below, since opendir needs a free descriptor too.
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_EQ(CurrentInterruptHandler(), &MarkerHandler);
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

TEST_F(CancelWatcherLifetime, RequestCancelSendsTheCancelOnce) {
    int sent = 0;
    // Starts as true so that the false expected below can only come from the callback.
    bool byInterrupt = true;
    CancelWatcher watcher([&](bool interrupted) {
        ++sent;
        byInterrupt = interrupted;
    });
    watcher.RequestCancel();
    watcher.RequestCancel();
    EXPECT_TRUE(watcher.Requested());
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(byInterrupt) << "no Ctrl-C came";
}

TEST_F(CancelWatcherLifetime, CtrlCSendsTheCancelFromTheWatcherSayingSo) {
    std::atomic<int> sent{0};
    std::atomic<bool> byInterrupt{false};
    CancelWatcher watcher([&](bool interrupted) {
        // Stored before the counter goes up: the loop below waits on `sent`, and must find this
        // value already set when it ends.
        byInterrupt = interrupted;
        ++sent;
    });
    ASSERT_EQ(raise(SIGINT), 0);
    // Waits at most 500 times 10 ms, about 5 seconds, as the callback runs on another thread.
    for (int wait = 0; wait < 500 && sent == 0; ++wait) usleep(10000);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(byInterrupt);
    EXPECT_TRUE(watcher.Requested());
}

// The cancel a Ctrl-C asks for can be held up (its line to a terminal that takes no output): a
// second Ctrl-C quits all the same, after beforeQuit, as the signal would have without a handler.
TEST(CancelWatcherQuitting, ASecondCtrlCQuitsWhileTheFirstOnesCancelIsHeldUp) {
    // The threadsafe style starts the test binary afresh for the child instead of only forking it.
    // In the child the first callback never returns, and the second SIGINT is raised once
    // `canceling` shows it is held up, or after 5 seconds. If the process survives another 10
    // seconds it exits with 0, which fails the KilledBySignal check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<bool> canceling{false};
            CancelWatcher watcher(
                [&](bool) {
                    canceling = true;
                    for (;;) pause();
                },
                [] { std::fputs("quitting\n", stderr); });
            raise(SIGINT);
            for (int wait = 0; wait < 500 && !canceling; ++wait) usleep(10000);
            raise(SIGINT);
            for (int wait = 0; wait < 1000; ++wait) usleep(10000);
            std::fputs("the second Ctrl-C did not quit\n", stderr);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "quitting");
}

}  // namespace
