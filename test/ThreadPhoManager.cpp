#include "test/ThreadPhoManager.h"

#include <exception>

#include "common/Debug.h"
#include "test/ForeignException.h"
#include "test/ThreadPhoManagerLinux.h"

// Marks the worker gone when PhoWrapper is left by any road: a return, the unwind of
// pthread_exit in ThreadExitEvent, or a cancel. Its destructor is the worker's last use
// of the manager; after it the owner may delete the manager at any moment.
class ThreadPhoManager::WorkerPresence {
public:
    explicit WorkerPresence(ThreadPhoManager& owner) : manager(owner) {}
    WorkerPresence(const WorkerPresence&) = delete;
    WorkerPresence& operator=(const WorkerPresence&) = delete;
    ~WorkerPresence() { manager.MarkWorkerLeft(); }

private:
    ThreadPhoManager& manager;
};

ThreadPhoManager* ThreadPhoManager::Create(EntryFunction function) { return new ThreadPhoManagerLinux(function); }

ThreadPhoManager::ThreadPhoManager(EntryFunction entry) : function(entry) {}

// A subclass waits in its own destructor already; this one only covers a subclass that forgot.
ThreadPhoManager::~ThreadPhoManager() { WaitForWorkerExit(); }

void ThreadPhoManager::ThreadExitEvent(void*) {}

bool ThreadPhoManager::Execute(void* startArgument) {
    std::int32_t idle = Idle;
    if (!state.compare_exchange_strong(idle, Started)) return false;
    {
        std::lock_guard<std::mutex> hold(exitMutex);
        workerInside = true;
    }
    if (StartThread(startArgument)) return true;
    // Nothing runs, so nothing may be cancelled or waited for later.
    std::lock_guard<std::mutex> hold(exitMutex);
    workerInside = false;
    state = Idle;
    return false;
}

bool ThreadPhoManager::Cancel() {
    std::lock_guard<std::mutex> hold(exitMutex);
    if (state == Idle || !workerInside) return false;
    if (!CancelThread()) return false;
    state = Idle;
    return true;
}

void ThreadPhoManager::WaitForCompletion() {
    if (state == Idle || GetAttr(Detached)) return;
    WaitForThreadCompletion();
    state = Idle;
}

void ThreadPhoManager::WaitForWorkerExit() {
    std::unique_lock<std::mutex> hold(exitMutex);
    workerLeft.wait(hold, [this] { return !workerInside; });
}

void ThreadPhoManager::SetAttr(std::uint32_t mask, bool on) {
    if (on)
        attributeMask |= mask;
    else
        attributeMask &= ~mask;
}

// A cancel that came before the worker got here leaves the state idle: the entry function
// is then not called at all, since its owner may already be tearing it down.
bool ThreadPhoManager::BeginRunning() {
    std::lock_guard<std::mutex> hold(exitMutex);
    std::int32_t started = Started;
    return state.compare_exchange_strong(started, Running);
}

void ThreadPhoManager::MarkWorkerLeft() {
    std::lock_guard<std::mutex> hold(exitMutex);
    state = Idle;
    workerInside = false;
    // Under the lock: the waiter cannot destroy the condition before this call is over.
    workerLeft.notify_all();
}

namespace {

// The forced unwind of pthread_cancel and pthread_exit has to reach the thread library, or
// it aborts the process; every other exception ends the worker quietly with a null result.
void* CallEntry(ThreadPhoManager::EntryFunction function, void* argument) {
    try {
        return function(argument);
    } catch (const std::exception& error) {
        dbgprintf("thread ended by an exception: %s\n", error.what());
    } catch (...) {
        if (IsForeignException()) throw;
        dbgprintf("thread ended by an unknown exception\n");
    }
    return nullptr;
}

}  // namespace

void* ThreadPhoManager::PhoWrapper(void* managerArgument) {
    ThreadPhoManager* manager = static_cast<ThreadPhoManager*>(managerArgument);
    WorkerPresence presence(*manager);
    if (!manager->function || !manager->BeginRunning()) return nullptr;
    void* result = CallEntry(manager->function, manager->argument);
    manager->state = Idle;
    manager->ThreadExitEvent(result);
    return result;
}
