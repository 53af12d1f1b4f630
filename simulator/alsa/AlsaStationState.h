#pragma once
#include <string>

#include "simulator/alsa/FakeAlsaControl.h"
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/station/StationInputs.h"

// The capture path of an ALSA card as the station hears it.
struct AlsaCapturePath {
    // The input the card records from: an "Input Source" or "Capture Source" item, else the
    // first input whose own capture switch is on ("Mic", "Internal Mic"); empty when none.
    std::string input;
    // The recording gain of each side as linear amplitude in percent (see Level).
    int levelPercent[2] = {0, 0};
    // The input's boost in dB; 0 without one.
    double boostDecibels = 0;
    // The input's playback (monitor, sidetone) switch is on with a level above 0.
    bool monitored = false;
};

// The loopback station's view of a machine with an ALSA card: the card's control elements read
// as OSS numbers them, and relay register 0x1292 of the simulated fixture. Both must outlive it.
//
// Cards of the OSS emulation gain model (FakeAlsaCard::Typical) read as the kernel's OSS
// emulation would report them: a channel's level is its element's playback volume, else its
// capture volume, in percent; switches count for nothing; the recording sources are the
// inputs the card's capture selection has on.
//
// Cards of the codec gain model read as an HDA codec routes them (the station's README, "An
// ALSA card as a codec routes it"): the line-out cable's level (channel 0) is Master times the
// jack's own control (Headphone, else Front, else a line-out), each volume times its switch;
// PCM is channel 4; the recording hears what the ADC of PCM device 0 is set to hear (its
// "Input Source"/"Capture Source" item, else the inputs whose capture switch is on, else the
// jack its one capture path switches to), at its own capture volume and switch times the
// ADC's "Capture Volume" and "Capture Switch", plus its "<input> Boost Volume"; the input is
// one of the station's channels only when it is the jack that cable is plugged into (mic,
// line, cd, aux). An "<input> Playback Switch" on mixes it into the outputs at its playback
// volume, which a loopback cable brings back (StationPaths' monitor feedback). An internal
// input ("Internal Mic") or a docking station's hears no cable.
class AlsaStationState : public MixerState, public RelayState {
public:
    AlsaStationState(const FakeAlsaControl& control, const SimulatedPorts& ports) : control(control), ports(ports) {}

    int Level(int channel) const override;
    unsigned int RecordingSources() const override;
    double InputBoost(int channel) const override;
    double InputMonitor(int channel) const override;
    std::uint8_t RelayWord() const override;

    // The card's capture path now.
    AlsaCapturePath CapturePath() const;
    // Where the station's cables go on a codec card, for its log: "line-out cable in
    // \"Headphone\", mic cable in \"Mic\", line cable nowhere, ..."; empty for other cards.
    std::string CableJacks() const;
    // The card's jack the station's cable into `input` reaches (mic, line, cd, aux); empty when
    // the card has none, and for a card of the OSS emulation model, whose inputs are fixed.
    std::string CabledJack(StationInput input) const;
    // The same of a card as it is described: where the line-out cable goes (empty: the jack
    // without a control of its own) and the jack of each other cable.
    static std::string CableOutputOf(const FakeAlsaCard& card);
    static std::string CabledJackOf(const FakeAlsaCard& card, StationInput input);

private:
    const FakeAlsaControl& control;
    const SimulatedPorts& ports;
};
