#pragma once
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "simulator/alsa/AlsaBenchPcm.h"
#include "simulator/alsa/FakeAlsaControl.h"

// The ALSA side of a simulated machine, as a test describes it: the cards (card N is
// cards[N]), each linked in sysfs to its PCI function, the PCI bus, the card the loopback
// station is cabled to, and how the cards' PCMs behave.
struct AlsaMachineLayout {
    struct Card {
        FakeAlsaCard card;
        // "0000:00:1f.3"; empty for a card on no PCI bus (a USB headset).
        std::string pciAddress = "0000:00:1f.3";
    };
    std::vector<Card> cards;
    // A dump file of the bench's data folder that is the machine's PCI bus; empty: the
    // simulated audio PC's bus (a host bridge and the audio function at 00:1f.3).
    std::string pciDumpFile;
    // The card whose outputs and inputs the station is cabled to.
    int stationCard = 0;
    bool keepsTime = false;
    std::vector<std::string> busyCards;  // "0", "1"
    // How long a blocking open of a busy card waits before it gets EBUSY.
    std::chrono::milliseconds busyWait = AlsaBenchPcm::defaultBusyWait;
    // Rates of single cards ("1" -> {44100, 48000, 96000}); the others run at the bench's.
    std::map<std::string, std::vector<unsigned int>> rates;
    // Cards that run at one period only ("0" -> 1024 frames), as a JACK server does.
    std::map<std::string, std::size_t> fixedPeriods;

    // One card of the typical desktop kind at 00:1f.3, as the ALSA boundary tests had.
    static AlsaMachineLayout Desktop(FakeCaptureLayout layout);
    // One card at `pciAddress` of the simulated audio PC.
    static AlsaMachineLayout OneCard(const FakeAlsaCard& card, const std::string& pciAddress = "0000:00:1f.3");
    // A laptop of AMD's kind (amd-laptop.dump): card 0 the graphics' HDMI audio at 04:00.1,
    // which a scan for multimedia functions meets first, card 1 the analog codec at 04:00.6,
    // where the station is cabled; the ACP at 04:00.5 has no card.
    static AlsaMachineLayout AmdLaptop();
    // A real machine's cards from its amixer dump (AmixerLayout): the first, where the station is
    // cabled, at 00:1f.3 of the simulated audio PC, any other on no PCI bus. Raises
    // std::runtime_error when the file cannot be read.
    static AlsaMachineLayout OfAmixerLayout(const std::string& file);

    // Hands the PCM side its settings: pacing, busy cards, rates, fixed periods, each card's PCM
    // devices and the station's card.
    void ConfigurePcm(AlsaBenchPcm& pcm) const;
};
