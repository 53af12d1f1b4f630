#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/alsa/AlsaBenchConfiguration.h"
#include "simulator/alsa/AlsaBenchPcm.h"
#include "simulator/alsa/AlsaMachineLayout.h"
#include "simulator/alsa/FakeAlsaControl.h"
#include "simulator/machine/BenchStation.h"
#include "simulator/machine/BenchTestbed.h"
#include "simulator/machine/FakePlayer.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/oss/FakeMixer.h"

// The sound interface a simulated machine offers the component.
enum class SoundPath { Oss, Alsa };

// "oss" or "alsa".
const char* SoundPathName(SoundPath path);

// The sound card of a simulated machine, for either path, and the loopback station that
// records from it: the OSS mixer (the station brings "/dev/dsp"), or no OSS mixer but the
// machine's ALSA cards (their control nodes, the bench's ALSA configuration and PCM), the
// station cabled to one of them. The bed must outlive it.
class SimulatedSoundCard {
public:
    // 50 percent on both sides, in the OSS mixer's level word: where a card's levels come up.
    static constexpr int restingLevel = 0x3232;

    struct Options {
        // The OSS mixer's driver name, or the station card's mixer name; not given: the fake's own.
        std::optional<std::string> name;
        // The ALSA machine: its cards, PCI links and PCM behaviour.
        AlsaMachineLayout alsaMachine = AlsaMachineLayout::Desktop(FakeCaptureLayout::PerInputSwitches);
        // Rates every ALSA card runs at; empty: those of the machine's layout.
        std::vector<unsigned int> rates;
        // Where the bench's ALSA PCM plugin is; the build directory when empty.
        std::string pluginDirectory;
    };

    // Raises std::runtime_error when the devices cannot be set up.
    SimulatedSoundCard(SoundPath path, BenchTestbed& bed, const Options& options);
    SimulatedSoundCard(SoundPath path, BenchTestbed& bed) : SimulatedSoundCard(path, bed, Options()) {}
    SimulatedSoundCard(const SimulatedSoundCard&) = delete;
    SimulatedSoundCard& operator=(const SimulatedSoundCard&) = delete;

    SoundPath Path() const { return path; }
    // The loopback station for this card's path; the OSS card's levels come up at rest. The card,
    // ports and player must outlive it.
    std::unique_ptr<BenchStation> MakeStation(const SimulatedPorts& ports, const FakePlayer& player);

    // The OSS mixer; null on the ALSA path.
    FakeMixer* Mixer() const { return mixer.get(); }
    // The ALSA card the station is cabled to, and every card in number order; null and empty
    // on the OSS path.
    FakeAlsaControl* StationControl() const { return stationControl; }
    const std::vector<std::unique_ptr<FakeAlsaControl>>& Controls() const { return controls; }
    // The ALSA PCM; null on the OSS path.
    AlsaBenchPcm* Pcm() const { return pcm.get(); }

    // What the card saw, a line each: the mixer's writes and its recording sources, or the ALSA
    // cards' control writes and the PCM's streams.
    std::vector<std::string> LogLines() const;
    // Drops what LogLines would tell so far; the card's levels and settings stay.
    void ForgetLog();

private:
    void SetUpAlsa(const Options& options);

    SoundPath path;
    BenchTestbed& bed;
    std::unique_ptr<FakeMixer> mixer;
    std::unique_ptr<AlsaBenchConfiguration> configuration;
    std::unique_ptr<AlsaBenchPcm> pcm;
    std::vector<std::unique_ptr<FakeAlsaControl>> controls;
    FakeAlsaControl* stationControl = nullptr;
};
