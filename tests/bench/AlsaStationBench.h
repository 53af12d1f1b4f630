#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "tests/bench/AlsaBenchPcm.h"
#include "tests/bench/AlsaStationState.h"
#include "tests/bench/FakeAlsaControl.h"
#include "tests/bench/SimulatedPorts.h"
#include "tests/bench/station/LoopbackStation.h"
#include "tests/bench/station/StationOperator.h"

// The loopback station on a machine with an ALSA card: each recording through the bench's
// PCM is rendered by the station from the card's control elements, the simulated fixture and
// the sound the component played for it, with an operator who cables the station for each
// run and answers its prompts, as on the OSS bench. The control, ports and PCM must outlive it.
class AlsaStationBench {
public:
    AlsaStationBench(const FakeAlsaControl& control, const SimulatedPorts& ports, AlsaBenchPcm& pcm,
                     unsigned int seed = 1);
    ~AlsaStationBench();
    AlsaStationBench(const AlsaStationBench&) = delete;
    AlsaStationBench& operator=(const AlsaStationBench&) = delete;

    void SetFaults(const StationFaults& faults) { station.SetFaults(faults); }
    // Before each command the host sends: a run command cables the station for its test.
    void BeforeCommand(const std::string& commandXml);
    // The operator answered the prompt that showed `message`.
    void PromptAnswered(const std::string& message);

    LoopbackStation& Station() { return station; }
    // "station faults: ...", then in order each cabling with what made it and each recording,
    // every line starting "station ".
    std::vector<std::string> LogLines() const;

private:
    void Note(const std::string& line);

    mutable std::mutex mutex;  // recordings end on the component's threads
    std::vector<std::string> notes;
    AlsaStationState state;
    LoopbackStation station;
    StationOperator person;
    AlsaBenchPcm& pcm;
};
