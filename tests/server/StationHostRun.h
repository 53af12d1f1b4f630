#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/HostProcess.h"

class SoundServerStation;

struct StationRun {
    HostRun host;
    std::chrono::milliseconds wall{0};
    // The "result: STATE" the host printed; empty when it printed none.
    std::string state;
    // The text after "error: " and "detail: "; empty when none.
    std::string error;
    std::string detail;
};

// build/rodadev-host run as an operator runs it on a machine whose sound goes through the
// station's server: ALSA path, alsa-lib's "default" device, the station's client environment,
// a media directory of the run's own, and `limit` before the host is killed as hung; an
// `interruptAfter` given sends it a Ctrl-C's SIGINT that long after its start.
StationRun RunHostOnStation(const SoundServerStation& station, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit = std::chrono::seconds(30),
                            std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0));
