#include "simulator/alsa/AlsaMachineLayout.h"

#include "simulator/alsa/AmixerLayout.h"

AlsaMachineLayout AlsaMachineLayout::Desktop(FakeCaptureLayout layout) {
    return OneCard(FakeAlsaCard::Typical(layout));
}

AlsaMachineLayout AlsaMachineLayout::OneCard(const FakeAlsaCard& card, const std::string& pciAddress) {
    AlsaMachineLayout machine;
    machine.cards.push_back({card, pciAddress});
    return machine;
}

AlsaMachineLayout AlsaMachineLayout::AmdLaptop() {
    AlsaMachineLayout machine;
    FakeAlsaCard hdmi = FakeAlsaCard::HdmiAudio();
    hdmi.id = "Generic";
    hdmi.name = "HD-Audio Generic";
    hdmi.longName = "HD-Audio Generic at 0xfcd48000 irq 94";
    FakeAlsaCard analog = FakeAlsaCard::HdaLaptop();
    // Both functions are driven by the same driver and come out with the same card name.
    analog.id = "Generic_1";
    analog.name = "HD-Audio Generic";
    analog.longName = "HD-Audio Generic at 0xfcd40000 irq 95";
    analog.mixerName = "Realtek ALC257";
    analog.pcmDevices = {{0, "ALC257 Analog", true, true}};
    machine.cards.push_back({hdmi, "0000:04:00.1"});
    machine.cards.push_back({analog, "0000:04:00.6"});
    machine.pciDumpFile = "amd-laptop.dump";
    machine.stationCard = 1;
    return machine;
}

AlsaMachineLayout AlsaMachineLayout::OfAmixerLayout(const std::string& file) {
    AlsaMachineLayout machine;
    for (FakeAlsaCard& card : AmixerLayout::OfFile(file).cards) {
        card.pcmDevices = {{0, card.mixerName + " Analog", true, true}};
        machine.cards.push_back({card, machine.cards.empty() ? "0000:00:1f.3" : ""});
    }
    return machine;
}

void AlsaMachineLayout::ConfigurePcm(AlsaBenchPcm& pcm) const {
    pcm.SetKeepsTime(keepsTime);
    for (const std::string& card : busyCards) pcm.SetBusy(card, true);
    pcm.SetBusyWait(busyWait);
    for (const auto& [card, cardRates] : rates) pcm.SetRates(card, cardRates);
    for (const auto& [card, frames] : fixedPeriods) pcm.SetFixedPeriod(card, frames);
    for (std::size_t number = 0; number < cards.size(); ++number)
        pcm.SetDevices(std::to_string(number), cards[number].card.pcmDevices);
    // With one card every stream is the station's, as on the single-card benches.
    pcm.SetStationCard(cards.size() > 1 ? std::to_string(stationCard) : "");
}
