#pragma once
#include <string>
#include <vector>

#include "audio/hardware/CapturingRecorder.h"

// Records from an ALSA card: 8-bit unsigned samples, one or two channels, 22050 frames per
// second from "plughw:N,0" ("default" when the card is busy). A card that lacks 22050 Hz
// records at its own rate, which the debug output names, converted with Resample.
class AlsaRecorder : public CapturingRecorder {
public:
    explicit AlsaRecorder(int cardIndex);

protected:
    // Raises VokError when the card cannot be opened or set up (the reason as the
    // detail), a read fails, or the run is cancelled.
    std::vector<unsigned char> Capture(int milliseconds, int channels) const override;

private:
    int cardIndex;
};
