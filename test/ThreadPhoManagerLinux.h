#pragma once
#include <pthread.h>

#include "test/ThreadPhoManager.h"

// The manager on POSIX threads.
class ThreadPhoManagerLinux : public ThreadPhoManager {
public:
    explicit ThreadPhoManagerLinux(EntryFunction function);
    // Waits until the worker has left, then joins it when it was started joinable.
    ~ThreadPhoManagerLinux() override;
    bool StartThread(void* argument) override;
    bool CancelThread() override;
    void WaitForThreadCompletion() override;
    // Ends the calling thread with `result` as its exit value.
    void ThreadExitEvent(void* result) override;

private:
    pthread_t handle{};
    // Set when the worker was created joinable and has not been joined yet.
    bool joinable = false;
};
