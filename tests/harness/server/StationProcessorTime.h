#pragma once
#include <string>
#include <vector>

#include "tests/harness/HostProcess.h"

class SoundServerStation;

// A loopback test as a row of the processor-time measurement: its name and the words after
// `run Audio0` (the test, its parameters, the operator's answers).
struct LoopbackRun {
    const char* name;
    std::vector<std::string> run;
};

// Every loopback test of the component, and the wave record test, as the station runs them
// (docs/stations.md, "Which tests a straight digital loop can judge").
const std::vector<LoopbackRun>& LoopbackRuns();

// The processor time one host run on the station took against the sound it recorded.
struct ProcessorTimeRun {
    HostRun host;
    // The "result: STATE" the host printed; empty when it printed none.
    std::string state;
    double wallSeconds = 0;
    // User and system time of the host process, from wait4 when it ended.
    double cpuSeconds = 0;
    // The recordings the run made, summed from the component's debug lines: what the test
    // needs, whatever its verdict made it skip.
    double audioSeconds = 0;
    int recordings = 0;
    // Processor seconds per second of sound recorded; 0 when nothing was recorded.
    double PerAudioSecond() const { return audioSeconds > 0 ? cpuSeconds / audioSeconds : 0; }
};

// rodadev-host run as StationHostRun runs it (ALSA path, "default", the station's client
// environment, a media directory of its own), with --debug so that each recording is counted.
ProcessorTimeRun MeasureHostOnStation(const SoundServerStation& station, const LoopbackRun& test);

// aplay and arecord on the same loop, side by side as a person would measure it: `seconds` of a
// tone played while as long is recorded, both 48000 Hz 16-bit stereo (the format the component
// opens the device in), each one's processor time per second of sound. 0 for a tool that failed.
struct PeerProcessorTime {
    double aplay = 0;
    double arecord = 0;
    std::string failure;
};
PeerProcessorTime MeasurePeersOnStation(const SoundServerStation& station, double seconds);
