#pragma once
#include <cstdlib>

// The share of a load test's full count to run: RODADEV_LOAD_PERCENT (1 to 100, default 100).
// Runs under valgrind or a sanitizer take a smaller share, as they are many times slower;
// their leak and race checks see a fault after a few hundred repetitions as well as after ten
// thousand.
inline int ScaledCount(int full) {
    const char* text = std::getenv("RODADEV_LOAD_PERCENT");
    int percent = text ? std::atoi(text) : 100;
    if (percent < 1 || percent > 100) percent = 100;
    int scaled = static_cast<int>(static_cast<long long>(full) * percent / 100);
    return scaled > 0 ? scaled : 1;
}

// True in a run under valgrind or a sanitizer (a share below 100): many times slower, so a
// bound on wall time says nothing there.
inline bool InstrumentedRun() { return ScaledCount(100) < 100; }
