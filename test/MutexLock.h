#pragma once
#include "test/Mutex.h"

// Holds a Mutex for the length of a scope. The constructor raises what Mutex::Lock raises.
class MutexLock {
public:
    MutexLock(Mutex& mutex, unsigned int seconds, int line);
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock();

    // Releases once; later calls do nothing.
    void Unlock();
    bool IsHeld() const { return held; }

private:
    Mutex& mutex;
    bool held = false;
};
