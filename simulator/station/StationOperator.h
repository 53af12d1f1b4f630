#pragma once
#include <map>
#include <string>

#include "simulator/station/LoopbackStation.h"

// The operator at the station: cables it for each run as the test asks, and changes the
// cabling when a prompt asks to remove a plug, the fixture or a cable, or to connect the
// equipment again before a retry.
class StationOperator {
public:
    explicit StationOperator(LoopbackStation& station) : station(station) {}

    // Before a run: the cabling of CablingForRun.
    void PrepareRun(const std::string& test, const std::map<std::string, std::string>& parameters);
    // Before a command as the host sends it: a run command (its test name and parameter
    // attributes) cables the station and gives the test's name; any other command changes
    // nothing and gives "".
    std::string PrepareCommand(const std::string& commandXml);
    // The operator answered the prompt that showed `message`; unknown messages change nothing.
    // True when the cabling changed.
    bool Answered(const std::string& message);

private:
    LoopbackStation& station;
    StationCabling prepared;
};
