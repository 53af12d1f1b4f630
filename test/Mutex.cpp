/*
 * Wraps a heap-held pthread mutex whose lock polls with trylock until its tries run out.
 */
#include "test/Mutex.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "common/StringUtils.h"
#include "common/TimeUtils.h"

namespace {

const unsigned int triesPerSecond = 100;
const unsigned int retryMilliseconds = 10;

}  // namespace

Mutex::Mutex() : mutex(new pthread_mutex_t) {
    int failure = pthread_mutex_init(mutex, nullptr);
    if (failure == 0) return;
    // The destructor does not run when a constructor throws, so the memory is freed here.
    delete mutex;
    throw std::system_error(failure, std::generic_category(), "Mutex initialisation");
}

Mutex::~Mutex() {
    pthread_mutex_destroy(mutex);
    delete mutex;
}

void Mutex::Lock(unsigned int seconds, int lockLine, const char* file) {
    // 3 seconds make 300 tries; the widening cast keeps a large value from wrapping.
    unsigned long long tries = static_cast<unsigned long long>(seconds) * triesPerSecond;
    for (unsigned long long attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) SleepMS(retryMilliseconds);
        if (pthread_mutex_trylock(mutex) == 0) {
            line = lockLine;
            return;
        }
    }
    throw std::runtime_error(strprintf("Mutex Locking ErrorFile: %s   Line: %d", file ? file : "", lockLine));
}

void Mutex::Unlock() {
    // Cleared while still held: after the unlock another thread may have stored its own line.
    line = 0;
    pthread_mutex_unlock(mutex);
}
