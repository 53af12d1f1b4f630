#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/TickTimer.h"
#include "common/TimeUtils.h"
#include "test/Mutex.h"
#include "test/MutexLock.h"

namespace {

// The text of what Lock raised; empty when it did not raise.
std::string LockError(Mutex& mutex, unsigned int seconds, int line, const char* file) {
    try {
        mutex.Lock(seconds, line, file);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::string();
}

// The shortest of a few runs of `call`, in seconds: a lock that waits a retry step (10 ms)
// before its first try waits it every time, while a busy machine delays only some of the runs.
template <class Call>
double FastestOf(const Call& call) {
    double fastest = 1e9;
    for (int run = 0; run < 5; ++run) {
        TickTimer timer;
        call();
        fastest = std::min(fastest, timer.GetElapsedSeconds());
    }
    return fastest;
}

// Holds the mutex on a thread of its own until released, as another user of it would.
class Holder {
public:
    // Returns only once the worker really holds the mutex. Without that wait a test could take the
    // mutex first and see no contention.
    explicit Holder(Mutex& mutex) : worker([this, &mutex] { Hold(mutex); }) {
        while (!holding) SleepMS(1);
    }
    ~Holder() {
        // The worker loops until it is released, so joining first would never end. Calling Release
        // a second time does no harm.
        Release();
        worker.join();
    }
    void Release() { release = true; }

private:
    void Hold(Mutex& mutex) {
        // Locked and unlocked on the same thread: the guard gives the mutex back when this
        // function ends.
        MutexLock lock(mutex, 1, 99);
        holding = true;
        while (!release) SleepMS(1);
    }
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // Must stay the last member. The thread starts as soon as it is constructed and uses both
    // flags, which have to be initialised by then.
    std::thread worker;
};

TEST(Mutex, ZeroSecondsRaisesAtOnceEvenWhenFree) {
    Mutex mutex;
    EXPECT_EQ("Mutex Locking ErrorFile: Source.cpp   Line: 12", LockError(mutex, 0, 12, "Source.cpp"));
    EXPECT_LT(FastestOf([&] { LockError(mutex, 0, 12, "Source.cpp"); }), 0.005);
    EXPECT_EQ(0, mutex.GetLine());
    EXPECT_EQ("", LockError(mutex, 1, 13, "Source.cpp"));
    mutex.Unlock();
}

TEST(Mutex, NoFileGivesAnEmptyName) {
    Mutex mutex;
    // A null file name prints as nothing between the fixed parts of the message, and the line is
    // printed as signed.
    EXPECT_EQ("Mutex Locking ErrorFile:    Line: -3", LockError(mutex, 0, -3, nullptr));
}

TEST(Mutex, LockOfAFreeMutexKeepsTheLineUntilUnlock) {
    Mutex mutex;
    EXPECT_LT(FastestOf([&] {
                  mutex.Lock(1, 41, "Source.cpp");
                  mutex.Unlock();
              }),
              0.005);
    mutex.Lock(1, 42, "Source.cpp");
    EXPECT_EQ(42, mutex.GetLine());
    mutex.Unlock();
    EXPECT_EQ(0, mutex.GetLine());
    mutex.Lock(1, 43, "Source.cpp");
    EXPECT_EQ(43, mutex.GetLine());
    mutex.Unlock();
}

TEST(Mutex, TimesOutWhileAnotherThreadHoldsIt) {
    Mutex mutex;
    Holder holder(mutex);
    TickTimer timer;
    EXPECT_EQ("Mutex Locking ErrorFile: Waiter.cpp   Line: 7", LockError(mutex, 1, 7, "Waiter.cpp"));
    // The lower bound sits just under the one second asked for, to allow for timer rounding; the
    // upper one only rules out a much longer wait.
    EXPECT_GE(timer.GetElapsedSeconds(), 0.95);
    EXPECT_LT(timer.GetElapsedSeconds(), 2.0);
}

TEST(Mutex, TakesItWhenReleasedWithinTheWait) {
    Mutex mutex;
    Holder holder(mutex);
    std::thread releaser([&] {
        SleepMS(50);
        holder.Release();
    });
    TickTimer timer;
    EXPECT_EQ("", LockError(mutex, 1, 8, "Waiter.cpp"));
    // The mutex comes free after about 50 ms. Staying below the full second shows that the waiter
    // noticed the release and did not sleep out its time.
    EXPECT_LT(timer.GetElapsedSeconds(), 0.9);
    releaser.join();
    mutex.Unlock();
}

TEST(MutexLock, ReleasesOnDestruction) {
    Mutex mutex;
    {
        MutexLock lock(mutex, 1, 20);
        EXPECT_TRUE(lock.IsHeld());
        EXPECT_EQ(20, mutex.GetLine());
    }
    EXPECT_EQ("", LockError(mutex, 1, 21, nullptr));
    mutex.Unlock();
    EXPECT_LT(FastestOf([&] {
                  LockError(mutex, 1, 22, nullptr);
                  mutex.Unlock();
              }),
              0.005);
}

// After an explicit Unlock the destructor must leave alone whoever holds the mutex next.
TEST(MutexLock, UnlockReleasesOnlyOnce) {
    Mutex mutex;
    {
        MutexLock lock(mutex, 1, 30);
        lock.Unlock();
        EXPECT_FALSE(lock.IsHeld());
        lock.Unlock();
        // Taken directly and not through the guard, so the guard is no longer responsible for it.
        // If its destructor unlocked again, the line would read 0 and not 31.
        mutex.Lock(1, 31, nullptr);
    }
    EXPECT_EQ(31, mutex.GetLine());
    mutex.Unlock();
}

TEST(MutexLock, FailedLockRaisesWithoutHolding) {
    Mutex mutex;
    bool raised = false;
    try {
        // The constructor throws, so no guard object exists and no destructor runs; the mutex must
        // therefore be left free by the failed attempt itself.
        MutexLock lock(mutex, 0, 40);
    } catch (const std::runtime_error& error) {
        raised = true;
        EXPECT_STREQ("Mutex Locking ErrorFile:    Line: 40", error.what());
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ("", LockError(mutex, 1, 41, nullptr));
    mutex.Unlock();
}

}  // namespace
