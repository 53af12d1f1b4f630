/*
 * Takes the lock on construction and gives it back once, at Unlock or destruction.
 */
#include "test/MutexLock.h"

MutexLock::MutexLock(Mutex& lockMutex, unsigned int seconds, int line) : mutex(lockMutex) {
    mutex.Lock(seconds, line, nullptr);
    held = true;
}

MutexLock::~MutexLock() { Unlock(); }

void MutexLock::Unlock() {
    if (!held) return;
    held = false;
    mutex.Unlock();
}
