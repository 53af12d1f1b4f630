#pragma once
#include <string>
#include <vector>

#include "tests/bench/station/FinishedRecording.h"
#include "tests/bench/station/LoopbackStation.h"

// The loopback station as a bench drives it, whichever sound interface records from it (the
// fake "/dev/dsp" of the OSS machine, the PCM plugin of the ALSA machine).
class BenchStation {
public:
    virtual ~BenchStation() = default;
    virtual void SetFaults(const StationFaults& faults) = 0;
    // Recordings hear the start-up gap of the external player that sounds the tone; a machine
    // that starts no player for a sound has none, and is left as it is.
    virtual void HearPlayerStartGap(bool /*heard*/) {}
    // Before each command the host sends: a run command cables the station for its test.
    virtual void BeforeCommand(const std::string& commandXml) = 0;
    // The operator answered the prompt that showed `message`.
    virtual void PromptAnswered(const std::string& message) = 0;
    // The operator reads an event the component sent the host: a prompt is answered (as
    // PromptAnswered). A malformed event changes nothing; the test sees it elsewhere.
    void OperatorSaw(const std::string& eventXml);
    virtual LoopbackStation& Station() = 0;
    // "station faults: ...", then in order each cabling with what made it and each recording.
    virtual std::vector<std::string> LogLines() const = 0;
    // The finished recordings, in order.
    virtual std::vector<FinishedRecording> Recordings() const = 0;
};
