#pragma once
#include "tests/bench/FakeAlsaControl.h"
#include "tests/bench/SimulatedPorts.h"
#include "tests/bench/station/StationInputs.h"

// The loopback station's view of a machine with an ALSA card: the card's control elements read
// as OSS numbers them, as the kernel's OSS emulation would report them (a channel's level is
// its element's playback volume, else its capture volume, in percent; the recording sources
// are the inputs the card's capture selection has on), and relay register 0x1292 of the
// simulated fixture. Both must outlive it.
class AlsaStationState : public MixerState, public RelayState {
public:
    AlsaStationState(const FakeAlsaControl& control, const SimulatedPorts& ports) : control(control), ports(ports) {}

    int Level(int channel) const override;
    unsigned int RecordingSources() const override;
    std::uint8_t RelayWord() const override;

private:
    const FakeAlsaControl& control;
    const SimulatedPorts& ports;
};
