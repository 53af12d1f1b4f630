/*
 * Measures elapsed time as the difference between two monotonic clock readings in microseconds.
 * The first reading is taken on construction, and Start replaces it to begin a new measurement.
 */
#include "common/TickTimer.h"

#include <ctime>

// Microsecond ticks: fine enough for progress timing, and 64 bits last for ages.
const std::uint64_t TickTimer::ms_ticksPerSecond = 1000000;

std::uint64_t TickTimer::GetCurrentTimeInTicks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are cut to whole microseconds: 2 s and 1999 ns give 2000001.
    return static_cast<std::uint64_t>(now.tv_sec) * ms_ticksPerSecond + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

TickTimer::TickTimer() : startTicks(GetCurrentTimeInTicks()) {}

void TickTimer::Start() { startTicks = GetCurrentTimeInTicks(); }

std::uint64_t TickTimer::GetElapsedTicks() const { return GetCurrentTimeInTicks() - startTicks; }

double TickTimer::GetElapsedSeconds() const {
    return static_cast<double>(GetElapsedTicks()) / static_cast<double>(ms_ticksPerSecond);
}
