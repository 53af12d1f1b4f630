#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "simulator/station/StationFaults.h"

// What a station bench tells of a session, in the order it happened: each cabling with what
// made it, and each recording. Notes come from whichever thread ends a recording.
class StationJournal {
public:
    void Note(const std::string& line);
    // "station faults: ..." (or "none"), then every note, each line starting "station ".
    std::vector<std::string> Lines(const StationFaults& faults) const;
    // Drops the notes so far.
    void Forget();

private:
    mutable std::mutex mutex;
    std::vector<std::string> notes;
};
