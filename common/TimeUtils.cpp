#include "common/TimeUtils.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

void SleepMS(unsigned int milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {}
}

double GetClockTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string GetElapsedTimeString(double seconds) {
    unsigned long total = seconds > 0 ? static_cast<unsigned long>(seconds) : 0;
    char text[32];
    // Fractions are cut: 3725.9 gives "01:02:05".
    std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu", total / 3600, (total / 60) % 60, total % 60);
    return text;
}
