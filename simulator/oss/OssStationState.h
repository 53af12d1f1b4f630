#pragma once
#include "simulator/machine/SimulatedPorts.h"
#include "simulator/oss/FakeMixer.h"
#include "simulator/station/StationInputs.h"

// The loopback station's view of the simulated machine: the fake mixer's levels and recording
// sources, and relay register 0x1292 of the simulated fixture. Both must outlive it.
class OssStationState : public MixerState, public RelayState {
public:
    OssStationState(const FakeMixer& mixer, const SimulatedPorts& ports) : mixer(mixer), ports(ports) {}

    int Level(int channel) const override;
    unsigned int RecordingSources() const override { return mixer.RecordingSources(); }
    std::uint8_t RelayWord() const override;

private:
    const FakeMixer& mixer;
    const SimulatedPorts& ports;
};
