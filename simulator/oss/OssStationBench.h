#pragma once
#include <memory>
#include <string>
#include <vector>

#include "simulator/machine/BenchStation.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/machine/StationJournal.h"
#include "simulator/oss/FakeDsp.h"
#include "simulator/oss/FakeMixer.h"
#include "simulator/oss/OssStationState.h"
#include "simulator/oss/StationDspSource.h"
#include "simulator/station/LoopbackStation.h"
#include "simulator/station/StationOperator.h"

// The loopback station on the simulated machine: a fake "/dev/dsp" in the bed whose
// recordings the station renders from the fake mixer, the simulated fixture and the fake
// player's files, with an operator who cables it for each run and answers its prompts.
// The bed, mixer, ports and player must outlive it.
class OssStationBench : public BenchStation {
public:
    OssStationBench(BenchTestbed& bed, const FakeMixer& mixer, const SimulatedPorts& ports, const FakePlayer& player,
                    unsigned int seed = 1);
    ~OssStationBench();
    OssStationBench(const OssStationBench&) = delete;
    OssStationBench& operator=(const OssStationBench&) = delete;

    void SetFaults(const StationFaults& faults) override { station.SetFaults(faults); }
    // Recordings hear the external player's measured start-up gap (StationDspSource): off by
    // default, since the OSS path's mute tests judge only a recording's first 34 to 68 ms.
    void HearPlayerStartGap(bool heard) override;
    // Before each command the host sends: a run command cables the station for its test.
    void BeforeCommand(const std::string& commandXml) override;
    // The operator answered the prompt that showed `message`.
    void PromptAnswered(const std::string& message) override;

    LoopbackStation& Station() override { return station; }
    // The recordings made so far, once the last reader's close has come through (bounded).
    std::vector<FinishedRecording> Recordings() const override;
    FakeDsp& Dsp() { return dsp; }
    // What renders the recordings; a test may put its own source in front of it on Dsp().
    DspCaptureSource& Source() { return source; }
    // "station faults: ...", then in order each cabling with what made it and each recording,
    // every line starting "station ".
    std::vector<std::string> LogLines() const override;
    void Forget() override;

private:
    // umockdev tells of a reader's close on its own thread, after close() has returned.
    static constexpr std::chrono::milliseconds closeBound{2000};

    StationJournal journal;
    OssStationState state;
    LoopbackStation station;
    StationOperator person;
    StationDspSource source;
    FakeDsp dsp;
};
