#pragma once
#include <string>
#include <vector>

#include "host/report/RunJournal.h"

// The levels a run announced, one chart per try, drawn against the limits they are judged by:
// for the frequency response test a point per frequency and channel with the minimum and the
// allowed spread below each channel's highest level; for the harmonic distortion test the
// primary and secondary per channel with the minimum and the distance the secondary must keep.
namespace measurementcharts {

// One <svg> per try that announced levels; empty for a test whose captions carry none.
std::vector<std::string> Charts(const RunJournal& journal);

}  // namespace measurementcharts
