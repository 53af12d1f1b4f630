#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

// Faults the station can be given, each the kind of fault the loopback tests exist to find.
enum class StationFault {
    NoLoopback,
    DeadLeft,
    DeadRight,
    DeadMic,
    Distortion,
    TrebleLoss,
    HeadphoneNoMute,
    LineNoMute,
    Leak,
    VolumeReversed,
};

using StationFaults = std::set<StationFault>;

struct StationFaultInfo {
    StationFault fault;
    const char* name;
    const char* description;
};

// Every fault with its command-line name ("no-loopback", ...) and a one-line description.
const std::vector<StationFaultInfo>& StationFaultTable();
// Empty for a name that is no fault.
std::optional<StationFault> StationFaultNamed(const std::string& name);
const char* StationFaultName(StationFault fault);
