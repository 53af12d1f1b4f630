/*
 * Passes each station query straight to the simulated devices, keeping no copy.
 */
#include "simulator/oss/OssStationState.h"

#include "audio/hardware/Ted1998Identification.h"

int OssStationState::Level(int channel) const {
    // Channels outside 0 to 24 read as 0.
    if (channel < 0 || channel >= FakeMixer::channelCount) return 0;
    return mixer.Level(channel);
}

std::uint8_t OssStationState::RelayWord() const { return ports.Register(ted1998::registerA); }
