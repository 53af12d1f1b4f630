#pragma once

// Seed value that takes the seed from the clock.
inline constexpr unsigned int RAND_FR_CLOCK = 0;

// A small pseudo-random generator of its own, so tests never disturb the host's rand() state.
class cRandomNumber {
public:
    explicit cRandomNumber(unsigned int seed);
    // A number from 0 to `limit`, both included; 0 for a negative limit.
    int GetRandomNumber(int limit);

private:
    unsigned long long state;
};
