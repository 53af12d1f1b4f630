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
// Cards of the codec gain model read as their codec works: an output's level is its volume
// times its playback switch (an absent Master or PCM passes the sound at full level); the
// selected input's level, its recording gain, is its own capture volume times its own
// capture switch where it has them, else the ADC's "Capture Volume" times "Capture Switch";
// its "<input> Boost Volume" adds the gain of its dB scale (a boost left on shows as a
// louder, noisier, perhaps clipped recording); its "<input> Playback Switch" on mixes it into
// the outputs at its playback volume, which a loopback cable brings back (StationPaths'
// monitor feedback). An "Internal ..." input is not on the station: it hears no cable, so
// choosing "Internal Mic" over "Mic" records nothing of the loopback.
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

private:
    const FakeAlsaControl& control;
    const SimulatedPorts& ports;
};
