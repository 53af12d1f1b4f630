#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/observers/PromptObserver.h"

// The simulated machine of --simulate as the host drives it, observing the host's commands and
// events. It lives in a plugin of its own, rodadev-bench.so (see BenchPlugin), so that a host
// without the bench links nothing of it.
class Bench : public PromptObserver {
public:
    // Before each command to the component: a run command cables the loopback station.
    void BeforeCommand(const std::string& commandXml) override = 0;
    // The operator answered the prompt that showed `message`: the station's operator acts on it.
    void PromptAnswered(const std::string& message) override = 0;
    // What the simulated hardware saw; raises std::runtime_error when the file cannot be written.
    virtual void WriteLog(const std::string& path) const = 0;
};

// What --simulate and its --bench-* options ask of the bench.
struct BenchSettings {
    // Not given: the bench's own name; given empty: a mixer that names no driver (no sound card).
    std::optional<std::string> driverName;
    // Names of the loopback station's faults.
    std::vector<std::string> faults;
    // A machine with an ALSA card and no OSS mixer.
    bool alsa = false;
    // The OSS machine's recordings hear the external player's measured start-up gap.
    bool playerGap = false;
    // With `alsa`: the machine's cards as an amixer dump of a real machine describes them
    // (the mixer layouts' format); empty: the bench's own card.
    std::string layoutFile;
    // The host writes the bench's log when it ends (--bench-log). Without one, the bench keeps
    // nothing of what it saw past each command, so that a long --loop does not grow with it.
    bool keepsLog = false;
};

// A fault the loopback station can be given: its --bench-fault name and a one-line description.
struct BenchFault {
    std::string name;
    std::string description;
};

// The plugin's entry points, by these names. The first sets the bench up in the calling process
// and gives it to the caller to delete; it raises std::runtime_error when the bench cannot be set
// up. The second lists the station's faults, in the order --bench-fault help shows them; it
// never raises.
using CreateBenchFunction = Bench* (*)(const BenchSettings& settings);
inline constexpr const char createBenchSymbol[] = "RodadevCreateBench";
using ListBenchFaultsFunction = std::vector<BenchFault> (*)();
inline constexpr const char listBenchFaultsSymbol[] = "RodadevBenchFaults";
