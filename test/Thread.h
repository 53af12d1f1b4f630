#pragma once
#include <atomic>

class ThreadPhoManager;

// Work that runs on a detached thread of its own. The owner starts it, polls isFinished()
// and then deletes it. An exception escaping run() ends the thread without finishing it.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    virtual void run() = 0;
    // Cancels a run() that has not finished and waits until its thread has let go of this
    // object. By then a subclass's own members are gone: a subclass whose run() uses them
    // calls stop() first in its own destructor.
    virtual ~Thread();

    // False when already started or when no thread could be created.
    bool start();
    // run() and then the finished mark, which is the last use of this object by the thread.
    void go();
    bool isFinished() const { return finished.load(); }
    // False when not started, already ended or refused by the platform.
    bool cancel();
    // Cancels a run() that has not finished and returns once its thread has left; not from run().
    void stop();
    // Null before start().
    const ThreadPhoManager* GetManager() const { return manager; }

private:
    std::atomic<bool> finished{false};
    ThreadPhoManager* manager = nullptr;
};
