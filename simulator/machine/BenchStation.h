#pragma once
#include <string>
#include <vector>

#include "host/observers/PromptObserver.h"
#include "simulator/station/FinishedRecording.h"
#include "simulator/station/LoopbackStation.h"

// The loopback station as a bench drives it, whichever sound interface records from it (the
// fake "/dev/dsp" of the OSS machine, the PCM plugin of the ALSA machine). Its operator observes
// the host (a host program's or a test's): the commands it sends and the prompts it answers.
class BenchStation : public PromptObserver {
public:
    virtual void SetFaults(const StationFaults& faults) = 0;
    // Recordings hear the start-up gap of the external player that sounds the tone; a machine
    // that starts no player for a sound has none, and is left as it is.
    virtual void HearPlayerStartGap(bool /*heard*/) {}
    // Before each command the host sends: a run command cables the station for its test.
    void BeforeCommand(const std::string& commandXml) override = 0;
    // The operator answered the prompt that showed `message`.
    void PromptAnswered(const std::string& message) override = 0;
    virtual LoopbackStation& Station() = 0;
    // "station faults: ...", then in order each cabling with what made it and each recording.
    virtual std::vector<std::string> LogLines() const = 0;
    // The finished recordings, in order.
    virtual std::vector<FinishedRecording> Recordings() const = 0;
    // Drops the log and the recordings noted so far; what the station is (cabling, faults) stays.
    virtual void Forget() = 0;
};
