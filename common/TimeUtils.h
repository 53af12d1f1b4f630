#pragma once
#include <string>

// Blocks the calling thread for `milliseconds`, resuming after signals.
void SleepMS(unsigned int milliseconds);
// Seconds since the epoch, with fractions, from the wall clock.
double GetClockTime();
// "HH:MM:SS" of a duration; negative durations read as 0, hours go past 99 when they must.
std::string GetElapsedTimeString(double seconds);
