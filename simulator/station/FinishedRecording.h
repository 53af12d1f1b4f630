#pragma once
#include <cstddef>
#include <string>

#include "simulator/station/StationPaths.h"

// One recording the station has finished, whichever sound interface made it: the reference it
// heard (its file name and peak, full scale; 0 when nothing played), its paths and its length.
struct FinishedRecording {
    std::string reference;
    double referencePeak = 0;
    StationPaths paths;
    std::size_t frames = 0;
};
