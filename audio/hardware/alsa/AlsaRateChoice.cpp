/*
 * Picks a device rate by asking `offered` about each candidate in order of preference; the first
 * one accepted wins.
 */
#include "audio/hardware/alsa/AlsaRateChoice.h"

namespace {

// In order of preference after 48000, 44100 and the sound's own rate.
const unsigned int otherStandardRates[] = {96000, 88200, 32000, 24000, 22050, 192000, 176400};

}  // namespace

unsigned int ChooseDeviceRate(const std::function<bool(unsigned int)>& offered, unsigned int soundRate,
                              bool canConvert) {
    if (!canConvert) return soundRate >= lowestDeviceRate && offered(soundRate) ? soundRate : 0;
    // A sound at 8000 Hz is skipped as a candidate here, being below lowestDeviceRate.
    for (unsigned int rate : {48000u, 44100u, soundRate})
        if (rate >= lowestDeviceRate && offered(rate)) return rate;
    for (unsigned int rate : otherStandardRates)
        if (offered(rate)) return rate;
    return 0;
}
