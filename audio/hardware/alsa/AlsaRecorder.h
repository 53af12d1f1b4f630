#pragma once
#include <string>
#include <vector>

#include "audio/hardware/CapturingRecorder.h"
#include "audio/hardware/alsa/AlsaDevice.h"

// Records from an ALSA device: 16-bit at the device's own rate (AlsaRateChoice), converted
// in-process to the recording's 8-bit unsigned samples, one or two channels, 22050 frames per
// second. The debug output names the device and its rate.
class AlsaRecorder : public CapturingRecorder {
public:
    explicit AlsaRecorder(const AlsaDevice& device);

protected:
    // Raises VokError when the device cannot be opened or set up (the reason as the
    // detail), a read fails or stalls, or the run is cancelled.
    std::vector<unsigned char> Capture(int milliseconds, int channels) const override;

private:
    AlsaDevice device;
};
