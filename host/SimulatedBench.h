#pragma once
#include <string>
#include <vector>

#include "tests/bench/BenchTestbed.h"
#include "tests/bench/FakeConsole.h"
#include "tests/bench/FakeMixer.h"
#include "tests/bench/FakePlayer.h"
#include "tests/bench/FakeSequencer.h"
#include "tests/bench/PciDump.h"
#include "tests/bench/SimulatedPorts.h"
#include "tests/bench/StationBench.h"

// The simulated machine of --simulate, set up in this process for the object's lifetime: an
// OSS mixer that reports a driver name, a PCI bus with an audio function, the console speaker,
// a sequencer node, the port space with the audio test fixture, a "play" that only notes
// its arguments, and a "/dev/dsp" that records from the loopback station (cabled for each
// run, faults as asked). The component, loaded into the same process, finds these instead of the
// machine's own devices. Needs umockdev's preload library (see RelaunchUnderPreload).
class SimulatedBench {
public:
    static constexpr const char* defaultDriverName = "Simulated OSS Mixer";

    // Raises std::runtime_error when the bench cannot be set up; `faults` are names of the
    // station's faults (unknown names are left out).
    explicit SimulatedBench(const std::string& driverName, const std::vector<std::string>& faults = {});

    // Before each command to the component: a run command cables the loopback station.
    void BeforeCommand(const std::string& commandXml) { station.BeforeCommand(commandXml); }
    // The operator answered the prompt that showed `message`.
    void PromptAnswered(const std::string& message) { station.PromptAnswered(message); }

    // What the simulated hardware saw, one line each: mixer writes and its recording source,
    // speaker counts, fixture port accesses and registers, sequencer bytes, player arguments.
    std::vector<std::string> LogLines() const;
    // Raises std::runtime_error when the file cannot be written.
    void WriteLog(const std::string& path) const;

private:
    std::vector<std::string> PortLines() const;
    std::vector<std::string> PlayerLines() const;

    BenchTestbed bed;
    FakeMixer mixer;
    FakeConsole console;
    FakeSequencer sequencer;
    PciDump pci;
    SimulatedPorts ports;
    FakePlayer player;
    StationBench station;
};
