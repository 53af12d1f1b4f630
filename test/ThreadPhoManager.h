#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Owner of one worker thread that runs an entry function with one argument. A manager is
// started once at a time: Execute refuses while its state is not idle. Deleting a manager
// waits until its worker has left the thread entry, so the worker never touches a freed one.
class ThreadPhoManager {
public:
    typedef void* (*EntryFunction)(void*);

    static constexpr std::uint32_t AllClear = 0;
    static constexpr std::uint32_t Detached = 1;

    static constexpr std::int32_t Idle = 0;
    static constexpr std::int32_t Started = 1;
    static constexpr std::int32_t Running = 2;

    // A new manager for this platform; it starts detached and idle.
    static ThreadPhoManager* Create(EntryFunction function);

    explicit ThreadPhoManager(EntryFunction function);
    ThreadPhoManager(const ThreadPhoManager&) = delete;
    ThreadPhoManager& operator=(const ThreadPhoManager&) = delete;
    virtual ~ThreadPhoManager();
    // False when no worker could be created; the state then stays idle.
    virtual bool StartThread(void* argument) = 0;
    // False when the platform refuses to cancel.
    virtual bool CancelThread() = 0;
    // Nothing for a detached worker.
    virtual void WaitForThreadCompletion() = 0;
    // Called by the worker as its last step with the entry function's result; nothing here.
    virtual void ThreadExitEvent(void* result);

    // False when already started (state not idle) or when the worker could not be created.
    bool Execute(void* argument);
    // False when idle, when the worker has already left or when the platform refuses.
    bool Cancel();
    // Nothing when idle or detached; otherwise joins the worker and becomes idle.
    void WaitForCompletion();
    // Blocks until the worker has left the thread entry; at once when there is none.
    void WaitForWorkerExit();

    std::int32_t GetState() const { return state.load(); }
    // True when any bit of `mask` is set.
    bool GetAttr(std::uint32_t mask) const { return (attributeMask & mask) != 0; }
    void SetAttr(std::uint32_t mask, bool on);

    // The worker's entry: runs the entry function, letting no exception out except the forced
    // unwind of a cancelled or exiting thread, which must reach the thread library.
    static void* PhoWrapper(void* manager);

protected:
    EntryFunction function;
    void* argument = nullptr;
    std::uint32_t attributeMask = Detached;

private:
    class WorkerPresence;

    bool BeginRunning();
    void MarkWorkerLeft();

    std::atomic<std::int32_t> state{Idle};
    // From just before the worker is created until it has left PhoWrapper. Guarded by
    // exitMutex, so that a cancel never reaches a thread that has already ended.
    bool workerInside = false;
    std::mutex exitMutex;
    std::condition_variable workerLeft;
};
