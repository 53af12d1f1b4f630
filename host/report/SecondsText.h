#pragma once
#include <string>

// Seconds with three decimals, as the result files and the operator's lines write durations;
// "0.000" for a negative time.
std::string SecondsText(double seconds);
