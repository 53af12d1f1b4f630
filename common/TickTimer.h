#pragma once
#include <cstdint>

// Elapsed time on the monotonic clock, for test and diagnosis times. Starts when made.
class TickTimer {
public:
    static const std::uint64_t ms_ticksPerSecond;
    static std::uint64_t GetCurrentTimeInTicks();

    TickTimer();
    void Start();
    std::uint64_t GetElapsedTicks() const;
    double GetElapsedSeconds() const;

private:
    std::uint64_t startTicks;
};
