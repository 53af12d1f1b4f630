#pragma once
#include <pthread.h>

// A mutex whose lock gives up after a number of seconds instead of blocking for ever.
class Mutex {
public:
    Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex();

    // Tries every 10 ms for `seconds`; raises std::runtime_error naming `file` (empty when
    // null) and `line` when the mutex stays taken. With 0 seconds it raises without trying.
    void Lock(unsigned int seconds, int line, const char* file);
    // Only by the holder.
    void Unlock();
    // The line of the lock now held; 0 when unlocked. Meaningful to the holder only.
    int GetLine() const { return line; }

private:
    pthread_mutex_t* mutex;
    int line = 0;
};
