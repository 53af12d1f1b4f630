#pragma once
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "host/Bench.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakeConsole.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/PciDump.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/machine/SimulatedSoundCard.h"
#include "simulator/oss/FakeSequencer.h"

// The simulated machine of --simulate, set up in this process for the object's lifetime: an
// OSS mixer that reports a driver name (or, as a machine of today, no OSS mixer but an ALSA
// card with its control node and the bench's PCM, linked to the PCI function), a PCI bus with
// an audio function, the console speaker,
// a sequencer node, the port space with the audio test fixture, a "play" that only notes
// its arguments, and a "/dev/dsp" that records from the loopback station (cabled for each
// run, faults as asked). The component, loaded into the same process, finds these instead of the
// machine's own devices. Needs umockdev's preload library (see RelaunchUnderPreload).
class SimulatedBench : public Bench {
public:
    static constexpr const char* defaultDriverName = "Simulated OSS Mixer";
    static constexpr const char* defaultAlsaMixerName = "Simulated ALSA Codec";
    // Raises std::runtime_error when the bench cannot be set up; `faults` are names of the
    // station's faults (unknown names are left out). `driverName` is the OSS mixer's driver
    // name, or the ALSA card's mixer name. `pluginDirectory`: where the bench's ALSA PCM plugin
    // is; the build directory when empty.
    // `layoutFile`: on the ALSA path, the machine's cards from a real machine's amixer dump
    // (AlsaMachineLayout::OfAmixerLayout); a `driverName` not given keeps its codec's name.
    explicit SimulatedBench(const std::optional<std::string>& driverName, const std::vector<std::string>& faults = {},
                            SoundPath path = SoundPath::Oss, const std::string& pluginDirectory = "",
                            const std::string& layoutFile = "");

    // The OSS machine's recordings hear the external player's measured start-up gap (see
    // OssStationBench); the ALSA machine has no player to start and is left as it is.
    void HearPlayerStartGap();
    // What the hardware saw is dropped before each command instead of kept for LogLines: for a
    // host that writes no log, whose runs would otherwise grow the bench by every line of them.
    void KeepNoLog() { keepsLog = false; }
    // Before each command to the component: a run command cables the loopback station.
    void BeforeCommand(const std::string& commandXml) override;
    // The operator answered the prompt that showed `message`.
    void PromptAnswered(const std::string& message) override;

    // What the simulated hardware saw, one line each: mixer writes and its recording source (or
    // the ALSA card's control writes and PCM streams), speaker counts, fixture port accesses
    // and registers, sequencer bytes, player arguments, the station's cabling and recordings.
    std::vector<std::string> LogLines() const;
    // Raises std::runtime_error when the file cannot be written.
    void WriteLog(const std::string& path) const override;

private:
    void Forget();
    std::vector<std::string> PortLines() const;
    std::vector<std::string> PlayerLines() const;
    static SimulatedSoundCard::Options CardOptions(const std::optional<std::string>& driverName,
                                                   const std::string& pluginDirectory, const std::string& layoutFile);
    static std::vector<unsigned int> RatesFromEnvironment();

    BenchTestbed bed;
    FakeConsole console;
    FakeSequencer sequencer;
    PciDump pci;
    SimulatedPorts ports;
    FakePlayer player;
    SimulatedSoundCard card;
    std::unique_ptr<BenchStation> station;
    bool keepsLog = true;
};
