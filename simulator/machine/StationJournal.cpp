/*
 * Gathers notes from several threads under one lock and renders them as log lines below a line of
 * fault names.
 */
#include "simulator/machine/StationJournal.h"

void StationJournal::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    notes.push_back(line);
}

void StationJournal::Forget() {
    std::lock_guard<std::mutex> lock(mutex);
    notes.clear();
}

std::vector<std::string> StationJournal::Lines(const StationFaults& faults) const {
    std::string named;
    for (StationFault fault : faults) named += std::string(named.empty() ? "" : " ") + StationFaultName(fault);
    std::vector<std::string> lines = {"station faults: " + (named.empty() ? std::string("none") : named)};
    // The fault line uses only the caller's argument and locals, so the lock is needed just for
    // the notes.
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& line : notes) lines.push_back("station " + line);
    return lines;
}
