/*
 * Sets up either an OSS mixer or a set of ALSA cards with one PCM, and leaves the members of the
 * other path null or empty. MakeStation branches on the stored path, while LogLines and ForgetLog
 * go by which devices exist. Stations get references to these devices, so the card keeps
 * ownership.
 */
#include "simulator/machine/SimulatedSoundCard.h"

#include "common/StringUtils.h"
#include "simulator/alsa/AlsaStationBench.h"
#include "simulator/oss/OssStationBench.h"

const char* SoundPathName(SoundPath path) { return path == SoundPath::Oss ? "oss" : "alsa"; }

SimulatedSoundCard::SimulatedSoundCard(SoundPath path, BenchTestbed& bed, const Options& options)
    : path(path), bed(bed) {
    if (path == SoundPath::Alsa) {
        SetUpAlsa(options);
        return;
    }
    mixer = std::make_unique<FakeMixer>(bed);
    if (options.name) mixer->SetDriverName(*options.name);
}

void SimulatedSoundCard::SetUpAlsa(const Options& options) {
    configuration = std::make_unique<AlsaBenchConfiguration>(options.pluginDirectory);
    pcm = std::make_unique<AlsaBenchPcm>();
    const AlsaMachineLayout& machine = options.alsaMachine;
    machine.ConfigurePcm(*pcm);
    // This follows ConfigurePcm so that rates given in the options win over the layout's.
    if (!options.rates.empty()) pcm->SetRates(options.rates);
    for (std::size_t number = 0; number < machine.cards.size(); ++number) {
        FakeAlsaCard card = machine.cards[number].card;
        // A card's number is its index in the layout. stationCard must be a valid index, because
        // MakeStation dereferences the control found here.
        bool cabled = static_cast<int>(number) == machine.stationCard;
        if (cabled && options.name) card.mixerName = *options.name;
        controls.push_back(
            std::make_unique<FakeAlsaControl>(bed, card, static_cast<int>(number), machine.cards[number].pciAddress));
        // The raw pointer survives later growth of the vector, which moves the owning pointers but
        // not the controls.
        if (cabled) stationControl = controls.back().get();
    }
}

std::unique_ptr<BenchStation> SimulatedSoundCard::MakeStation(const SimulatedPorts& ports, const FakePlayer& player) {
    if (path == SoundPath::Alsa) return std::make_unique<AlsaStationBench>(*stationControl, ports, *pcm);
    // SetLevel notes no write, so this reset stays out of the log. A further station resets the
    // levels again.
    for (int channel = 0; channel < FakeMixer::channelCount; ++channel) mixer->SetLevel(channel, restingLevel);
    return std::make_unique<OssStationBench>(bed, *mixer, ports, player);
}

std::vector<std::string> SimulatedSoundCard::LogLines() const {
    std::vector<std::string> lines;
    if (mixer) {
        for (const std::string& write : mixer->Writes()) lines.push_back("mixer " + write);
        // This is current state and not a logged event, so the line still appears after ForgetLog.
        lines.push_back(strprintf("mixer recording-sources mask=0x%x", mixer->RecordingSources()));
    }
    for (const auto& control : controls)
        for (const std::string& write : control->Writes()) lines.push_back("alsa control " + write);
    if (pcm)
        for (const std::string& stream : pcm->Log()) lines.push_back("alsa pcm " + stream);
    return lines;
}

void SimulatedSoundCard::ForgetLog() {
    if (mixer) mixer->ClearWrites();
    for (const auto& control : controls) control->ClearWrites();
    if (pcm) pcm->ForgetLog();
}
