#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/TickTimer.h"
#include "common/TimeUtils.h"
#include "test/Thread.h"
#include "test/ThreadID.h"
#include "test/ThreadPhoManager.h"

namespace {

// Polls in short steps; false when `condition` did not come true within two seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    for (int step = 0; step < 2000; ++step) {
        if (condition()) return true;
        SleepMS(1);
    }
    return condition();
}

// What a worker did, kept outside the thread object so that it can be read after deletion.
struct Trace {
    std::atomic<bool> entered{false};
    std::atomic<bool> unwound{false};
};

// Records that the worker's stack was unwound, as a cancel or pthread_exit must do.
struct UnwindMark {
    explicit UnwindMark(Trace& owner) : trace(owner) {}
    ~UnwindMark() { trace.unwound = true; }
    Trace& trace;
};

enum class Ending { Return, Throw, ThrowUnknown, Block, Exit };

// A read that never gets data: a blocking cancellation point, as a worker waiting on a
// device or a host would be in. The descriptors are closed by the unwind of a cancel.
class EmptyPipe {
public:
    EmptyPipe() {
        if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    }
    ~EmptyPipe() {
        close(ends[0]);
        close(ends[1]);
    }
    [[noreturn]] void ReadForEver() {
        char byte;
        for (;;) (void)read(ends[0], &byte, 1);
    }

private:
    int ends[2];
};

class ScriptedThread : public Thread {
public:
    ScriptedThread(Trace& owner, Ending how) : trace(owner), ending(how) {}
    // run() uses this object's members, so its thread must be gone before they are.
    ~ScriptedThread() override { stop(); }
    void run() override {
        ranOn = GetThreadID();
        UnwindMark mark(trace);
        trace.entered = true;
        switch (ending) {
            case Ending::Return: return;
            case Ending::Throw: throw std::runtime_error("run failed");
            case Ending::ThrowUnknown: throw 42;
            case Ending::Block: EmptyPipe().ReadForEver();
            case Ending::Exit: pthread_exit(nullptr);
        }
    }
    pthread_t ranOn{};

private:
    Trace& trace;
    Ending ending;
};

bool IsIdle(const Thread& thread) { return thread.GetManager()->GetState() == ThreadPhoManager::Idle; }

TEST(Thread, RunsOnAnotherThreadAndFinishes) {
    Trace trace;
    ScriptedThread thread(trace, Ending::Return);
    EXPECT_FALSE(thread.isFinished());
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return thread.isFinished(); }));
    EXPECT_TRUE(trace.entered);
    EXPECT_FALSE(pthread_equal(thread.ranOn, GetThreadID()));
}

TEST(Thread, StartsOnlyOnce) {
    Trace trace;
    ScriptedThread thread(trace, Ending::Block);
    ASSERT_TRUE(thread.start());
    const ThreadPhoManager* first = thread.GetManager();
    EXPECT_FALSE(thread.start());
    EXPECT_EQ(first, thread.GetManager());
}

// The owner deletes the object as soon as it sees the finished mark, while the worker still
// has its exit to make through the manager; repeated so that the worker's tail often overlaps
// the deletion. A use after free here shows under the address and thread sanitizers.
TEST(Thread, DeletedRightAfterFinishing) {
    for (int round = 0; round < 50; ++round) {
        Trace trace;
        auto thread = std::make_unique<ScriptedThread>(trace, Ending::Return);
        ASSERT_TRUE(thread->start());
        TickTimer timer;
        while (!thread->isFinished() && timer.GetElapsedSeconds() < 2.0) std::this_thread::yield();
        ASSERT_TRUE(thread->isFinished());
        thread.reset();
    }
}

class ThreadEnding : public ::testing::TestWithParam<Ending> {};

// Whatever ends run() early, the process lives on, the stack is unwound and the thread never
// counts as finished.
TEST_P(ThreadEnding, EndsQuietlyWithoutFinishing) {
    Trace trace;
    ScriptedThread thread(trace, GetParam());
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return trace.entered && IsIdle(thread); }));
    EXPECT_TRUE(WaitUntil([&] { return trace.unwound.load(); }));
    EXPECT_FALSE(thread.isFinished());
    EXPECT_FALSE(thread.cancel());
}

std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
    switch (info.param) {
        case Ending::Throw: return "StdException";
        case Ending::ThrowUnknown: return "UnknownException";
        case Ending::Exit: return "PthreadExit";
        default: return "Other";
    }
}

INSTANTIATE_TEST_SUITE_P(Thread, ThreadEnding, ::testing::Values(Ending::Throw, Ending::ThrowUnknown, Ending::Exit),
                         EndingName);

TEST(Thread, CancelEndsABlockedRun) {
    Trace trace;
    ScriptedThread thread(trace, Ending::Block);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return trace.entered.load(); }));
    EXPECT_TRUE(thread.cancel());
    EXPECT_TRUE(IsIdle(thread));
    EXPECT_TRUE(WaitUntil([&] { return trace.unwound.load(); }));
    EXPECT_FALSE(thread.isFinished());
    EXPECT_FALSE(thread.cancel());
}

TEST(Thread, CancelBeforeStartDoesNothing) {
    Trace trace;
    ScriptedThread thread(trace, Ending::Return);
    EXPECT_FALSE(thread.cancel());
}

// Deleting a thread whose run() is still blocked must not leave it running on a freed object.
TEST(Thread, DeletingARunningThreadStopsItFirst) {
    Trace trace;
    auto thread = std::make_unique<ScriptedThread>(trace, Ending::Block);
    ASSERT_TRUE(thread->start());
    ASSERT_TRUE(WaitUntil([&] { return trace.entered.load(); }));
    thread.reset();
    EXPECT_TRUE(trace.unwound);
}

TEST(Thread, StopReturnsOnceTheWorkerHasLeft) {
    Trace trace;
    ScriptedThread thread(trace, Ending::Block);
    thread.stop();
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(WaitUntil([&] { return trace.entered.load(); }));
    thread.stop();
    EXPECT_TRUE(trace.unwound);
    EXPECT_TRUE(IsIdle(thread));
}

// An entry function that counts its calls and holds its thread until released.
struct Gate {
    std::atomic<int> calls{0};
    std::atomic<bool> open{false};
    int written = 0;
};

void* HoldUntilOpen(void* argument) {
    Gate* gate = static_cast<Gate*>(argument);
    ++gate->calls;
    gate->written = 7;
    while (!gate->open) SleepMS(1);
    return nullptr;
}

TEST(ThreadPhoManager, ExecuteWhileStartedStartsNothing) {
    Gate gate;
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(&HoldUntilOpen));
    ASSERT_TRUE(manager->Execute(&gate));
    ASSERT_TRUE(WaitUntil([&] { return manager->GetState() == ThreadPhoManager::Running; }));
    EXPECT_FALSE(manager->Execute(&gate));
    gate.open = true;
    ASSERT_TRUE(WaitUntil([&] { return manager->GetState() == ThreadPhoManager::Idle; }));
    manager->WaitForWorkerExit();
    EXPECT_EQ(1, gate.calls);
}

// A manager whose thread could not be created stays idle, so nothing is cancelled later.
TEST(ThreadPhoManager, FailedStartStaysIdle) {
    Gate gate;
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(nullptr));
    EXPECT_FALSE(manager->Execute(&gate));
    EXPECT_EQ(ThreadPhoManager::Idle, manager->GetState());
    EXPECT_FALSE(manager->Cancel());
    manager->WaitForCompletion();
}

TEST(ThreadPhoManager, StartsDetached) {
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(&HoldUntilOpen));
    EXPECT_TRUE(manager->GetAttr(ThreadPhoManager::Detached));
    EXPECT_FALSE(manager->GetAttr(ThreadPhoManager::AllClear));
    EXPECT_EQ(ThreadPhoManager::Idle, manager->GetState());
}

TEST(ThreadPhoManager, SetAttrSetsAndClearsBits) {
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(&HoldUntilOpen));
    manager->SetAttr(ThreadPhoManager::Detached, false);
    EXPECT_FALSE(manager->GetAttr(ThreadPhoManager::Detached));
    manager->SetAttr(0x6, true);
    EXPECT_TRUE(manager->GetAttr(0x2));
    EXPECT_TRUE(manager->GetAttr(0x5));
    EXPECT_FALSE(manager->GetAttr(ThreadPhoManager::Detached));
    manager->SetAttr(0x2, false);
    EXPECT_FALSE(manager->GetAttr(0x2));
    EXPECT_TRUE(manager->GetAttr(0x4));
    manager->SetAttr(ThreadPhoManager::Detached, true);
    EXPECT_TRUE(manager->GetAttr(ThreadPhoManager::Detached));
}

// A joinable worker is waited for; its writes are then visible without any other guard.
TEST(ThreadPhoManager, WaitForCompletionJoinsAJoinableWorker) {
    Gate gate;
    gate.open = true;
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(&HoldUntilOpen));
    manager->SetAttr(ThreadPhoManager::Detached, false);
    ASSERT_TRUE(manager->Execute(&gate));
    manager->WaitForCompletion();
    EXPECT_EQ(ThreadPhoManager::Idle, manager->GetState());
    EXPECT_EQ(7, gate.written);
}

TEST(ThreadPhoManager, WaitForCompletionDoesNotWaitForADetachedWorker) {
    Gate gate;
    std::unique_ptr<ThreadPhoManager> manager(ThreadPhoManager::Create(&HoldUntilOpen));
    ASSERT_TRUE(manager->Execute(&gate));
    manager->WaitForCompletion();
    EXPECT_NE(ThreadPhoManager::Idle, manager->GetState());
    gate.open = true;
}

}  // namespace
