#include "common/cRandomNumber.h"

#include <ctime>

cRandomNumber::cRandomNumber(unsigned int seed) {
    if (seed == RAND_FR_CLOCK) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        state =
            static_cast<unsigned long long>(now.tv_sec) * 1000000007ULL + static_cast<unsigned long long>(now.tv_nsec);
    } else {
        state = seed;
    }
    state ^= 0x9E3779B97F4A7C15ULL;
}

int cRandomNumber::GetRandomNumber(int limit) {
    if (limit <= 0) return 0;
    // splitmix64: well mixed even for neighbouring clock seeds.
    unsigned long long z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // Widened before the 1 is added, so a limit of INT_MAX cannot overflow; limit 3 gives z % 4,
    // hence 0 to 3.
    return static_cast<int>(z % (static_cast<unsigned long long>(limit) + 1));
}
