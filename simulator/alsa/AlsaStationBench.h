#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "simulator/alsa/AlsaBenchPcm.h"
#include "simulator/alsa/AlsaStationState.h"
#include "simulator/alsa/FakeAlsaControl.h"
#include "simulator/machine/BenchStation.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/machine/StationJournal.h"
#include "simulator/station/LoopbackStation.h"
#include "simulator/station/StationOperator.h"

// The loopback station on a machine with an ALSA card: each recording through the bench's
// PCM is rendered by the station from the card's control elements, the simulated fixture and
// the sound the component played for it, with an operator who cables the station for each
// run and answers its prompts, as on the OSS bench. The control, ports and PCM must outlive it.
class AlsaStationBench : public BenchStation {
public:
    AlsaStationBench(const FakeAlsaControl& control, const SimulatedPorts& ports, AlsaBenchPcm& pcm,
                     unsigned int seed = 1);
    ~AlsaStationBench() override;
    AlsaStationBench(const AlsaStationBench&) = delete;
    AlsaStationBench& operator=(const AlsaStationBench&) = delete;

    void SetFaults(const StationFaults& faults) override { station.SetFaults(faults); }
    void BeforeCommand(const std::string& commandXml) override;
    void PromptAnswered(const std::string& message) override;
    LoopbackStation& Station() override { return station; }
    // The card's state as the station reads it: CapturePath() says which input records, at
    // what gain and boost, and whether it is monitored.
    const AlsaStationState& State() const { return state; }
    // Every line starts "station ".
    std::vector<std::string> LogLines() const override;
    // Each recording's reference is "<played N frames at R Hz>" or "<nothing plays>"; on a
    // bench that keeps time "<heard in time, N frames at R Hz>" (what sounded while it recorded).
    std::vector<FinishedRecording> Recordings() const override;
    void Forget() override;

private:
    void Finished(const FinishedRecording& recording, const std::string& summary);

    StationJournal journal;
    mutable std::mutex mutex;  // recordings end on the component's threads
    std::vector<FinishedRecording> finished;
    AlsaStationState state;
    LoopbackStation station;
    StationOperator person;
    AlsaBenchPcm& pcm;
};
